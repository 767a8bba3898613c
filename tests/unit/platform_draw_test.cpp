// The draw core: depth ordering, clears, and the draw-log line of each command.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/apt.h"
#include "platform/c2d.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

using testsupport::DeviceTest;

// A .t3x with images of the given sizes, every pixel the same colour.
std::string sheetBytes(std::vector<std::pair<int, int>> const& sizes) {
    // The sheet is built field by field: magic, two 32-bit values of which the second is the image
    // count, then each image as two 16-bit sizes followed straight by its pixels. Sizes {4, 3} and
    // {2, 2} give 12 + (4 + 48) + (4 + 16) = 84 bytes.
    std::string out = "BT3X";
    // Shifting out the low byte first fixes the order as little-endian whatever machine runs the
    // test: 1 becomes 01 00 00 00.
    auto u32le = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out += char((v >> (8 * i)) & 0xFF);
        }
    };
    auto u16le = [&](uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    u32le(1);
    u32le(uint32_t(sizes.size()));
    for (auto [w, h] : sizes) {
        u16le(uint16_t(w));
        u16le(uint16_t(h));
        for (int i = 0; i < w * h; ++i) {
            // The length is given because the pixel holds a zero byte; built from the bare
            // literal, the string would end after two bytes.
            out += std::string("\xFF\x80\x00\xFF", 4);
        }
    }
    return out;
}

class PlatformDraw : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        top = C2D_CreateScreenTarget(GFX_TOP, GFX_LEFT);
        bottom = C2D_CreateScreenTarget(GFX_BOTTOM, GFX_LEFT);
    }
    // Runs after the test body, so in the shutdown test both targets are deleted after
    // host::shutdown().
    void TearDown() override {
        C3D_RenderTargetDelete(top);
        C3D_RenderTargetDelete(bottom);
    }
    C3D_RenderTarget* top = nullptr;
    C3D_RenderTarget* bottom = nullptr;
};

// The panels are scanned in portrait, so width is the screen's short side and height its long one:
// 400 by 240 on top becomes 240 by 400.
TEST_F(PlatformDraw, TargetsLookLikeTheRotatedFrameBuffers) {
    EXPECT_EQ(top->frameBuf.width, 240);
    EXPECT_EQ(top->frameBuf.height, 400);
    EXPECT_EQ(bottom->frameBuf.width, 240);
    EXPECT_EQ(bottom->frameBuf.height, 320);
    EXPECT_TRUE(top->linked);
}

TEST_F(PlatformDraw, ListIsSortedByDepthWithClearsFirstAndTiesInCallOrder) {
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(top);
    // Each rect's x is its call number, which lets the log show where every call ended up. Depths
    // 1, 0, 1, 0.5, 0 for calls 1 to 5 must come out as 2, 5, 4, 1, 3.
    C2D_DrawRectSolid(1, 0, 1.0f, 1, 1, 0xFF000001);
    C2D_DrawRectSolid(2, 0, 0.0f, 1, 1, 0xFF000002);
    C2D_TargetClear(top, 0xFF000003);
    C2D_DrawRectSolid(3, 0, 1.0f, 1, 1, 0xFF000004);
    C2D_DrawRectSolid(4, 0, 0.5f, 1, 1, 0xFF000005);
    C2D_DrawRectSolid(5, 0, 0.0f, 1, 1, 0xFF000006);
    C2D_TargetClear(top, 0xFF000007);
    C3D_FrameEnd(0);
    const std::vector<std::string> expected = {
        "clear top 0xFF000003",
        "clear top 0xFF000007",
        "rect top 2 0 1 1 0 0xFF000002",
        "rect top 5 0 1 1 0 0xFF000006",
        "rect top 4 0 1 1 0.5 0xFF000005",
        "rect top 1 0 1 1 1 0xFF000001",
        "rect top 3 0 1 1 1 0xFF000004",
    };
    EXPECT_EQ(host::lastFrameLog(), expected);
    EXPECT_EQ(host::framesEnded(), 1);
}

// The core reuses the last sort's order while a screen draws the same depths: each
// frame must still come out in its own depth order, whatever the one before drew.
TEST_F(PlatformDraw, EachFrameIsSortedByItsOwnDepthsWhateverTheFrameBefore) {
    const std::vector<std::vector<float>> frames = {
        {1.0f, 0.0f, 0.5f},       // sorted
        {1.0f, 0.0f, 0.5f},       // the same depths again
        {0.5f, 0.0f, 1.0f},       // as many commands, other depths
        {0.5f, 1.0f, 0.0f},       // the same values in another order
        {1.0f, 0.0f, 0.5f, 0.0f}, // one more
        {1.0f, 0.0f, 0.5f},       // one fewer
    };
    for (std::vector<float> const& depths : frames) {
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameDrawOn(top);
        std::vector<size_t> calls;
        for (size_t i = 0; i < depths.size(); ++i) {
            // x carries the call index, the only thing that tells two rects of equal depth apart
            // in the log.
            C2D_DrawRectSolid(float(i), 0, depths[i], 1, 1, 0xFF000000u);
            calls.push_back(i);
        }
        C3D_FrameEnd(0);
        // The expected order is worked out independently; the sort must be stable so that ties
        // stay in call order. Depths {1, 0, 0.5, 0} give calls 1, 3, 2, 0.
        std::stable_sort(calls.begin(), calls.end(),
                         [&](size_t a, size_t b) { return depths[a] < depths[b]; });
        std::vector<std::string> log = host::lastFrameLog();
        ASSERT_EQ(log.size(), calls.size());
        for (size_t k = 0; k < calls.size(); ++k) {
            // rfind from position 0 is a prefix test, and the space after the number keeps call 1
            // from matching a line for call 10.
            EXPECT_EQ(log[k].rfind("rect top " + std::to_string(calls[k]) + " ", 0), 0u) << log[k];
        }
    }
}

