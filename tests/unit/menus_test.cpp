// The menus in-process: the main menu's top screen and exit, the stack after a game is
// started, the custom line count, and the sprint result storing its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commit.h"
#include "game.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "states/mainmenu.h"
#include "states/paused.h"
#include "states/playing.h"
#include "states/sprint.h"
#include "states/sprintresults.h"
#include "states/sprintselect.h"
#include "support/drawlog.h"
#include "support/support.h"

using testsupport::DeviceTest;
using testsupport::images;
using testsupport::shows;
using testsupport::stepFrame;
using testsupport::texts;

namespace {

struct Point {
    unsigned short x, y;
};

// Language keys of the buttons' captions.
char const* const PLAY = "mainmenu.play";
char const* const SETTINGS = "mainmenu.settings";
char const* const EXIT = "exit";
char const* const LANGUAGES = "mainmenu.languages";
char const* const ENDLESS = "modeselect.normal";
char const* const SPRINT = "modeselect.sprint";
char const* const FORTY = "sprintselect.forty";
char const* const CUSTOM = "sprintselect.custom";

// Where the button captioned by `key` is in the last frame drawn.
Point button(char const* key, std::vector<std::string> const& log = host::lastFrameLog()) {
    testsupport::Touch at =
        testsupport::centre(testsupport::buttonBox(log, testsupport::caption(key)));
    return {static_cast<unsigned short>(at.x), static_cast<unsigned short>(at.y)};
}

// Touch, then lift: the press lands in the second frame, whose log is returned.
std::vector<std::string> tap(Point p) {
    stepFrame(0, 1.0 / 60, true, p.x, p.y);
    return stepFrame();
}
// The same on the button captioned by `key`.
std::vector<std::string> tap(char const* key) {
    return tap(button(key));
}

class MenusTest : public DeviceTest {
protected:
    Game& menu() {
        Game& game = Game::get();
        game.setState(std::make_unique<MainMenu>(), false, false);
        stepFrame();
        return game;
    }
};

TEST_F(MenusTest, MainMenuTopShowsTheLogoAndTheVersion) {
    menu();
    std::vector<std::string> log = stepFrame();
    auto logo = images(log, "top");
    ASSERT_EQ(logo.size(), 1u);
    EXPECT_EQ(logo[0].sheet, "romfs:/gfx/images.t3x");
    EXPECT_EQ(logo[0].index, 0u);
    EXPECT_EQ(logo[0].x, 128.0f);
    EXPECT_EQ(logo[0].y, 48.0f);
    EXPECT_EQ(logo[0].w, 144.0f); // the 48 px logo at three times its size
    EXPECT_EQ(logo[0].h, 144.0f);
    EXPECT_EQ(logo[0].depth, 0.0f);
    EXPECT_EQ(logo[0].tint, "-");

    auto top = texts(log, "top");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].text, std::string("v1.6.9-") + BLOKFAL_COMMIT);
    EXPECT_EQ(std::string(BLOKFAL_COMMIT).size(), 7u);
    EXPECT_EQ(top[0].x, 3.0f);
    EXPECT_EQ(top[0].sx, 0.5f);
    // Its bottom edge 4 px above the screen's: a line is 30 px at scale 1.
    EXPECT_EQ(top[0].y + 30.0f * 0.5f, 236.0f);
    EXPECT_EQ(top[0].depth, 1.0f);
}

