// Screenshots of every menu and overlay screen, checked at a few pixels each: backgrounds,
// button fills, the veil over the frozen game, the records table's panel and selection.
// Set BLOKFAL_SCREENSHOT_DIR to keep the PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "e2e/gameplay_plan.h"
#include "e2e/menus_script.h"
#include "support/picture.h"
#include "support/support.h"

using namespace menutest;
using testsupport::blend;
using testsupport::nearColour;
using testsupport::Picture;
using testsupport::TempDir;

namespace {

// The night theme.
constexpr uint32_t BACKGROUND = 0xFF1F1514;
constexpr uint32_t BUTTON = 0xFF302221;
constexpr uint32_t PANEL = 0xFF372523;
constexpr uint32_t INPUT_FIELD = 0xFF2F201E;
constexpr uint32_t VEIL = 0xBE000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;
// Anything but the background: the logo's pixels are the asset's own.
constexpr uint32_t NOT_BACKGROUND = 0;

// A pixel on the top (0..399, 0..239) or bottom (0..319, 0..239) screen and its colour.
struct Pixel {
    bool bottom;
    int x, y;
    uint32_t colour;
};

struct Shot {
    char const* name;
    std::function<long(Script&)> script; // the frame to take
    std::vector<Pixel> pixels;
};

uint32_t veiled(uint32_t under) {
    return blend(VEIL, under);
}

// The finished sprint's rules up to its last drop; the first frame of its result screen
// (or less than one without a kept plan).
long finishedSprint(Script& s) {
    int result = 0;
    s.raw(gameplay::finishedSprintScript(result));
    return result == 0 ? -100 : long(result);
}

std::vector<Shot> const SHOTS = {
    {"mainmenu",
     [](Script&) { return 2L; },
     {{false, 5, 5, BACKGROUND},
      {false, 200, 120, NOT_BACKGROUND},
      {true, 5, 5, BACKGROUND},
      {true, 113, 13, BUTTON},    // play
      {true, 113, 103, BUTTON},   // settings
      {true, 13, 193, BUTTON},    // records
      {true, 233, 193, BUTTON},   // languages
      {true, 113, 193, BUTTON}}}, // exit
    {"modeselect",
     [](Script& s) {
         s.tap(3, at::PLAY);
         return 5L;
     },
     {{false, 5, 5, BACKGROUND},
      {true, 33, 98, BUTTON},
      {true, 193, 98, BUTTON},
      {true, 113, 193, BUTTON},
      {true, 160, 60, BACKGROUND}}},
    {"sprintselect",
     [](Script& s) {
         s.tap(3, at::PLAY).tap(6, at::SPRINT);
         return 8L;
     },
     {{false, 5, 5, BACKGROUND},
      {true, 33, 43, BUTTON},
      {true, 193, 43, BUTTON},
      {true, 113, 113, BUTTON},
      {true, 113, 193, BUTTON}}},
    {"gameplay",
     [](Script& s) {
         s.tap(3, at::SETTINGS);
         return 5L;
     },
     {{false, 5, 5, BACKGROUND},
      {false, 5, 230, PANEL},   // the tip strip
      {false, 302, 192, PANEL}, // the hint panel
      {true, 12, 165, PANEL},   // the backdrop
      {true, 16, 36, INPUT_FIELD},
      {true, 16, 136, INPUT_FIELD},
      {true, 188, 38, BUTTON}, // key bindings
      {true, 13, 193, BUTTON},
      {true, 233, 193, BUTTON},
      {true, 5, 5, BACKGROUND}}},
    {"visual",
     [](Script& s) {
         s.tap(3, at::SETTINGS).press(6, "R");
         return 7L;
     },
     {{false, 5, 230, PANEL},
      {false, 2, 192, PANEL},
      {false, 302, 192, BACKGROUND},
      {true, 20, 20, PANEL},
      {true, 105, 78, BUTTON}, // the texture switch
      {true, 13, 193, BUTTON}}},
    {"keybinds",
     [](Script& s) {
         s.tap(3, at::SETTINGS).tap(6, at::CONTROLS);
         return 9L;
     },
     {{false, 5, 5, BACKGROUND},
      {false, 5, 230, PANEL},
      {true, 12, 17, BUTTON},   // the first binding
      {true, 102, 111, BUTTON}, // the last, second column
      {true, 105, 193, BUTTON}, // reset
      {true, 300, 20, BACKGROUND}}},
    {"languageselect",
     [](Script& s) {
         s.tap(3, at::LANGUAGES);
         return 5L;
     },
     {{false, 5, 5, BACKGROUND},
      {true, 31, 12, BUTTON},
      {true, 20, 18, NOT_BACKGROUND}, // a flag
      {true, 192, 47, BUTTON},        // the last column
      {true, 13, 193, BUTTON},
      {true, 233, 193, BUTTON},
      {true, 300, 100, BACKGROUND}}},
    {"paused",
     [](Script& s) {
         s.tap(3, at::PLAY).tap(6, at::ENDLESS).press(9, "DUP").press(11, "START");
         return 13L;
     },
     {{false, 5, 5, veiled(BACKGROUND)},
      {true, 113, 9, BUTTON},
      {true, 63, 66, BUTTON},
      {true, 113, 193, BUTTON},
      {true, 5, 5, BACKGROUND}}},
    {"results",
     [](Script& s) {
         s.tap(3, at::PLAY).tap(6, at::ENDLESS);
         for (long scan = 9; scan < 80; scan += 2) {
             s.press(scan, "DUP");
         }
         return 82L;
     },
     {{false, 5, 5, veiled(BACKGROUND)}, {true, 88, 73, BUTTON}, {true, 113, 188, BUTTON}}},
    {"sprintresults",
     [](Script& s) { return finishedSprint(s) + 1; },
     {{false, 5, 5, veiled(BACKGROUND)},
      {true, 123, 18, BUTTON},
      {true, 88, 93, BUTTON},
      {true, 113, 188, BUTTON}}},
    {"sprinttimes-empty",
     [](Script& s) {
         s.tap(3, at::RECORDS);
         return 5L;
     },
     {{false, 5, 5, BACKGROUND}, {false, 30, 100, BACKGROUND}, {true, 113, 193, BUTTON}}},
    {"sprinttimes",
     [](Script& s) {
         long const result = finishedSprint(s);
         s.tap(result + 2, at::SPRINT_TIMES);
         return result + 4;
     },
     {{false, 5, 5, BACKGROUND},
      {false, 30, 100, PANEL}, // row 0, left of its time
      {false, 100, 79, WHITE}, // the selection frame's top edge
      {false, 24, 100, WHITE}, // and its left edge
      {false, 30, 140, PANEL}, // rows 1 and 2 are empty
      {true, 113, 193, BUTTON}}},
};

class MenuScreenshots : public ::testing::TestWithParam<Shot> {};

// Each screen, at a few of its pixels.
TEST_P(MenuScreenshots, ShowsItsColours) {
    Shot const& shot = GetParam();
    TempDir out;
    TempDir sd;
    Script script;
    long frame = shot.script(script);
    ASSERT_GT(frame, 0) << "no finished sprint";
    std::string png = testsupport::keptScreenshot(shot.name);
    png = png.empty() ? out / (shot.name + std::string(".png")) : png;
    Outcome r = run(sd.path(), script, frame + 1, {frame}, {{frame, png}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen(r.log(frame)),
              startsWith(shot.name, "sprinttimes") ? "sprinttimes" : shot.name);
    Picture picture(png);
    ASSERT_TRUE(picture.ok()) << png;
    ASSERT_EQ(picture.width(), 400);
    ASSERT_EQ(picture.height(), 480);
    for (Pixel const& p : shot.pixels) {
        // The bottom screen sits centred under the top one.
        uint32_t actual = p.bottom ? picture.at(40 + p.x, 240 + p.y) : picture.at(p.x, p.y);
        if (p.colour == NOT_BACKGROUND) {
            EXPECT_FALSE(nearColour(actual, BACKGROUND)) << p.x << "," << p.y;
        } else {
            EXPECT_TRUE(nearColour(actual, p.colour))
                << (p.bottom ? "bottom " : "top ") << p.x << "," << p.y;
        }
    }
}

// A test name of a screen's: letters, digits and underscores.
std::string shotName(::testing::TestParamInfo<Shot> const& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScreenshots, ::testing::ValuesIn(SHOTS), shotName);

} // namespace
