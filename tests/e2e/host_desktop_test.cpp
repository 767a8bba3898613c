// The window on the desktop: the scale that fits the screen, the remembered scale and
// fullscreen state in host.cfg, F11 and Alt+Enter, and the picture on the X screen
// itself: the game's frame letter-boxed in black, the pointer drawn over it alone.
#include <cstdlib>
#include <string>
#include <vector>

#include "support/picture.h"
#include "window_steps.h"

namespace {

using testsupport::Picture;
using windowtest::Step;

struct Fit {
    char const* name;
    int screenW, screenH;
    char const* hostCfg; // written before the start; "" for none
    int scale;           // --scale, 0 for none
    int expectW, expectH;
    bool fullscreen;
    char const* cfgAfter; // host.cfg after the run
};

void PrintTo(Fit const& fit, std::ostream* out) {
    *out << fit.name;
}

class WindowFit : public windowtest::WindowRun, public ::testing::WithParamInterface<Fit> {};

TEST_P(WindowFit, OpensAtTheScaleThatFitsOrWasAskedFor) {
    Fit const& c = GetParam();
    if (c.hostCfg[0] != '\0') {
        testsupport::writeFile(dir / "host.cfg", c.hostCfg);
    }
    host::Options options;
    options.scale = c.scale;
    start(c.screenW, c.screenH, options);
    ASSERT_FALSE(HasFatalFailure());
    int w = 0, h = 0;
    Uint32 flags = 0;
    EXPECT_EQ(play({shows("mainmenu"), then([&] {
                        SDL_GetWindowSize(window(), &w, &h);
                        flags = SDL_GetWindowFlags(window());
                    })}),
              0);
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(h, c.expectH);
    EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
              c.fullscreen);
    EXPECT_EQ(testsupport::readFile(dir / "host.cfg"), c.cfgAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFit,
    ::testing::Values(
        Fit{"laptop", 1366, 768, "", 0, 400, 480, false, "scale=1\nfullscreen=0\n"},
        Fit{"square", 1280, 1024, "", 0, 800, 960, false, "scale=2\nfullscreen=0\n"},
        Fit{"large", 2560, 1600, "", 0, 1200, 1440, false, "scale=3\nfullscreen=0\n"},
        Fit{"remembered", 2560, 1600, "scale=2\n", 0, 800, 960, false, "scale=2\nfullscreen=0\n"},
        Fit{"remembered too large", 1366, 768, "scale=3\n", 0, 400, 480, false,
            "scale=1\nfullscreen=0\n"},
        Fit{"other keys kept", 1366, 768, "volume=70\nscale=1\nmuted=1\n", 0, 400, 480, false,
            "volume=70\nscale=1\nmuted=1\nfullscreen=0\n"},
        Fit{"asked for", 1366, 768, "scale=1\n", 3, 1200, 1440, false, "scale=3\nfullscreen=0\n"},
        Fit{"remembered fullscreen", 1366, 768, "scale=1\nfullscreen=1\n", 0, 1366, 768, true,
            "scale=1\nfullscreen=1\n"}),
    [](const ::testing::TestParamInfo<Fit>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

// ---- pictures of the X screen ----

struct Screen {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

class WindowPicture : public windowtest::WindowRun {
protected:
    void SetUp() override {
        // The main menu as the headless build draws it, to compare the window with.
        testsupport::RunResult r = testsupport::runBlokfal(
            {"--headless", "--sdmc", dir / "ref-sd", "--romfs", testsupport::buildRomfs(),
             "--frames", "5", "--screenshot", "5:" + dir / "menu.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        start(1366, 768);
    }
    Step grab(Screen& into, std::string const& name) {
        return then([this, &into, name] {
            into.pixels = server->grab(into.w, into.h);
            ASSERT_FALSE(into.pixels.empty());
            // Kept for a look when BLOKFAL_TEST_SHOTS names a folder.
            if (const char* keep = std::getenv("BLOKFAL_TEST_SHOTS")) {
                testsupport::savePng(std::string(keep) + "/" + name + ".png", into.pixels, into.w,
                                     into.h);
            }
        });
    }
    // Pushes a key press and release as the keyboard would send them.
    Step key(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
        return then([code, mod] {
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e{};
                e.type = type;
                e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.scancode = code;
                e.key.keysym.sym = SDL_GetKeyFromScancode(code);
                e.key.keysym.mod = mod;
                e.key.windowID = SDL_GetWindowID(window());
                SDL_PushEvent(&e);
            }
        });
    }
    // Waits for the window to be (or not be) fullscreen at the given size.
    Step becomes(bool fullscreen, int w, int h) {
        auto scans = std::make_shared<int>(0);
        return [=](long) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window(), &ww, &wh);
            const bool fs = (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                            SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (fs == fullscreen && ww == w && wh == h) {
                return ++*scans > 3; // a few frames to draw at the new size
            }
            return false;
        };
    }
    // The screen shows the headless menu picture 1:1 with its top-left at (x, y).
    void expectMenuAt(Screen const& s, int x, int y) {
        Picture menu(dir / "menu.png");
        ASSERT_TRUE(menu.ok());
        int wrong = 0;
        for (int py = 0; py < menu.height(); ++py) {
            for (int px = 0; px < menu.width(); ++px) {
                wrong += !testsupport::nearColour(s.at(x + px, y + py), menu.at(px, py), 1);
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels unlike the headless picture, at " << x << "," << y;
    }
};

TEST_F(WindowPicture, F11AndAltEnterGoFullscreenLetterBoxedAndBack) {
    Screen windowed, full, back;
    int wx = 0, wy = 0, bx = 0, by = 0;
    std::vector<Step> plan = {
        shows("mainmenu"), becomes(false, 400, 480), then([&] { origin(wx, wy); }),
        grab(windowed, "windowed"), key(SDL_SCANCODE_F11), becomes(true, 1366, 768),
        grab(full, "fullscreen"),
        // Alt+Enter on the main menu: back to the window, and not START (which would leave).
        key(SDL_SCANCODE_RETURN, KMOD_LALT), becomes(false, 400, 480), shows("mainmenu"),
        then([&] { origin(bx, by); }), grab(back, "back")};
    EXPECT_EQ(play(std::move(plan)), 0);
    ASSERT_EQ(next, steps.size());

    expectMenuAt(windowed, wx, wy);
    // Fullscreen: the largest whole scale (1 on 768 rows), centred, black all around.
    ASSERT_EQ(full.w, 1366);
    expectMenuAt(full, (1366 - 400) / 2, (768 - 480) / 2);
    for (auto [x, y] :
         {std::pair{0, 0}, {482, 400}, {883, 400}, {700, 143}, {700, 624}, {1365, 767}}) {
        EXPECT_EQ(full.at(x, y), 0xFF000000u) << x << "," << y;
    }
    // Beside the bottom screen, inside the picture: the game's own black, not the bars.
    expectMenuAt(back, bx, by);
}

TEST_F(WindowPicture, ThePointerIsDrawnOverThePictureAndNotIntoTheFrame) {
    SDL_Joystick* pad = nullptr;
    Screen with, without;
    int wx = 0, wy = 0;
    u16 px = 0, py = 0;
    std::vector<std::string> before, during;
    std::vector<Step> plan = {
        shows("mainmenu"),
        then([&] {
            before = host::lastFrameLog();
            const int index =
                SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
            pad = SDL_JoystickOpen(index);
            ASSERT_NE(pad, nullptr);
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32767);
        }),
        wait(8),
        then([&] {
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
            origin(wx, wy);
        }),
        wait(3),
        then([&] {
            EXPECT_TRUE(host::pointerAt(px, py));
            during = host::lastFrameLog();
        }),
        grab(with, "pointer"),
        // The mouse moves: the pointer hides.
        then([&] { SDL_WarpMouseInWindow(window(), 10, 10); }),
        wait(3),
        then([&] { EXPECT_FALSE(host::pointerAt(px, py)); }),
        grab(without, "mouse"),
    };
    EXPECT_EQ(play(std::move(plan)), 0);
    ASSERT_EQ(next, steps.size());

    EXPECT_EQ(during, before) << "the cursor is not part of the game's frame";
    EXPECT_LT(px, 160) << "moved left from the middle";
    // Tip and outline black, inside white, at the pointer's place on the bottom screen.
    int const sx = wx + 40 + px, sy = wy + 240 + py;
    EXPECT_EQ(with.at(sx, sy), 0xFF000000u);
    EXPECT_EQ(with.at(sx + 1, sy + 3), 0xFFFFFFFFu);
    expectMenuAt(without, wx, wy);
}

} // namespace
