// The rendered picture: where each command lands on the 400x480 canvas and how it
// blends, read back through in-process screenshots (±1 per channel).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/c2d.h"
#include "platform/testhooks.h"
#include "support/picture.h"
#include "support/support.h"

namespace {

using testsupport::DeviceTest;

using testsupport::blend;
using testsupport::channel;
using testsupport::nearColour;
using testsupport::Picture;

// A 2x2 sheet: red, green / blue, white (opaque), then a half-transparent grey pixel.
std::string sheetBytes() {
    std::string out = "BT3X";
    auto u32le = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out += char((v >> (8 * i)) & 0xFF);
        }
    };
    u32le(1);
    u32le(2);
    out += std::string("\x02\x00\x02\x00", 4);
    out += std::string("\xFF\x00\x00\xFF"
                       "\x00\xFF\x00\xFF"
                       "\x00\x00\xFF\xFF"
                       "\xFF\xFF\xFF\xFF",
                       16);
    out += std::string("\x01\x00\x01\x00", 4);
    out += std::string("\x80\x80\x80\x80", 4);
    return out;
}

constexpr uint32_t BG = 0xFF204060;
constexpr uint32_t BOTTOM = 0xFF302010;

class PlatformRender : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        top = C2D_CreateScreenTarget(GFX_TOP, GFX_LEFT);
        bottom = C2D_CreateScreenTarget(GFX_BOTTOM, GFX_LEFT);
        testsupport::writeFile(sd / "s.t3x", sheetBytes());
        sheet = C2D_SpriteSheetLoad("sdmc:/s.t3x");
        ASSERT_NE(sheet, nullptr);
    }
    void TearDown() override {
        C2D_SpriteSheetFree(sheet);
        C3D_RenderTargetDelete(top);
        C3D_RenderTargetDelete(bottom);
    }
    // One frame: both screens cleared, then `drawTop` on the top screen; its screenshot.
    template <class F>
    std::string frame(std::string const& name, F drawTop) {
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameDrawOn(top);
        C2D_TargetClear(top, 0xFF204060);
        drawTop();
        C3D_FrameDrawOn(bottom);
        C2D_TargetClear(bottom, 0xFF302010);
        C3D_FrameEnd(0);
        std::string path = shots / (name + ".png");
        EXPECT_TRUE(host::writeScreenshot(path));
        return path;
    }
    C3D_RenderTarget* top = nullptr;
    C3D_RenderTarget* bottom = nullptr;
    C2D_SpriteSheet sheet = nullptr;
    testsupport::TempDir shots;
};

TEST_F(PlatformRender, ScreensSitOnTheCanvasWithBlackBesideTheBottomOne) {
    Picture p(frame("screens", [] {}));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width(), 400);
    EXPECT_EQ(p.height(), 480);
    EXPECT_TRUE(nearColour(p.at(0, 0), BG));
    EXPECT_TRUE(nearColour(p.at(399, 239), BG));
    EXPECT_TRUE(nearColour(p.at(40, 240), BOTTOM));
    EXPECT_TRUE(nearColour(p.at(359, 479), BOTTOM));
    for (auto [x, y] : {std::pair{39, 240}, {360, 240}, {0, 479}, {399, 479}}) {
        EXPECT_TRUE(nearColour(p.at(x, y), 0xFF000000)) << x << "," << y;
        EXPECT_EQ(channel(p.at(x, y), 3), 255) << x << "," << y;
    }
}