TEST_F(MenusTest, MainMenuExits) {
    struct Case {
        char const* name;
        unsigned keys;
        bool tapExit;
    } const cases[] = {
        {"START", KEY_START, false},
        {"the exit button, a frame after its release", 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Game& game = menu();
        game.exit = false;
        if (c.tapExit) {
            tap(EXIT);
            // The press is seen on the next frame, from the flag the GUI left.
            EXPECT_FALSE(game.exit);
        }
        stepFrame(c.keys);
        EXPECT_TRUE(game.exit);
        EXPECT_EQ(game.stateCount(), 1u);
    }
    Game::get().exit = false;
}

TEST_F(MenusTest, MainMenuIgnoresB) {
    Game& game = menu();
    std::vector<std::string> before = stepFrame();
    stepFrame(KEY_B);
    stepFrame();
    EXPECT_EQ(game.stateCount(), 1u);
    EXPECT_FALSE(game.exit);
    EXPECT_EQ(stepFrame(), before);
}

TEST_F(MenusTest, SettingsAndLanguageOpenTheirScreensAboveTheMenu) {
    struct Case {
        char const* button;
        char const* title;
    };
    for (Case c : {Case{SETTINGS, "Gameplay"}, Case{LANGUAGES, "Choose a Language"}}) {
        Game& game = menu();
        std::vector<std::string> log = tap(c.button);
        EXPECT_EQ(game.stateCount(), 2u) << c.title;
        EXPECT_TRUE(shows(log, "top", c.title));
    }
}

TEST_F(MenusTest, StartingAGameLeavesItAlone) {
    struct Case {
        char const* name;
        std::vector<char const*> taps;
        char const* answer; // custom line count, or null
        unsigned goal;      // 0: the endless game
    } const cases[] = {
        {"endless", {PLAY, ENDLESS}, nullptr, 0},
        {"20 lines", {PLAY, SPRINT, "sprintselect.twenty"}, nullptr, 20},
        {"40 lines", {PLAY, SPRINT, FORTY}, nullptr, 40},
        {"custom 0040", {PLAY, SPRINT, CUSTOM}, "0040", 40},
        {"custom 9999", {PLAY, SPRINT, CUSTOM}, "9999", 9999},
        {"custom 1", {PLAY, SPRINT, CUSTOM}, "1", 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Game& game = menu();
        if (c.answer) {
            host::pushKeyboardAnswer(c.answer);
        }
        for (char const* key : c.taps) {
            tap(key);
        }
        ASSERT_EQ(game.stateCount(), 1u);
        if (c.goal != 0) {
            EXPECT_EQ(static_cast<Sprint*>(game.activeState())->getGoal(), c.goal);
        } else {
            // The endless game draws nothing on the bottom screen.
            EXPECT_TRUE(texts(stepFrame(), "bottom").empty());
        }
    }
}

TEST_F(MenusTest, RefusedLineCountsStartNothing) {
    struct Case {
        char const* name;
        char const* answer;
        bool cancel;
    } const cases[] = {
        {"0", "0", false},
        {"0000", "0000", false},
        {"letters", "abc", false},
        {"partial", "4a", false},
        {"cancelled", "", true},
        {"a sign", "-1", false},
        {"a leading blank", " 12", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Game& game = menu();
        tap(PLAY);
        tap(SPRINT);
        ASSERT_EQ(game.stateCount(), 3u);
        host::pushKeyboardAnswer(c.answer, c.cancel);
        std::vector<std::string> log = tap(CUSTOM);
        EXPECT_EQ(game.stateCount(), 3u);
        EXPECT_TRUE(shows(log, "top", "Sprint Length"));
        // The screen can be used again.
        tap(FORTY);
        ASSERT_EQ(game.stateCount(), 1u);
        EXPECT_EQ(static_cast<Sprint*>(game.activeState())->getGoal(), 40u);
    }
}

// The pause screen resumes on the mask of the keys newly pressed together, read as one
// number from B up to ZR, not on any one key of that range.
class PausedTest : public DeviceTest {};

TEST_F(PausedTest, ResumesOnTheCombinedMask) {
    struct Case {
        char const* name;
        unsigned keys;
        bool touched; // outside the buttons
        bool resumes;
    } const cases[] = {
        {"B, the lowest", KEY_B, false, true},
        {"ZR, the highest", KEY_ZR, false, true},
        {"A alone", KEY_A, false, false},
        {"A with B", KEY_A | KEY_B, false, true},
        {"L with R", KEY_L | KEY_R, false, true},
        {"ZL with ZR, past ZR", KEY_ZL | KEY_ZR, false, false},
        {"B with the circle pad", KEY_B | KEY_CPAD_UP, false, false},
        {"START with the C-stick", KEY_START | KEY_CSTICK_LEFT, false, false},
        {"B with a touch", KEY_B, true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Game& game = Game::get();
        auto playing = std::make_unique<Playing>();
        Playing* below = playing.get();
        game.setState(std::move(playing), false, false);
        game.pushState(std::make_unique<Paused>(below), false, false);
        stepFrame();
        stepFrame(c.keys, 1.0 / 60, c.touched, 20, 120);
        EXPECT_EQ(game.stateCount(), c.resumes ? 1u : 2u);
        EXPECT_EQ(game.activeState() == below, c.resumes);
    }
}

class SprintResultsTest : public DeviceTest {
protected:
    // A 40-line sprint with its result screen above it.
    void finish(SavedGame record) {
        Game& game = Game::get();
        auto state = std::make_unique<Sprint>(40);
        sprint = state.get();
        game.setState(std::move(state), false, false);
        game.pushState(std::make_unique<SprintResults>(sprint, std::move(record)), false, false);
    }
    Sprint* sprint = nullptr;
};

TEST_F(SprintResultsTest, StoresTheRecordWhenBuilt) {
    SavedGame record;
    record.time = 25.5;
    record.pps = 2.0;
    record.date = 1797845405;
    record.lines = 40;
    finish(record);

    Records const& stored = Game::get().getGames().all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].time, 25.5);
    EXPECT_EQ(stored[0].lines, 40u);
    Game::get().getGames().waitForSave();
    std::string file = testsupport::readFile(dataFile("games.mp"));
    // One map of four: "time" 25.5, "date" as uint 32, "pps" 2.0, "lines" 40.
    std::string expected = "\x91\x84";
    expected += "\xa4time";
    expected += std::string("\xcb\x40\x39\x80\x00\x00\x00\x00\x00", 9);
    expected += "\xa4"
                "date\xce\x6b\x28\xf1\x9d";
    expected += "\xa3pps";
    expected += std::string("\xcb\x40\x00\x00\x00\x00\x00\x00\x00", 9);
    expected += "\xa5lines\x28";
    EXPECT_EQ(file, expected);

    std::vector<std::string> log = stepFrame();
    EXPECT_TRUE(shows(log, "top", "Time: 25.500s"));
}

TEST_F(SprintResultsTest, TheTimesTableHoldsTheRunAndReturnsToTheResult) {
    SavedGame record;
    record.time = 61.5;
    record.lines = 40;
    finish(record);
    Game& game = Game::get();
    std::vector<std::string> result = stepFrame();

    std::vector<std::string> table = tap(button("results.sprint.times", result));
    ASSERT_EQ(game.stateCount(), 3u);
    EXPECT_TRUE(shows(table, "top", "61.500s"));
    EXPECT_TRUE(shows(table, "top", "1/1"));

    stepFrame(KEY_B);
    EXPECT_EQ(game.stateCount(), 2u);
    // Still held, B does not also leave the result screen.
    EXPECT_EQ(stepFrame(KEY_B), result);
    EXPECT_EQ(game.stateCount(), 2u);
}

TEST_F(SprintResultsTest, RestartAndTheWaysToTheMenu) {
    struct Case {
        char const* name;
        char const* tapped; // the button's key, or null
        unsigned keys;
        size_t states;
        bool restarted;
    } const cases[] = {
        {"restart", "results.restart", 0, 1, true},
        {"menu", "menu", 0, 1, false},
        {"B", nullptr, KEY_B, 1, false},
        {"restart and B together restart", "results.restart", KEY_B, 1, true},
        {"A does nothing", nullptr, KEY_A, 2, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        finish(SavedGame{});
        Game& game = Game::get();
        std::vector<std::string> shown = stepFrame();
        sprint->getBoard().linesCleared = 7;
        std::vector<std::string> log;
        if (c.tapped) {
            Point at = button(c.tapped, shown);
            stepFrame(0, 1.0 / 60, true, at.x, at.y);
        }
        log = stepFrame(c.keys);
        EXPECT_EQ(game.stateCount(), c.states);
        if (c.restarted) {
            ASSERT_EQ(game.activeState(), sprint);
            EXPECT_EQ(sprint->getBoard().linesCleared, 0u);
            // The bottom screen is cleared to black as the result screen goes.
            EXPECT_NE(std::find(log.begin(), log.end(), "clear bottom 0xFF000000"), log.end());
        } else if (c.states == 1) {
            EXPECT_TRUE(shows(log, "bottom", "Play"));
        }
    }
}

} // namespace
