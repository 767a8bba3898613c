// Whole games through the real binary, headless: reproducible runs, a normal game played to
// its game over, a 20-line sprint played to its record, and a screenshot of a game.
//
// The sprint is planned from the draw logs: a run shows the falling piece (its ghost's
// looks), the five previews and the board; the test places those six pieces in its own
// small model of the board, appends their key presses to the script and runs again, which
// also checks that the board drawn is the board the model expects. Reading the pieces off
// the screen keeps the test independent of how the generator works inside.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay_plan.h"
#include "support/bytes.h"
#include "support/support.h"

using testsupport::readFile;
using testsupport::TempDir;

namespace {

using namespace gameplay;

// ---- the tests ----

// Hard drops only, straight down, until a new piece cannot appear.
Script topOutScript() {
    Script script;
    startNormalGame(script);
    script.idle(5);
    for (int i = 0; i < 30; ++i) {
        script.press("DUP");
    }
    return script;
}

TEST(GameplayE2E, NormalGameToppedOutByHardDropsEndsInGameOver) {
    TempDir dir;
    Script const script = topOutScript();
    int const end = script.next() + 10;
    Played run = play(dir, script, {8, end}, end);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    // The game is running: a piece with its ghost and five previews.
    Screen const first = read(run.logs[8]);
    EXPECT_NE(first.current, '?');
    EXPECT_EQ(first.previews.size(), 5u);
    EXPECT_FALSE(hasVeil(run.logs[8]));
    // At the end: the frozen game behind the game-over veil, stacked up to row 1, where
    // every kind has blocks when it appears.
    EXPECT_TRUE(hasVeil(run.logs[end]));
    Screen const last = read(run.logs[end]);
    int spawnRowCells = 0;
    for (char cell : last.board[1]) {
        spawnRowCells += cell != 0;
    }
    EXPECT_GE(spawnRowCells, 2);
}

TEST(GameplayE2E, SameScriptGivesTheSameDrawLogs) {
    Script const script = topOutScript();
    int const end = script.next() + 10;
    std::vector<int> const frames = {1, 8, 20, 41, 60, end};
    TempDir a;
    TempDir b;
    Played first = play(a, script, frames, end);
    Played second = play(b, script, frames, end);
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    ASSERT_EQ(second.result.status, 0) << second.result.err;
    for (int f : frames) {
        std::string const name = "log" + std::to_string(f) + ".txt";
        std::string const one = readFile(a / name);
        EXPECT_FALSE(one.empty()) << f;
        EXPECT_EQ(one, readFile(b / name)) << "frame " << f;
    }
}

// The kept plans are what the planner plays today: planned anew, they match to the byte.
TEST(SprintPlans, TheKeptPlansAreWhatThePlannerPlays) {
    for (int goal : {20, 40}) {
        SCOPED_TRACE(std::to_string(goal) + " lines");
        TempDir dir;
        SprintPlan plan;
        ASSERT_NO_FATAL_FAILURE(planSprint(dir, plan, goal));
        std::string const planned = planFile(plan);
        if (planned != readFile(planPath(goal))) {
            std::string const fresh =
                std::string(BLOKFAL_BUILD_DIR) + "/sprint" + std::to_string(goal) + ".txt";
            testsupport::writeFile(fresh, planned);
            ADD_FAILURE() << planPath(goal) << " is not what the planner plays now; if the "
                          << "game's rules changed on purpose, copy " << fresh << " over it";
        }
    }
}

TEST(GameplayE2E, TwentyLineSprintStoresItsRecord) {
    TempDir dir;
    SprintPlan const& plan = keptSprint(20);
    ASSERT_GE(plan.lines, 20);
    Script script = plan.script;
    int const built = plan.built;
    int const lastDrop = plan.lastDrop;
    int const pieces = plan.pieces;

    // The frame after the last hard drop finishes the sprint.
    std::vector<int> frames;
    for (int f = built + 55; f <= built + 70; ++f) {
        frames.push_back(f);
    }
    frames.push_back(lastDrop);
    frames.push_back(lastDrop + 1);
    script.idle(10);
    Played run = play(dir, script, frames, script.next());
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_FALSE(hasVeil(run.logs[lastDrop]));
    EXPECT_TRUE(hasVeil(run.logs[lastDrop + 1]));

    // The first running frame is the first to show the progress text.
    int firstRunning = 0;
    for (int f = built + 55; f <= built + 70 && !firstRunning; ++f) {
        for (std::string const& line : run.logs[f]) {
            if (line.rfind("text bottom 10 10 ", 0) == 0 &&
                line.substr(line.size() - 3) != " \"\"") {
                firstRunning = f;
            }
        }
    }
    ASSERT_GT(firstRunning, built + 55);
    int const runningFrames = lastDrop - firstRunning + 1;

    // One record of three entries (lines 20 is left out): time, date, pps.
    std::string const bytes = readFile(dir / "sdmc/3ds/blokfal/games.mp");
    ASSERT_EQ(bytes.size(), 1u + 1 + 5 + 9 + 5 + 1 + 4 + 9) << testsupport::hexDump(bytes);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x91\x83\xa4time\xcb", 8))
        << testsupport::hexDump(bytes);
    // fixstr "date", then the date from the virtual clock: the run's 1000 ms plus the
    // frames ended before the finishing one, in whole seconds (a positive fixint).
    uint64_t const ticks = uint64_t(lastDrop) * 268111856 / 60;
    uint64_t const date = (1000 + ticks * 1000 / 268111856) / 1000;
    EXPECT_EQ(bytes.substr(16, 5), std::string("\xa4\x64\x61\x74\x65", 5))
        << testsupport::hexDump(bytes);
    EXPECT_EQ(static_cast<unsigned char>(bytes[21]), date) << testsupport::hexDump(bytes);
    EXPECT_EQ(bytes.substr(22, 5), std::string("\xa3pps\xcb", 5)) << testsupport::hexDump(bytes);
    double const time = testsupport::bigEndianDouble(bytes, 8);
    double const pps = testsupport::bigEndianDouble(bytes, 27);
    EXPECT_NEAR(time, runningFrames / 60.0, 1e-6) << runningFrames << " running frames";
    EXPECT_NEAR(pps, pieces / time, 1e-9);
}

TEST(GameplayE2E, ScreenshotOfAGameInProgress) {
    TempDir dir;
    Script script;
    startNormalGame(script);
    script.idle(5);
    // A few pieces to the sides, one held, and the falling one turned and moved.
    for (char const* moves :
         {"DLEFT DLEFT DLEFT DLEFT", "DRIGHT DRIGHT DRIGHT DRIGHT", "B DLEFT", "DRIGHT"}) {
        std::istringstream in(moves);
        std::string key;
        while (in >> key) {
            script.press(key);
        }
        script.press("DUP");
    }
    script.press("A");
    script.press("B");
    int const shot = script.next() + 1;
    std::string const png = dir / "game.png";
    Played run =
        play(dir, script, {shot}, shot, {"--screenshot", std::to_string(shot) + ":" + png});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    Screen const screen = read(run.logs[shot]);
    EXPECT_EQ(screen.previews.size(), 5u);
    EXPECT_NE(screen.current, '?');
    // The held piece (an I with this clock) in the slot left of the board: its 4 x 4 grid
    // ends one cell left of the board (145 - 5 x 11 = 90) and starts in row 1 (y 21), so
    // its blocks are in the grid's second row, y 32.
    EXPECT_EQ(screen.hold, 'I');
    EXPECT_EQ(screen.holdLeft, 90);
    EXPECT_EQ(screen.holdTop, 32);
    ASSERT_TRUE(testsupport::fileExists(png));
    if (std::string const kept = testsupport::keptScreenshot("gameplay"); !kept.empty()) {
        testsupport::writeFile(kept, readFile(png));
    }
}

} // namespace
