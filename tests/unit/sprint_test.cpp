// The sprint: start wait, clock, progress text, restart, finish before loss, the record.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/hid.h"
#include "states/sprint.h"
#include "support/support.h"

using testsupport::stepFrame;

namespace {

class SprintTest : public testsupport::DeviceTest {
protected:
    void start(unsigned short goal) {
        Game& game = Game::get();
        game.loadLanguage(String("en_US"));
        auto state = std::make_unique<Sprint>(goal);
        sprint = state.get();
        game.setState(std::move(state), false, false);
    }
    // The one-second wait in frames of 0.25 s.
    void wait() {
        for (int i = 0; i < 4; ++i) {
            stepFrame(0, 0.25);
        }
    }
    Records const& records() { return Game::get().getGames().all(); }
    // Fills rows 18 and 19 except columns 4 and 5, and makes the piece an O above the gap,
    // so a hard drop clears two rows.
    void twoRowGap() {
        Board& board = sprint->getBoard();
        for (unsigned y : {18u, 19u}) {
            for (unsigned x = 0; x < board.width; ++x) {
                if (x != 4 && x != 5) {
                    board.at(x, y) = PieceType::L;
                }
            }
        }
        sprint->getPiece().reset(PieceType::O);
    }
    Sprint* sprint = nullptr;
};

TEST_F(SprintTest, NothingMovesDuringTheStartWait) {
    start(40);
    for (int i = 0; i < 4; ++i) {
        stepFrame(KEY_DLEFT | KEY_DDOWN, 0.25);
        EXPECT_EQ(sprint->getPiece().pos.x, 4);
        EXPECT_EQ(sprint->getPiece().pos.y, 0);
        EXPECT_EQ(sprint->getSprintTime(), 0.0);
        EXPECT_EQ(std::string(sprint->getInfo().c_str()), "");
    }
    // The first running frame: the clock, the text, and the piece (soft drop, and LEFT
    // held longer than das in this frame alone: to the wall).
    std::vector<std::string> log = stepFrame(KEY_DLEFT | KEY_DDOWN, 0.25);
    EXPECT_EQ(sprint->getSprintTime(), 0.25);
    EXPECT_EQ(sprint->getPiece().pos.y, 1);
    EXPECT_EQ(sprint->getPiece().pos.x, 0);
    EXPECT_EQ(std::string(sprint->getInfo().c_str()), "Lines: 0/40\nTime: 0.250s\nPPS: 0.00");
    bool drawn = false;
    for (std::string const& line : log) {
        drawn |= line.rfind("text bottom 10 10 1 1 1 ", 0) == 0 &&
                 line.find("\"Lines: 0/40\\nTime: 0.250s\\nPPS: 0.00\"") != std::string::npos;
    }
    EXPECT_TRUE(drawn);
}

TEST_F(SprintTest, StartDuringTheWaitPausesAndTheWaitResumesWhereItStopped) {
    start(40);
    Game& game = Game::get();
    stepFrame(0, 0.25);
    stepFrame(0, 0.25);
    stepFrame(KEY_START, 0.25);
    ASSERT_EQ(game.stateCount(), 2u);
    stepFrame(0, 0.25);
    stepFrame(KEY_START, 0.25);
    ASSERT_EQ(game.stateCount(), 1u);
    stepFrame(0, 0.25);
    stepFrame(0, 0.25);
    EXPECT_EQ(sprint->getSprintTime(), 0.0);
    stepFrame(0, 0.25);
    EXPECT_EQ(sprint->getSprintTime(), 0.25);
}

TEST_F(SprintTest, TheClockSkipsThePauseFrames) {
    start(40);
    wait();
    stepFrame(0, 0.25);
    stepFrame(0, 0.25);
    stepFrame(KEY_START, 0.25); // opens the pause: not counted
    stepFrame(0, 0.25);
    stepFrame(KEY_START, 0.25); // the pause screen's frame
    stepFrame(0, 0.25);
    EXPECT_EQ(sprint->getSprintTime(), 0.75);
}

TEST_F(SprintTest, SelectRestartsAtOnceAlsoDuringTheWait) {
    start(20);
    wait();
    stepFrame(KEY_DUP, 0.25);
    ASSERT_EQ(sprint->getBoard().piecesPlaced, 1u);
    stepFrame(KEY_SELECT, 0.25);
    EXPECT_EQ(sprint->getBoard().piecesPlaced, 0u);
    EXPECT_EQ(sprint->getSprintTime(), 0.0);
    EXPECT_EQ(std::string(sprint->getInfo().c_str()), "");
    EXPECT_EQ(sprint->getGoal(), 20);
    // The wait runs again, and SELECT in it starts it over once more.
    stepFrame(0, 0.25);
    stepFrame(0, 0.25);
    stepFrame(KEY_SELECT, 0.25);
    for (int i = 0; i < 4; ++i) {
        stepFrame(KEY_DDOWN, 0.25);
        EXPECT_EQ(sprint->getPiece().pos.y, 0) << i;
    }
    stepFrame(KEY_DDOWN, 0.25);
    EXPECT_EQ(sprint->getPiece().pos.y, 1);
}

// SELECT is looked at before START, and START before the finish: a pause opened on the
// goal frame delays the record until the game runs again.
TEST_F(SprintTest, SelectThenStartThenTheFinish) {
    Game& game = Game::get();
    start(20);
    size_t const before = records().size();
    wait();
    stepFrame(KEY_DUP, 0.25);
    stepFrame(KEY_SELECT | KEY_START, 0.25);
    EXPECT_EQ(game.stateCount(), 1u);
    EXPECT_EQ(sprint->getBoard().piecesPlaced, 0u);

    wait();
    stepFrame(0, 0.25);
    sprint->getBoard().linesCleared = 20;
    stepFrame(KEY_START, 0.25);
    EXPECT_EQ(game.stateCount(), 2u);
    EXPECT_EQ(records().size(), before);
    stepFrame(0, 0.25);
    stepFrame(KEY_START, 0.25); // resume
    ASSERT_EQ(game.stateCount(), 1u);
    stepFrame(0, 0.25);
    EXPECT_EQ(game.stateCount(), 2u);
    ASSERT_EQ(records().size(), before + 1);
    EXPECT_EQ(records().back().time, 0.25);
}

TEST_F(SprintTest, FinishesWhenTheGoalIsReached) {
    struct Case {
        char const* name;
        unsigned linesBefore;
        bool finished;
    } const cases[] = {
        {"19 and 20 cleared together", 18, true},
        {"past the goal: 21", 19, true},
        {"one short", 17, false},
    };
    for (Case const& c : cases) {
        start(20);
        size_t const before = records().size();
        wait();
        twoRowGap();
        sprint->getBoard().linesCleared = c.linesBefore;
        std::time_t const earliest = std::time(nullptr);
        stepFrame(KEY_DUP, 0.25); // the clock runs first, then the lock clears two rows
        ASSERT_EQ(sprint->getBoard().linesCleared, c.linesBefore + 2) << c.name;
        stepFrame(0, 0.25);
        Game& game = Game::get();
        if (!c.finished) {
            EXPECT_EQ(game.stateCount(), 1u) << c.name;
            EXPECT_EQ(records().size(), before) << c.name;
            EXPECT_EQ(sprint->getSprintTime(), 0.5) << c.name;
            continue;
        }
        EXPECT_EQ(game.stateCount(), 2u) << c.name;
        ASSERT_EQ(records().size(), before + 1) << c.name;
        SavedGame const& record = records().back();
        EXPECT_EQ(record.lines, 20) << c.name;
        EXPECT_EQ(record.time, 0.25) << c.name;
        EXPECT_EQ(record.pps, 4.0) << c.name;
        EXPECT_GE(record.date, earliest) << c.name;
        EXPECT_LE(record.date, std::time(nullptr)) << c.name;
    }
}

TEST_F(SprintTest, GoalReachedWithADeadPieceCountsAsFinished) {
    start(20);
    wait();
    stepFrame(0, 0.25);
    sprint->getBoard().linesCleared = 20;
    sprint->getBoard().at(5, 1) = PieceType::I;
    sprint->getPiece().reset(PieceType::T);
    ASSERT_TRUE(sprint->getPiece().dead);
    stepFrame(0, 0.25);
    EXPECT_EQ(Game::get().stateCount(), 2u);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records().back().time, 0.25);
}

