// The window on the desktop: the scale that fits the screen, the remembered scale, layout
// and fullscreen state in host.cfg, F10, F11 and Alt+Enter, and the picture on the X screen
// itself: the game's frame filling the screen sharply in black bars, clicks reaching the
// bottom screen in every layout, the pointer drawn over the picture alone.
#include <algorithm>
#include <cmath>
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
    Uint32 flags;         // of SDL_WINDOW_FULLSCREEN_DESKTOP and SDL_WINDOW_BORDERLESS
    char const* cfgAfter; // host.cfg after the run
    bool windowManager = true;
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
    start(c.screenW, c.screenH, options, c.windowManager);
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
    EXPECT_EQ(flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS), c.flags);
    EXPECT_EQ(testsupport::readFile(dir / "host.cfg"), c.cfgAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFit,
    ::testing::Values(
        // The usable height less room for a title bar (48 rows), at any scale.
        Fit{"laptop", 1366, 768, "", 0, 600, 720, 0, "scale=1.5\nlayout=stacked\nfullscreen=0\n"},
        Fit{"square", 1280, 1024, "", 0, 813, 976, 0, "scale=2.03\nlayout=stacked\nfullscreen=0\n"},
        Fit{"large", 2560, 1600, "", 0, 1293, 1552, 0,
            "scale=3.23\nlayout=stacked\nfullscreen=0\n"},
        Fit{"remembered", 2560, 1600, "scale=2\n", 0, 800, 960, 0,
            "scale=2\nlayout=stacked\nfullscreen=0\n"},
        Fit{"remembered between whole scales", 2560, 1600, "scale=1.25\n", 0, 500, 600, 0,
            "scale=1.25\nlayout=stacked\nfullscreen=0\n"},
        Fit{"remembered too large", 1366, 768, "scale=3\n", 0, 600, 720, 0,
            "scale=1.5\nlayout=stacked\nfullscreen=0\n"},
        Fit{"remembered too small for the layout", 1366, 768, "scale=0.6\n", 0, 400, 480, 0,
            "scale=1\nlayout=stacked\nfullscreen=0\n"},
        Fit{"remembered unreadable", 1366, 768, "scale=big\nlayout=sideways\n", 0, 600, 720, 0,
            "scale=1.5\nlayout=stacked\nfullscreen=0\n"},
        Fit{"other keys kept", 1366, 768, "volume=70\nscale=1\nmuted=1\n", 0, 400, 480, 0,
            "volume=70\nscale=1\nmuted=1\nlayout=stacked\nfullscreen=0\n"},
        Fit{"asked for", 2560, 1600, "scale=1\n", 3, 1200, 1440, 0,
            "scale=3\nlayout=stacked\nfullscreen=0\n"},
        // Never placed off the screen: the largest that fits instead.
        Fit{"asked for too large", 1366, 768, "scale=1\n", 3, 600, 720, 0,
            "scale=1.5\nlayout=stacked\nfullscreen=0\n"},
        // The top screen at twice the bottom one's scale, the bottom one beside it.
        Fit{"playfield first", 1366, 768, "layout=playfield\n", 0, 1350, 570, 0,
            "layout=playfield\nscale=1.19\nfullscreen=0\n"},
        Fit{"playfield first at a whole scale", 2560, 1600, "layout=playfield\nscale=2\n", 0, 2272,
            960, 0, "layout=playfield\nscale=2\nfullscreen=0\n"},
        Fit{"remembered fullscreen", 1366, 768, "scale=1\nfullscreen=1\n", 0, 1366, 768,
            SDL_WINDOW_FULLSCREEN_DESKTOP, "scale=1\nfullscreen=1\nlayout=stacked\n"},
        // Nobody to make the window fullscreen: a borderless window of the screen's size.
        Fit{"remembered fullscreen without a window manager", 1366, 768, "scale=1\nfullscreen=1\n",
            0, 1366, 768, SDL_WINDOW_BORDERLESS, "scale=1\nfullscreen=1\nlayout=stacked\n", false}),
    [](const ::testing::TestParamInfo<Fit>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

// The keys of the player's host.cfg lines stand for their buttons, in the window: what the
// game saw is what the session's recording holds.
class WindowKeys : public windowtest::WindowRun {};

TEST_F(WindowKeys, StandForTheButtonsHostCfgGivesThem) {
    testsupport::writeFile(dir / "host.cfg",
                           "key.Up=B\nkey.Space=DUP\nkey.Return=\nkey.F=A+X\nkey.Nokey=A\n");
    host::Options options;
    options.recordInput = dir / "session.txt";
    start(1366, 768, options);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Step> plan = {shows("mainmenu")};
    for (SDL_Scancode key : {SDL_SCANCODE_UP, SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN,
                             SDL_SCANCODE_F, SDL_SCANCODE_C}) {
        // Pressed and let go before the next scan: held for that one scan.
        plan.push_back(then([key] {
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e{};
                e.type = type;
                e.key.keysym.scancode = key;
                e.key.windowID = SDL_GetWindowID(window());
                SDL_PushEvent(&e);
            }
        }));
        plan.push_back(wait(3));
    }
    EXPECT_EQ(play(std::move(plan)), 0);
    ASSERT_EQ(next, steps.size());
    std::vector<std::string> held;
    for (std::string const& line :
         testsupport::splitLines(testsupport::readFile(dir / "session.txt"))) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9' &&
            line.find('#') == std::string::npos) {
            held.push_back(line.substr(std::min(line.find(' '), line.size())));
        }
    }
    // Nothing at first; then Up rotates, Space drops, Enter does nothing, F is two buttons,
    // C keeps its own.
    EXPECT_EQ(held, (std::vector<std::string>{"", " B", "", " DUP", "", " A X", "", " A", ""}));
}