TEST_F(PlatformRender, RectanglesCoverThePixelsWhoseCentresTheyContainAndBlend) {
    Picture p(frame("rects", [] {
        C2D_DrawRectSolid(10, 10, 0, 20, 10, 0x80FFFFFF);        // half-transparent white
        C2D_DrawRectSolid(1.5f, 50, 0, 2, 2, 0xFF0000FF);        // red, half-pixel offset
        C2D_DrawRectSolid(390, 230, 0, 50, 50, 0xFF00FF00);      // runs off the screen
        C2D_DrawRectSolid(-1e30f, 100, 0, 2e30f, 5, 0xFFFF0000); // far wider than the screen
    }));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(nearColour(p.at(10, 10), blend(0x80FFFFFF, BG)));
    EXPECT_TRUE(nearColour(p.at(29, 19), blend(0x80FFFFFF, BG)));
    EXPECT_TRUE(nearColour(p.at(30, 10), BG));
    EXPECT_TRUE(nearColour(p.at(10, 20), BG));
    EXPECT_TRUE(nearColour(p.at(9, 10), BG));
    // Centres 1.5 and 2.5 lie in [1.5, 3.5); 0.5 and 3.5 do not.
    EXPECT_TRUE(nearColour(p.at(1, 50), 0xFF0000FF));
    EXPECT_TRUE(nearColour(p.at(2, 51), 0xFF0000FF));
    EXPECT_TRUE(nearColour(p.at(0, 50), BG));
    EXPECT_TRUE(nearColour(p.at(3, 50), BG));
    // Clipped to the top screen: the bottom screen below is untouched.
    EXPECT_TRUE(nearColour(p.at(399, 239), 0xFF00FF00));
    EXPECT_TRUE(nearColour(p.at(350, 241), BOTTOM));
    EXPECT_TRUE(nearColour(p.at(0, 100), 0xFFFF0000));
    EXPECT_TRUE(nearColour(p.at(399, 104), 0xFFFF0000));
    EXPECT_TRUE(nearColour(p.at(200, 105), BG));
}

TEST_F(PlatformRender, ImagesScaleNearestAndTintAsTheGhostDoes) {
    C2D_Image img = C2D_SpriteSheetGetImage(sheet, 0);
    C2D_Image grey = C2D_SpriteSheetGetImage(sheet, 1);
    Picture p(frame("images", [&] {
        C2D_DrawImageAt(img, 100, 100, 0, nullptr, 2, 2);
        C2D_ImageTint ghost;
        C2D_PlainImageTint(&ghost, 0x64000000, 0);
        C2D_DrawImageAt(img, 200, 100, 0, &ghost);
        C2D_ImageTint half;
        C2D_PlainImageTint(&half, 0xFF0000FF, 0.5f); // halfway to red
        C2D_DrawImageAt(img, 300, 100, 0, &half);
        C2D_DrawImageAt(grey, 50, 50, 0);
    }));
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(nearColour(p.at(100, 100), 0xFF0000FF));
    EXPECT_TRUE(nearColour(p.at(101, 101), 0xFF0000FF));
    EXPECT_TRUE(nearColour(p.at(102, 100), 0xFF00FF00));
    EXPECT_TRUE(nearColour(p.at(100, 103), 0xFFFF0000));
    EXPECT_TRUE(nearColour(p.at(103, 103), 0xFFFFFFFF));
    EXPECT_TRUE(nearColour(p.at(104, 100), BG));
    // Own colours at alpha 255 * 100 / 255.
    EXPECT_TRUE(nearColour(p.at(200, 100), blend(0x640000FF, BG)));
    EXPECT_TRUE(nearColour(p.at(201, 101), blend(0x64FFFFFF, BG)));
    // RGB halfway between the image's and the tint's; opaque.
    EXPECT_TRUE(nearColour(p.at(301, 100), 0xFF008080));
    EXPECT_TRUE(nearColour(p.at(301, 101), 0xFF8080FF));
    // The image's own alpha blends too.
    EXPECT_TRUE(nearColour(p.at(50, 50), blend(0x80808080, BG)));
}

