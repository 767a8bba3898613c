// The screen flow through the real binary: menus, starting games, pause, game over, the
// records table and leaving the program, by taps on the buttons and by keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/menus_script.h"
#include "support/support.h"

using namespace menutest;
using testsupport::TempDir;

namespace {

// Common starts. Each returns the first scan that is free after the screen is shown.
// Main menu → mode select (shown at frame 4).
long toModeSelect(Script& s) {
    s.tap(3, at::PLAY);
    return 6;
}
// → sprint select (shown at frame 7).
long toSprintSelect(Script& s) {
    s.tap(toModeSelect(s), at::SPRINT);
    return 9;
}
// → the endless game (running from frame 7).
long toEndless(Script& s) {
    s.tap(toModeSelect(s), at::ENDLESS);
    return 9;
}
// → the endless game, paused at frame 9.
long toPaused(Script& s) {
    s.press(toEndless(s), "START");
    return 12;
}
// Hard drops (D-pad up), one every other frame, from scan `from`; the next free scan.
long hardDrops(Script& s, long from, int count) {
    for (int i = 0; i < count; ++i) {
        s.press(from + 2 * i, "DUP");
    }
    return from + 2 * count + 1;
}
// → the endless game lost: stacking pieces in the middle tops out well within 60 drops.
// Game over shows at GAME_OVER at the latest, the scan returned.
constexpr long GAME_OVER = 132;
long toGameOver(Script& s) {
    return hardDrops(s, toEndless(s), 60) + 2;
}

struct FlowCase {
    char const* name;
    std::function<void(Script&)> script;
    long frames;
    // Frames and the screen each must show.
    std::vector<std::pair<long, char const*>> expected;
};

void PrintTo(FlowCase const& c, std::ostream* out) {
    *out << c.name;
}

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, ShowsTheScreensInOrder) {
    FlowCase const& c = GetParam();
    TempDir sd;
    Script script;
    c.script(script);
    std::vector<long> frames;
    for (auto const& [frame, name] : c.expected) {
        frames.push_back(frame);
    }
    Outcome r = run(sd.path(), script, c.frames, frames);
    ASSERT_EQ(r.status, 0) << r.err;
    for (auto const& [frame, name] : c.expected) {
        ASSERT_TRUE(r.logged(frame)) << "frame " << frame;
        EXPECT_EQ(screen(r.log(frame)), name) << "frame " << frame;
    }
}

