// The rendered picture: where each command lands on the 400x480 canvas and how it
// blends, read back through in-process screenshots (±1 per channel).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/c2d.h"
#include "platform/host.h"
#include "support/support.h"

namespace {

using testsupport::DeviceTest;

struct Rgb {
    int r, g, b;
};

// Straight-alpha "over" of colour s with alpha a onto d.
Rgb over(Rgb s, int a, Rgb d) {
    auto mix = [&](int x, int y) { return int(std::lround((x * a + y * (255 - a)) / 255.0)); };
    return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b)};
}

class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded != nullptr) {
            s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(s); }
    bool ok() const { return s != nullptr && s->w == 400 && s->h == 480; }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    int alpha(int x, int y) const {
        return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
    }

private:
    SDL_Surface* s = nullptr;
};

::testing::AssertionResult near(Rgb got, Rgb want) {
    if (std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
        std::abs(got.b - want.b) <= 1) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r << ","
           << want.g << "," << want.b << ")";
}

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

constexpr Rgb BG{0x60, 0x40, 0x20}; // 0xFF204060
constexpr Rgb BOTTOM{0x10, 0x20, 0x30};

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
    std::string frame(const std::string& name, F drawTop) {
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
    EXPECT_TRUE(near(p.at(0, 0), BG));
    EXPECT_TRUE(near(p.at(399, 239), BG));
    EXPECT_TRUE(near(p.at(40, 240), BOTTOM));
    EXPECT_TRUE(near(p.at(359, 479), BOTTOM));
    for (auto [x, y] : {std::pair{39, 240}, {360, 240}, {0, 479}, {399, 479}}) {
        EXPECT_TRUE(near(p.at(x, y), {0, 0, 0})) << x << "," << y;
        EXPECT_EQ(p.alpha(x, y), 255) << x << "," << y;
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
    EXPECT_TRUE(near(p.at(10, 10), over({255, 255, 255}, 0x80, BG)));
    EXPECT_TRUE(near(p.at(29, 19), over({255, 255, 255}, 0x80, BG)));
    EXPECT_TRUE(near(p.at(30, 10), BG));
    EXPECT_TRUE(near(p.at(10, 20), BG));
    EXPECT_TRUE(near(p.at(9, 10), BG));
    // Centres 1.5 and 2.5 lie in [1.5, 3.5); 0.5 and 3.5 do not.
    EXPECT_TRUE(near(p.at(1, 50), {255, 0, 0}));
    EXPECT_TRUE(near(p.at(2, 51), {255, 0, 0}));
    EXPECT_TRUE(near(p.at(0, 50), BG));
    EXPECT_TRUE(near(p.at(3, 50), BG));
    // Clipped to the top screen: the bottom screen below is untouched.
    EXPECT_TRUE(near(p.at(399, 239), {0, 255, 0}));
    EXPECT_TRUE(near(p.at(350, 241), BOTTOM));
    EXPECT_TRUE(near(p.at(0, 100), {0, 0, 255}));
    EXPECT_TRUE(near(p.at(399, 104), {0, 0, 255}));
    EXPECT_TRUE(near(p.at(200, 105), BG));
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
    EXPECT_TRUE(near(p.at(100, 100), {255, 0, 0}));
    EXPECT_TRUE(near(p.at(101, 101), {255, 0, 0}));
    EXPECT_TRUE(near(p.at(102, 100), {0, 255, 0}));
    EXPECT_TRUE(near(p.at(100, 103), {0, 0, 255}));
    EXPECT_TRUE(near(p.at(103, 103), {255, 255, 255}));
    EXPECT_TRUE(near(p.at(104, 100), BG));
    // Own colours at alpha 255 * 100 / 255.
    EXPECT_TRUE(near(p.at(200, 100), over({255, 0, 0}, 100, BG)));
    EXPECT_TRUE(near(p.at(201, 101), over({255, 255, 255}, 100, BG)));
    // RGB halfway between the image's and the tint's; opaque.
    EXPECT_TRUE(near(p.at(301, 100), {128, 128, 0}));
    EXPECT_TRUE(near(p.at(301, 101), {255, 128, 128}));
    // The image's own alpha blends too.
    EXPECT_TRUE(near(p.at(50, 50), over({128, 128, 128}, 128, BG)));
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
            Rgb c = p.at(x, y);
            bool changed = !near(c, BG);
            bool inBox = x >= 200 && x < 200 + std::ceil(w) && y >= 100 && y < 100 + h;
            if (changed && inBox) {
                ++lit;
                EXPECT_LE(c.b, BG.b + 1) << "not yellow at " << x << "," << y;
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
    EXPECT_TRUE(near(p.at(5, 5), {255, 255, 255}));
    EXPECT_TRUE(near(p.at(25, 5), {0, 0, 0}));
    EXPECT_TRUE(near(p.at(50, 5), BG));
}

} // namespace