// Text above scale 1 (the overlay titles) is rasterised at its drawn size: its edges stay
// about a pixel wide, as at scale 1, instead of the blur of a magnified glyph; its box is
// the scale-1 box times the scale.
TEST_F(PlatformRender, TextAboveScaleOneIsAsSharpAsAtScaleOne) {
    C2D_TextBuf buf = C2D_TextBufNew(16);
    C2D_Text text;
    C2D_TextParse(&text, buf, "Paused");
    struct Ink {
        int inked = 0, partial = 0, outside = 0;
    };
    auto ink = [&](float scale) {
        float w = 0, h = 0;
        C2D_TextGetDimensions(&text, scale, scale, &w, &h);
        Picture p(frame("scale" + std::to_string(int(scale * 10)), [&] {
            C2D_DrawText(&text, C2D_WithColor, 20, 20, 1, scale, scale, 0xFFFFFFFF);
        }));
        Ink out;
        EXPECT_TRUE(p.ok());
        for (int y = 0; y < 240 && p.ok(); ++y) {
            for (int x = 0; x < 400; ++x) {
                const uint32_t c = p.at(x, y);
                if (nearColour(c, BG, 8)) {
                    continue;
                }
                ++out.inked;
                out.partial += !nearColour(c, 0xFFFFFFFF, 8);
                out.outside += x < 20 || x >= 20 + std::ceil(w) || y < 20 || y >= 20 + h;
            }
        }
        return out;
    };
    const Ink one = ink(1), two = ink(2), three = ink(3);
    for (Ink const* i : {&one, &two, &three}) {
        EXPECT_GT(i->inked, 0);
        EXPECT_EQ(i->outside, 0);
    }
    // Magnified, the share of soft edge pixels would stay that of scale 1.
    double const soft1 = double(one.partial) / one.inked;
    EXPECT_LT(double(two.partial) / two.inked, soft1 * 0.7);
    EXPECT_LT(double(three.partial) / three.inked, soft1 * 0.5);
    C2D_TextBufDelete(buf);
}

TEST_F(PlatformRender, TextLandsInsideItsBoxInItsColour) {
    C2D_TextBuf buf = C2D_TextBufNew(8);
    C2D_Text text;
    C2D_TextParse(&text, buf, "H\xEE\x80\x80");
    float w = 0, h = 0;
    C2D_TextGetDimensions(&text, 0.5f, 0.5f, &w, &h);
    Picture p(frame("text", [&] {
        C2D_DrawText(&text, C2D_WithColor, 200, 100, 1, 0.5f, 0.5f, 0xFF00FFFF); // yellow
    }));
    ASSERT_TRUE(p.ok());
    int lit = 0, outside = 0;
    for (int y = 90; y < 130; ++y) {
        for (int x = 190; x < 240; ++x) {
            uint32_t c = p.at(x, y);
            bool changed = !nearColour(c, BG);
            bool inBox = x >= 200 && x < 200 + std::ceil(w) && y >= 100 && y < 100 + h;
            if (changed && inBox) {
                ++lit;
                EXPECT_LE(channel(c, 2), channel(BG, 2) + 1) << "not yellow at " << x << "," << y;
            } else if (changed) {
                ++outside;
            }
        }
    }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    C2D_TextBufDelete(buf);
}

TEST_F(PlatformRender, ScreenshotKeepsWhatEarlierFramesLeftOnAnUnclearedScreen) {
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(top);
    C2D_TargetClear(top, 0xFF204060);
    C2D_DrawRectSolid(0, 0, 0, 10, 10, 0xFFFFFFFF);
    C3D_FrameEnd(0);
    // Next frame draws without clearing: the white square is still there.
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(top);
    C2D_DrawRectSolid(20, 0, 0, 10, 10, 0xFF000000);
    C3D_FrameEnd(0);
    std::string path = shots / "kept.png";
    ASSERT_TRUE(host::writeScreenshot(path));
    Picture p(path);
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(nearColour(p.at(5, 5), 0xFFFFFFFF));
    EXPECT_TRUE(nearColour(p.at(25, 5), 0xFF000000));
    EXPECT_TRUE(nearColour(p.at(50, 5), BG));
}

} // namespace