TEST_F(SprintTest, ALostSprintLeavesNoRecord) {
    start(20);
    wait();
    sprint->getBoard().at(5, 1) = PieceType::I;
    sprint->getPiece().reset(PieceType::T);
    stepFrame(0, 0.25);
    EXPECT_EQ(Game::get().stateCount(), 2u);
    EXPECT_TRUE(records().empty());
    // The game-over screen, not a result: B leaves for the start screen.
    stepFrame(KEY_B, 0.25);
    EXPECT_EQ(Game::get().stateCount(), 1u);
    EXPECT_TRUE(records().empty());
}

TEST_F(SprintTest, PiecesPerSecondOfTheRecord) {
    start(40);
    wait();
    for (int i = 0; i < 4; ++i) {
        stepFrame(0, 12.5);
    }
    sprint->getBoard().piecesPlaced = 100;
    sprint->getBoard().linesCleared = 40;
    stepFrame(0, 12.5);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records().back().time, 50.0);
    EXPECT_EQ(records().back().pps, 2.0);
    EXPECT_EQ(records().back().lines, 40);
}

// The host's first frame has dt 0; a running frame of 0 s must not show NaN or infinity.
TEST_F(SprintTest, NoDivisionByZeroTimeInTheProgressText) {
    start(40);
    wait();
    sprint->getBoard().piecesPlaced = 3;
    stepFrame(0, 0.0);
    EXPECT_EQ(std::string(sprint->getInfo().c_str()), "Lines: 0/40\nTime: 0.000s\nPPS: 0.00");
}

} // namespace