TEST_F(PlatformDraw, TopListComesBeforeBottomListWhateverTheCallOrder) {
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(bottom);
    C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFF0000BB);
    C3D_FrameDrawOn(top);
    C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFF0000AA);
    C3D_FrameEnd(0);
    const std::vector<std::string> expected = {"rect top 0 0 1 1 0 0xFF0000AA",
                                               "rect bottom 0 0 1 1 0 0xFF0000BB"};
    EXPECT_EQ(host::lastFrameLog(), expected);
}

TEST_F(PlatformDraw, ClearBetweenFramesOpensTheNextFrame) {
    // No frame is open here, so the clear has to wait and become the first line of the next one.
    C2D_TargetClear(bottom, 0xFF000000);
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(bottom);
    // A depth below zero still lands after both clears, so clears cannot be sorted as if they were
    // drawn at depth 0.
    C2D_DrawRectSolid(0, 0, -1.0f, 1, 1, 0xFF112233);
    C2D_TargetClear(bottom, 0xFF445566);
    C3D_FrameEnd(0);
    const std::vector<std::string> expected = {"clear bottom 0xFF000000", "clear bottom 0xFF445566",
                                               "rect bottom 0 0 1 1 -1 0xFF112233"};
    EXPECT_EQ(host::lastFrameLog(), expected);

    // Applied once only.
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameEnd(0);
    // An empty frame also replaces the log of the one before, so nothing from the first frame
    // shows here.
    EXPECT_TRUE(host::lastFrameLog().empty());
}

TEST_F(PlatformDraw, DrawingOutsideAFrameOrWithoutATargetIsDropped) {
    EXPECT_FALSE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF));
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    EXPECT_FALSE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF)); // no target selected yet
    C3D_FrameDrawOn(top);
    EXPECT_TRUE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF));
    C3D_FrameEnd(0);
    // Only the accepted rect leaves a line; the two refused ones are not kept for later.
    EXPECT_EQ(host::lastFrameLog().size(), 1u);
}

TEST_F(PlatformDraw, ObjectsBeyondTheFrameBudgetAreRefused) {
    // The argument is how many objects one frame may hold, so the fourth rect below is the first
    // refused.
    C2D_Init(3);
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(top);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF));
    }
    EXPECT_FALSE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF));
    C3D_FrameEnd(0);
    // Going over the budget costs only the extra object; the three already queued are still drawn.
    EXPECT_EQ(host::lastFrameLog().size(), 3u);
    // The budget is per frame.
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(top);
    EXPECT_TRUE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF));
    C3D_FrameEnd(0);
}

struct LogCase {
    char const* name;
    // A plain function pointer accepts only lambdas without captures, so the target and the sheet
    // are passed in as arguments.
    void (*draw)(C3D_RenderTarget* top, C2D_SpriteSheet sheet);
    char const* line;
};