// Scans 3 (touch) and 4 (lift) tap the main menu's play button, and so on.
std::vector<FlowCase> const FLOWS = {
    {"MenuStartsTheProgram", [](Script&) {}, 2, {{1, "mainmenu"}, {2, "mainmenu"}}},
    {"BOnTheMainMenuDoesNothing",
     [](Script& s) { s.press(3, "B"); },
     6,
     {{3, "mainmenu"}, {5, "mainmenu"}}},
    {"PlayOpensTheModeSelect",
     [](Script& s) { toModeSelect(s); },
     5,
     {{3, "mainmenu"}, {4, "modeselect"}}},
    {"BOnTheModeSelectReturnsToTheMenu",
     [](Script& s) { s.press(toModeSelect(s), "B"); },
     8,
     {{5, "modeselect"}, {6, "mainmenu"}, {8, "mainmenu"}}},
    {"BackOnTheModeSelectReturnsToTheMenu",
     [](Script& s) { s.tap(toModeSelect(s), at::BACK); },
     8,
     {{6, "modeselect"}, {7, "mainmenu"}}},
    {"SprintOpensTheSprintSelect",
     [](Script& s) { toSprintSelect(s); },
     8,
     {{6, "modeselect"}, {7, "sprintselect"}}},
    {"BOnTheSprintSelectReturnsToTheModeSelect",
     [](Script& s) { s.press(toSprintSelect(s), "B"); },
     11,
     {{8, "sprintselect"}, {9, "modeselect"}, {11, "modeselect"}}},
    {"BackOnTheSprintSelectReturnsToTheModeSelect",
     [](Script& s) { s.tap(toSprintSelect(s), at::BACK); },
     11,
     {{9, "sprintselect"}, {10, "modeselect"}}},
    {"EndlessStartsAGame", [](Script& s) { toEndless(s); }, 8, {{6, "modeselect"}, {7, "game"}}},
    {"RecordsFromTheMenuAndBAgain",
     [](Script& s) { s.tap(3, at::RECORDS).press(6, "B"); },
     8,
     {{4, "sprinttimes"}, {5, "sprinttimes"}, {6, "mainmenu"}}},
    {"RecordsFromTheMenuAndBack",
     [](Script& s) { s.tap(3, at::RECORDS).tap(6, at::BACK); },
     8,
     {{6, "sprinttimes"}, {7, "mainmenu"}}},
    {"StartPausesTheGame",
     [](Script& s) { toPaused(s); },
     11,
     {{8, "game"}, {9, "paused"}, {11, "paused"}}},
    {"AOnThePauseScreenDoesNotResume",
     [](Script& s) { s.press(toPaused(s), "A"); },
     15,
     {{12, "paused"}, {14, "paused"}}},
    {"ATouchOnThePauseScreenOutsideTheButtonsDoesNotResume",
     [](Script& s) {
         s.tap(toPaused(s), Point{20, 120});
     },
     15,
     {{12, "paused"}, {14, "paused"}}},
    {"TheResumeButtonResumes",
     [](Script& s) { s.tap(toPaused(s), at::RESUME); },
     15,
     {{12, "paused"}, {13, "game"}, {15, "game"}}},
    {"TheMenuButtonOnThePauseScreenEndsTheGame",
     [](Script& s) { s.tap(toPaused(s), at::PAUSE_MENU); },
     15,
     {{12, "paused"}, {13, "mainmenu"}}},
    {"TheGameIsLost", [](Script& s) { toGameOver(s); }, GAME_OVER, {{GAME_OVER, "results"}}},
    {"MenuAfterTheGameIsLost",
     [](Script& s) { s.tap(toGameOver(s), at::RESULTS_MENU); },
     GAME_OVER + 5,
     {{GAME_OVER, "results"}, {GAME_OVER + 1, "mainmenu"}, {GAME_OVER + 5, "mainmenu"}}},
    {"BAfterTheGameIsLost",
     [](Script& s) { s.press(toGameOver(s), "B"); },
     GAME_OVER + 5,
     {{GAME_OVER - 1, "results"}, {GAME_OVER, "mainmenu"}, {GAME_OVER + 5, "mainmenu"}}},
    {"AfterTheMenuAnotherGame",
     [](Script& s) {
         long next = toGameOver(s);
         s.tap(next, at::RESULTS_MENU).tap(next + 3, at::PLAY).tap(next + 6, at::ENDLESS);
     },
     GAME_OVER + 10,
     {{GAME_OVER + 4, "modeselect"}, {GAME_OVER + 7, "game"}}},
};

INSTANTIATE_TEST_SUITE_P(Menus, Flow, ::testing::ValuesIn(FLOWS),
                         [](auto const& info) { return std::string(info.param.name); });

// Every key from B to ZR resumes on its own; A does not (see the cases above).
class Resume : public ::testing::TestWithParam<char const*> {};

TEST_P(Resume, TheKeyResumes) {
    TempDir sd;
    Script script;
    script.press(toPaused(script), GetParam());
    Outcome r = run(sd.path(), script, 15, {11, 12, 14});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen(r.log(11)), "paused");
    EXPECT_EQ(screen(r.log(12)), "game");
    EXPECT_EQ(screen(r.log(14)), "game");
}

INSTANTIATE_TEST_SUITE_P(Menus, Resume,
                         ::testing::Values("B", "SELECT", "START", "DUP", "DDOWN", "DLEFT",
                                           "DRIGHT", "L", "R", "X", "Y", "ZL", "ZR"));