// ---- pictures of the X screen ----

struct Screen {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

struct Rect {
    int x, y, w, h;
};

// The canvas rectangles of the two screens.
constexpr Rect CANVAS{0, 0, 400, 480}, TOP{0, 0, 400, 240}, BOTTOM{40, 240, 320, 240};

// Where a layout shows a canvas rectangle in an output of outW × outH: the layout at the
// largest scale that fits, centred. Stacked, the canvas as it is (400 × 480 at scale 1);
// playfield first (1136 × 480 at scale 1), the top screen at 800 × 480, a gap of 16, then
// the bottom screen at 320 × 240, level with the top one's lower edge.
Rect shownAt(bool playfield, int outW, int outH, Rect canvas) {
    int const lw = playfield ? 1136 : 400, lh = 480;
    double const s = std::min(double(outW) / lw, double(outH) / lh);
    Rect unit = canvas;
    if (playfield) {
        unit = canvas.y == 0 ? Rect{0, 0, 800, 480} : Rect{816, 240, 320, 240};
    }
    auto at = [s](int v) { return int(std::lround(v * s)); };
    int const x0 = (outW - at(lw)) / 2, y0 = (outH - at(lh)) / 2;
    return {x0 + at(unit.x), y0 + at(unit.y), at(unit.x + unit.w) - at(unit.x),
            at(unit.y + unit.h) - at(unit.y)};
}

Rect offset(Rect r, int x, int y) {
    return {r.x + x, r.y + y, r.w, r.h};
}

// `at` on the screen shows the canvas rectangle `src` of a headless picture sharply: each
// screen pixel is the average of the canvas area it covers (the picture magnified by whole
// pixels, then reduced smoothly). So a screen pixel inside one canvas pixel's area is that
// pixel's colour, and only one across the edge of two mixes them.
void expectSharp(Screen const& s, Picture const& ref, Rect src, Rect at, char const* what) {
    ASSERT_GE(at.x, 0);
    ASSERT_GE(at.y, 0);
    ASSERT_LE(at.x + at.w, s.w);
    ASSERT_LE(at.y + at.h, s.h);
    // The share of canvas pixel `c` in screen pixel `o`, along one axis.
    auto share = [](int o, int c, int srcLen, int atLen) {
        double const a = double(o) * srcLen / atLen, b = double(o + 1) * srcLen / atLen;
        return std::max(0.0, std::min(b, double(c + 1)) - std::max(a, double(c))) / (b - a);
    };
    long wrong = 0, mixed = 0;
    for (int oy = 0; oy < at.h; ++oy) {
        int const r0 = oy * src.h / at.h, r1 = ((oy + 1) * src.h - 1) / at.h;
        for (int ox = 0; ox < at.w; ++ox) {
            int const c0 = ox * src.w / at.w, c1 = ((ox + 1) * src.w - 1) / at.w;
            uint32_t const got = s.at(at.x + ox, at.y + oy);
            if (r0 == r1 && c0 == c1) {
                wrong += !testsupport::nearColour(got, ref.at(src.x + c0, src.y + r0), 1);
                continue;
            }
            ++mixed;
            for (int ch = 0; ch < 3; ++ch) {
                double want = 0;
                for (int r = r0; r <= r1; ++r) {
                    for (int c = c0; c <= c1; ++c) {
                        want += share(ox, c, src.w, at.w) * share(oy, r, src.h, at.h) *
                                testsupport::channel(ref.at(src.x + c, src.y + r), ch);
                    }
                }
                if (std::abs(testsupport::channel(got, ch) - want) > 3) {
                    ++wrong;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": screen pixels unlike the headless picture at " << at.x << ","
                        << at.y << " " << at.w << "x" << at.h << " (" << mixed << " across edges)";
}

class WindowPicture : public windowtest::WindowRun {
protected:
    void SetUp() override {
        // The main menu as the headless build draws it, to compare the window with.
        testsupport::RunResult r = testsupport::runBlokfal(
            {"--headless", "--sdmc", dir / "ref-sd", "--romfs", testsupport::buildRomfs(),
             "--frames", "5", "--screenshot", "5:" + dir / "menu.png"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    Step grab(Screen& into, std::string const& name) {
        return then([this, &into, name] {
            into.pixels = server->grab(into.w, into.h);
            ASSERT_FALSE(into.pixels.empty());
            if (std::string const kept = testsupport::keptScreenshot(name); !kept.empty()) {
                testsupport::savePng(kept, into.pixels, into.w, into.h);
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

// The window opens filling the screen's height but for a title bar, the picture at a
// scale between whole ones; fullscreen fills all of the height; both sharp.
TEST_F(WindowPicture, F11AndAltEnterGoFullscreenFillingTheScreenAndBack) {
    start(1366, 768);
    ASSERT_FALSE(HasFatalFailure());
    Screen windowed, full, back;
    int wx = 0, wy = 0, bx = 0, by = 0;
    std::vector<Step> plan = {
        shows("mainmenu"), becomes(false, 600, 720), then([&] { origin(wx, wy); }),
        grab(windowed, "windowed"), key(SDL_SCANCODE_F11), becomes(true, 1366, 768),
        grab(full, "fullscreen"),
        // Alt+Enter on the main menu: back to the window, and not START (which would leave).
        key(SDL_SCANCODE_RETURN, KMOD_LALT), becomes(false, 600, 720), shows("mainmenu"),
        then([&] { origin(bx, by); }), grab(back, "back")};
    EXPECT_EQ(play(std::move(plan)), 0);
    ASSERT_EQ(next, steps.size());
    Picture menu(dir / "menu.png");
    ASSERT_TRUE(menu.ok());

    // At least 85 % of the screen's height, windowed and fullscreen.
    const Rect inWindow = shownAt(false, 600, 720, CANVAS);
    EXPECT_GE(inWindow.h * 100, 768 * 85);
    expectSharp(windowed, menu, CANVAS, offset(inWindow, wx, wy), "windowed");
    const Rect inFull = shownAt(false, 1366, 768, CANVAS);
    EXPECT_EQ(inFull.h, 768);
    ASSERT_EQ(full.w, 1366);
    expectSharp(full, menu, CANVAS, inFull, "fullscreen");
    // Black bars beside it.
    for (auto [x, y] :
         {std::pair{0, 0}, {inFull.x - 1, 400}, {inFull.x + inFull.w, 400}, {1365, 767}}) {
        EXPECT_EQ(full.at(x, y), 0xFF000000u) << x << "," << y;
    }
    expectSharp(back, menu, CANVAS, offset(inWindow, bx, by), "back in the window");
}

// With no window manager to make the window fullscreen, F11 makes it a borderless window
// of the screen's size that shows the picture filling it (never a black window), and back.
TEST_F(WindowPicture, F11WithoutAWindowManagerFillsTheScreenBorderless) {
    start(1366, 768, {}, false);
    ASSERT_FALSE(HasFatalFailure());
    Screen full;
    Uint32 flags = 0;
    std::vector<Step> plan = {shows("mainmenu"),
                              becomes(false, 600, 720),
                              key(SDL_SCANCODE_F11),
                              [&flags](long) {
                                  int w = 0, h = 0;
                                  SDL_GetWindowSize(window(), &w, &h);
                                  flags = SDL_GetWindowFlags(window());
                                  return w == 1366 && h == 768;
                              },
                              wait(5),
                              grab(full, "borderless"),
                              key(SDL_SCANCODE_F11),
                              becomes(false, 600, 720)};
    EXPECT_EQ(play(std::move(plan)), 0);
    ASSERT_EQ(next, steps.size());
    EXPECT_EQ(flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP),
              Uint32(SDL_WINDOW_BORDERLESS));
    Picture menu(dir / "menu.png");
    ASSERT_TRUE(menu.ok());
    expectSharp(full, menu, CANVAS, shownAt(false, 1366, 768, CANVAS), "borderless");
    // Left windowed: not remembered as fullscreen.
    EXPECT_EQ(testsupport::readFile(dir / "host.cfg"), "scale=1.5\nlayout=stacked\nfullscreen=0\n");
}

// F10 puts the playfield first, the top screen at least twice as large as at scale 1, in
// the window and fullscreen, and back; the layout is remembered.
TEST_F(WindowPicture, F10PutsThePlayfieldFirstAndBack) {
    start(1366, 768);
    ASSERT_FALSE(HasFatalFailure());
    Screen windowed, full, stacked;
    int wx = 0, wy = 0, sx = 0, sy = 0;
    std::vector<Step> plan = {shows("mainmenu"),
                              becomes(false, 600, 720),
                              key(SDL_SCANCODE_F10),
                              becomes(false, 1350, 570),
                              then([&] { origin(wx, wy); }),
                              grab(windowed, "playfield-window"),
                              key(SDL_SCANCODE_F11),
                              becomes(true, 1366, 768),
                              grab(full, "playfield-fullscreen"),
                              key(SDL_SCANCODE_F11),
                              becomes(false, 1350, 570),
                              key(SDL_SCANCODE_F10),
                              becomes(false, 600, 720),
                              then([&] { origin(sx, sy); }),
                              grab(stacked, "stacked-again"),
                              key(SDL_SCANCODE_F10)};
    EXPECT_EQ(play(std::move(plan)), 0);
    ASSERT_EQ(next, steps.size());
    Picture menu(dir / "menu.png");
    ASSERT_TRUE(menu.ok());

    for (auto [screen, w, h, x, y, what] : {std::tuple{&windowed, 1350, 570, wx, wy, "windowed"},
                                            std::tuple{&full, 1366, 768, 0, 0, "fullscreen"}}) {
        const Rect top = shownAt(true, w, h, TOP), bottom = shownAt(true, w, h, BOTTOM);
        EXPECT_GE(top.w, 2 * 400) << what;
        EXPECT_GE(top.h, 2 * 240) << what;
        EXPECT_LT(bottom.h, top.h) << what;
        EXPECT_GT(bottom.x, top.x + top.w) << what;
        expectSharp(*screen, menu, TOP, offset(top, x, y), what);
        expectSharp(*screen, menu, BOTTOM, offset(bottom, x, y), what);
        // The gap between them, and above the bottom screen, is black.
        EXPECT_EQ(screen->at(x + top.x + top.w + 1, y + bottom.y + 10), 0xFF000000u) << what;
        EXPECT_EQ(screen->at(x + bottom.x + 10, y + top.y + 10), 0xFF000000u) << what;
    }
    expectSharp(stacked, menu, CANVAS, offset(shownAt(false, 600, 720, CANVAS), sx, sy),
                "stacked again");
    EXPECT_EQ(testsupport::readFile(dir / "host.cfg"),
              "scale=1.5\nlayout=playfield\nfullscreen=0\n");
}

// A window as large as the screen allows stays so in the other layout; one at a scale the
// player chose keeps that scale.
struct Switch {
    char const* hostCfg;
    int firstW, firstH, otherW, otherH;
};

class LayoutSwitch : public WindowPicture, public ::testing::WithParamInterface<Switch> {};

TEST_P(LayoutSwitch, KeepsTheLargestWindowOrTheScaleChosen) {
    Switch const& c = GetParam();
    testsupport::writeFile(dir / "host.cfg", c.hostCfg);
    start(1366, 768);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(play({shows("mainmenu"), becomes(false, c.firstW, c.firstH), key(SDL_SCANCODE_F10),
                    becomes(false, c.otherW, c.otherH), key(SDL_SCANCODE_F10),
                    becomes(false, c.firstW, c.firstH)}),
              0);
    EXPECT_EQ(next, steps.size());
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutSwitch,
                         ::testing::Values(Switch{"layout=playfield\n", 1350, 570, 600, 720},
                                           Switch{"scale=1\n", 400, 480, 1136, 480}));

// A click on a bottom-screen button works in every layout, windowed and fullscreen, at
// whole scales and between them; a click on the top screen touches nothing.
struct Click {
    char const* name;
    char const* hostCfg;
    int scale; // --scale, 0 for none
    bool fullscreen;
    int screenW, screenH;
};

class WindowClick : public windowtest::WindowRun, public ::testing::WithParamInterface<Click> {
protected:
    // A left click at window coordinates, as the mouse sends it.
    Step click(std::function<std::pair<int, int>()> where) {
        return then([where] {
            auto const [x, y] = where();
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = x;
                e.button.y = y;
                e.button.windowID = SDL_GetWindowID(window());
                SDL_PushEvent(&e);
            }
        });
    }
};

void PrintTo(Click const& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(WindowClick, ReachesTheBottomScreen) {
    Click const& c = GetParam();
    testsupport::writeFile(dir / "host.cfg", c.hostCfg);
    host::Options options;
    options.scale = c.scale;
    start(c.screenW, c.screenH, options);
    ASSERT_FALSE(HasFatalFailure());
    bool const playfield = std::string(c.hostCfg).find("playfield") != std::string::npos;
    // Where a point of the canvas is in the window now.
    auto windowPoint = [playfield](int cx, int cy) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window(), &w, &h);
        const Rect r = shownAt(playfield, w, h, cy >= 240 ? BOTTOM : TOP);
        Rect const& src = cy >= 240 ? BOTTOM : TOP;
        return std::pair{r.x + (2 * (cx - src.x) + 1) * r.w / (2 * src.w),
                         r.y + (2 * (cy - src.y) + 1) * r.h / (2 * src.h)};
    };
    auto settled = std::make_shared<int>(0);
    std::vector<Step> plan = {shows("mainmenu"), wait(5)};
    if (c.fullscreen) {
        plan.push_back(then([] { // F11, as the keyboard sends it
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event k{};
                k.type = type;
                k.key.keysym.scancode = SDL_SCANCODE_F11;
                k.key.windowID = SDL_GetWindowID(window());
                SDL_PushEvent(&k);
            }
        }));
        plan.push_back([settled](long) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window(), &w, &h);
            return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                       SDL_WINDOW_FULLSCREEN_DESKTOP &&
                   w == 1366 && ++*settled > 5;
        });
    }
    // The Records button's middle on the top screen's place: nothing.
    plan.push_back(click([=] { return windowPoint(87, 210); }));
    plan.push_back(wait(10));
    plan.push_back(shows("mainmenu", 1));
    // The Records button, near the bottom screen's lower left corner.
    plan.push_back(click([=] { return windowPoint(40 + 47, 240 + 210); }));
    plan.push_back(shows("sprinttimes"));
    EXPECT_EQ(play(std::move(plan)), 0);
    EXPECT_EQ(next, steps.size());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowClick,
    ::testing::Values(
        Click{"stacked at scale 1", "", 1, false, 1366, 768},
        Click{"stacked filling the screen", "", 0, false, 1366, 768},
        Click{"stacked at scale 2", "", 2, false, 1280, 1024},
        Click{"stacked fullscreen", "", 0, true, 1366, 768},
        Click{"playfield first", "layout=playfield\n", 0, false, 1366, 768},
        Click{"playfield first at scale 1", "layout=playfield\n", 1, false, 1366, 768},
        Click{"playfield first fullscreen", "layout=playfield\n", 0, true, 1366, 768}),
    [](const ::testing::TestParamInfo<Click>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

TEST_F(WindowPicture, ThePointerIsDrawnOverThePictureAndNotIntoTheFrame) {
    host::Options scaleOne;
    scaleOne.scale = 1;
    start(1366, 768, scaleOne);
    ASSERT_FALSE(HasFatalFailure());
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