TEST_F(PlatformDraw, EachCommandHasItsLogLine) {
    // The file goes into the temporary directory that stands behind sdmc:/. Two images of
    // different sizes make a wrong index visible in the logged size as well.
    testsupport::writeFile(sd / "s.t3x", sheetBytes({{4, 3}, {2, 2}}));
    C2D_SpriteSheet sheet = C2D_SpriteSheetLoad("sdmc:/s.t3x");
    ASSERT_NE(sheet, nullptr);

    const std::vector<LogCase> cases = {
        {"clear", [](C3D_RenderTarget* t, C2D_SpriteSheet) { C2D_TargetClear(t, 0xFF1F1514); },
         "clear top 0xFF1F1514"},
        {"rect with fractions",
         [](C3D_RenderTarget*, C2D_SpriteSheet) {
             // The log prints the shortest form of each number: 2 without decimals, and 0.1f as
             // 0.1 rather than its longer binary value.
             C2D_DrawRectSolid(1.5f, 2, 0.1f, 10, 20.125f, 0x80FF00AB);
         },
         "rect top 1.5 2 10 20.125 0.1 0x80FF00AB"},
        {"image at own size, no tint",
         [](C3D_RenderTarget*, C2D_SpriteSheet s) {
             // No size is passed, so the logged 2 2 comes from image 1 itself, and the closing
             // dash means no tint.
             C2D_DrawImageAt(C2D_SpriteSheetGetImage(s, 1), 10, 20, 0.5f);
         },
         "image top sdmc:/s.t3x 1 10 20 2 2 0.5 -"},
        {"image scaled with the ghost tint",
         [](C3D_RenderTarget*, C2D_SpriteSheet s) {
             C2D_ImageTint tint;
             C2D_PlainImageTint(&tint, 0x64000000, 0.0f);
             // The last two arguments are scales, while the log shows the resulting size: 4 x 2.0
             // = 8 wide and 3 x 0.5 = 1.5 high.
             C2D_DrawImageAt(C2D_SpriteSheetGetImage(s, 0), 3, 4, 1.0f, &tint, 2.0f, 0.5f);
         },
         "image top sdmc:/s.t3x 0 3 4 8 1.5 1 0x64000000/0"},
        {"image through params with a half blend",
         [](C3D_RenderTarget*, C2D_SpriteSheet s) {
             C2D_ImageTint tint;
             C2D_PlainImageTint(&tint, 0xFF0000FF, 0.5f);
             C2D_DrawParams p{};
             // Here the third and fourth values are the drawn size itself, not scales.
             p.pos = {7, 8, 4, 3};
             p.depth = 0.25f;
             C2D_DrawImage(C2D_SpriteSheetGetImage(s, 0), &p, &tint);
         },
         "image top sdmc:/s.t3x 0 7 8 4 3 0.25 0xFF0000FF/0.5"},
        {"text with escapes",
         [](C3D_RenderTarget*, C2D_SpriteSheet) {
             C2D_TextBuf buf = C2D_TextBufNew(32);
             C2D_Text text;
             // The parsed text holds a real backslash, quote and newline. Escaping them keeps one
             // command on one log line.
             C2D_TextParse(&text, buf, "a\\b\"c\nd");
             C2D_DrawText(&text, C2D_WithColor, 5, 6, 1.0f, 0.5f, 0.75f, 0xFFFFFFFF);
             // The buffer goes before the frame ends, yet the text is still expected in the log,
             // so a draw call must not depend on the buffer afterwards.
             C2D_TextBufDelete(buf);
         },
         "text top 5 6 1 0.5 0.75 0xFFFFFFFF \"a\\\\b\\\"c\\nd\""},
        {"text without colour is black, UTF-8 kept",
         [](C3D_RenderTarget*, C2D_SpriteSheet) {
             C2D_TextBuf buf = C2D_TextBufNew(32);
             C2D_Text text;
             C2D_TextParse(&text, buf, "Жёлтый 日本");
             // Without C2D_WithColor in the flags the white passed last is ignored and the log
             // shows opaque black.
             C2D_DrawText(&text, 0, 0, 0, 1.0f, 1, 1, 0xFFFFFFFF);
             C2D_TextBufDelete(buf);
         },
         "text top 0 0 1 1 1 0xFF000000 \"Жёлтый 日本\""},
    };
    // One frame per case, so the log must hold exactly that case's line and nothing left by an
    // earlier one.
    for (LogCase const& c : cases) {
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameDrawOn(top);
        c.draw(top, sheet);
        C3D_FrameEnd(0);
        EXPECT_EQ(host::lastFrameLog(), std::vector<std::string>{c.line}) << c.name;
    }
    C2D_SpriteSheetFree(sheet);
}

TEST_F(PlatformDraw, NullImagesDrawNothing) {
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(top);
    EXPECT_FALSE(C2D_DrawImageAt(C2D_SpriteSheetGetImage(nullptr, 0), 0, 0, 0));
    // An empty image value must be refused just like the one obtained from a null sheet.
    EXPECT_FALSE(C2D_DrawImageAt(C2D_Image{}, 0, 0, 0));
    C3D_FrameEnd(0);
    EXPECT_TRUE(host::lastFrameLog().empty());
}

TEST_F(PlatformDraw, AfterShutdownDrawingIsANoOpAndFilesStillWork) {
    host::shutdown();
    EXPECT_FALSE(aptMainLoop());
    EXPECT_FALSE(C3D_FrameBegin(C3D_FRAME_SYNCDRAW));
    C3D_FrameDrawOn(top);
    EXPECT_FALSE(C2D_DrawRectSolid(0, 0, 0, 1, 1, 0xFFFFFFFF));
    C3D_FrameEnd(0);
    // Ending a frame that was refused at its beginning does not count as a frame.
    EXPECT_EQ(host::framesEnded(), 0);

    FILE* f = devFopenWrite("sdmc:/late.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("still here", f);
    // Closing flushes the buffered text; reading the file back before this could find it empty.
    std::fclose(f);
    EXPECT_EQ(testsupport::readFile(sd / "late.txt"), "still here");
}

} // namespace