// Restart gives a fresh board: only the falling piece and its ghost, 4 + 4 cells.
TEST(Restart, FromThePauseScreen) {
    TempDir sd;
    Script script;
    long next = hardDrops(script, toEndless(script), 6);
    script.press(next, "START").tap(next + 3, at::PAUSE_RESTART);
    Outcome r = run(sd.path(), script, next + 8, {next + 3, next + 4, next + 6});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen(r.log(next + 3)), "paused");
    EXPECT_GT(boardBlocks(r.log(next + 3)), 8);
    EXPECT_EQ(screen(r.log(next + 4)), "game");
    EXPECT_EQ(boardBlocks(r.log(next + 4)), 8);
    EXPECT_EQ(screen(r.log(next + 6)), "game");
}

TEST(Restart, AfterTheGameIsLost) {
    TempDir sd;
    Script script;
    long next = toGameOver(script);
    script.tap(next, at::RESULTS_RESTART);
    Outcome r = run(sd.path(), script, next + 5, {next, next + 1, next + 3});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen(r.log(next)), "results");
    EXPECT_EQ(screen(r.log(next + 1)), "game");
    EXPECT_EQ(boardBlocks(r.log(next + 1)), 8);
    // The bottom screen was cleared to black before the game drew on it.
    std::vector<std::string> const& log = r.log(next + 1);
    auto bottomClear = std::find(log.begin(), log.end(), "clear bottom 0xFF000000");
    EXPECT_NE(bottomClear, log.end());
    EXPECT_EQ(screen(r.log(next + 3)), "game");
}

// The program ends after the frame in which it was asked to, which is still drawn.
TEST(Exit, ByStartAndByTheButton) {
    struct Case {
        char const* name;
        std::function<void(Script&)> script;
        long lastFrame;
    } const cases[] = {
        {"START", [](Script& s) { s.press(3, "START"); }, 3},
        // The button's press is seen one frame after the lift (scan 4).
        {"the exit button", [](Script& s) { s.tap(3, at::EXIT); }, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        Script script;
        c.script(script);
        Outcome r = run(sd.path(), script, 30, {c.lastFrame, c.lastFrame + 1});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(r.logged(c.lastFrame));
        EXPECT_EQ(screen(r.log(c.lastFrame)), "mainmenu");
        EXPECT_FALSE(r.logged(c.lastFrame + 1));
    }
}

// The sprint's goal shows in its progress text once the one-second wait is over.
TEST(SprintStart, TheChosenLineCount) {
    struct Case {
        char const* name;
        std::function<void(Script&)> script;
        char const* progress; // null: still on the sprint select
    } const cases[] = {
        {"20 lines", [](Script& s) { s.tap(toSprintSelect(s), at::TWENTY); }, "Lines: 0/20\n"},
        {"40 lines", [](Script& s) { s.tap(toSprintSelect(s), at::FORTY); }, "Lines: 0/40\n"},
        {"custom 0040", [](Script& s) { s.kbd("0040").tap(toSprintSelect(s), at::CUSTOM); },
         "Lines: 0/40\n"},
        {"custom 9999", [](Script& s) { s.kbd("9999").tap(toSprintSelect(s), at::CUSTOM); },
         "Lines: 0/9999\n"},
        {"custom 0 is refused", [](Script& s) { s.kbd("0").tap(toSprintSelect(s), at::CUSTOM); },
         nullptr},
        {"custom 0 then 40",
         [](Script& s) { s.kbd("0").tap(toSprintSelect(s), at::CUSTOM).tap(12, at::FORTY); },
         "Lines: 0/40\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        Script script;
        c.script(script);
        Outcome r = run(sd.path(), script, 100, {11, 100});
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.progress == nullptr) {
            EXPECT_EQ(screen(r.log(11)), "sprintselect");
            EXPECT_EQ(screen(r.log(100)), "sprintselect");
            continue;
        }
        EXPECT_EQ(screen(r.log(100)), "sprint");
        std::vector<std::string> bottom = strings(r.log(100), "bottom");
        ASSERT_EQ(bottom.size(), 1u);
        EXPECT_TRUE(startsWith(bottom[0], c.progress)) << bottom[0];
    }
}

} // namespace
