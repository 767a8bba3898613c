// The rules on their own: a table of frames' input into a Round, and what it reports in
// each frame. Nothing here builds the device, a screen or the application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "game/round.h"
#include "game/shapes.h"

namespace {

using E = PlayEvents;

constexpr double FRAME = 1.0 / 60.0;

// One frame's input and the events it must report (rows: how many a clear removed).
struct Frame {
    uint32_t down = 0;
    uint32_t held = 0;
    double dt = FRAME;
    uint32_t events = 0;
    uint32_t rows = 0;
};

// A button pressed in this frame (and so held in it).
Frame press(uint32_t keys, uint32_t events, uint32_t rows = 0) {
    return {keys, keys, FRAME, events, rows};
}

// Buttons held since an earlier frame.
Frame hold(uint32_t keys, uint32_t events) {
    return {0, keys, FRAME, events, 0};
}

// Nothing pressed, for `dt` seconds.
Frame idle(double dt, uint32_t events) {
    return {0, 0, dt, events, 0};
}

std::string names(uint32_t bits) {
    static char const* const NAMES[] = {"moved",  "rotated",   "refused",  "soft drop", "hard drop",
                                        "locked", "cleared",   "held",     "topped",    "finished",
                                        "paused", "restarted", "clock ran"};
    std::string out;
    for (unsigned i = 0; i < sizeof NAMES / sizeof NAMES[0]; ++i) {
        if (bits & (1u << i)) {
            out += out.empty() ? "" : ", ";
            out += NAMES[i];
        }
    }
    return out.empty() ? "nothing" : out;
}

// Every cell full except those of the current piece.
void fillAroundThePiece(Round& round) {
    Board& board = round.getBoard();
    Piece const& piece = round.getPiece();
    for (unsigned y = 0; y < board.height; ++y) {
        for (unsigned x = 0; x < board.width; ++x) {
            board.at(x, y) = PieceType::L;
        }
    }
    for (uint32_t r = 0; r < piece.shape.size; ++r) {
        for (uint32_t c = 0; c < piece.shape.size; ++c) {
            if (piece.shape.at(r, c)) {
                board.at(unsigned(piece.pos.x) + c, unsigned(piece.pos.y) + r) = PieceType::NONE;
            }
        }
    }
}

// The bottom `rows` rows full except column 5, and an I piece to stand in that column.
std::function<void(Round&)> wellOf(unsigned rows) {
    return [rows](Round& round) {
        Board& board = round.getBoard();
        for (unsigned y = board.height - rows; y < board.height; ++y) {
            for (unsigned x = 0; x < board.width; ++x) {
                board.at(x, y) = x == 5 ? PieceType::NONE : PieceType::J;
            }
        }
        round.getPiece().reset(PieceType::I);
    };
}

struct Case {
    char const* name;
    uint16_t goal; // 0: the endless mode
    std::function<void(Round&)> setup;
    std::vector<Frame> frames;
    // What must hold after the last frame.
    std::function<void(Round const&)> after;
};

// A vertical I dropped into a well `rows` deep clears that many rows; four leave nothing.
Case clearOf(unsigned rows, char const* name) {
    return {name,
            0,
            wellOf(rows),
            {press(KEY_B, E::ROTATED),
             press(KEY_DUP, E::HARD_DROP | E::LOCKED | E::ROWS_CLEARED, rows)},
            [rows](Round const& r) {
                EXPECT_EQ(r.getBoard().linesCleared, rows);
                auto const left =
                    std::count(r.getBoard().cells.begin(), r.getBoard().cells.end(), PieceType::I);
                EXPECT_EQ(left, long(4 - rows)) << "the I's cells above the cleared rows";
                EXPECT_EQ(
                    std::count(r.getBoard().cells.begin(), r.getBoard().cells.end(), PieceType::J),
                    0)
                    << "the well's rows are gone";
            }};
}

// The generator from state 3 deals Z S I T L O J first.
class RoundFrames : public ::testing::TestWithParam<Case> {};

TEST_P(RoundFrames, ReportsWhatHappensFrameByFrame) {
    Case const& c = GetParam();
    Round round(PlayRules::defaults(), 0, c.goal);
    if (c.setup) {
        c.setup(round);
    }
    for (size_t i = 0; i < c.frames.size(); ++i) {
        Frame const& f = c.frames[i];
        FrameInput in;
        in.down = f.down;
        in.held = f.held;
        in.dt = f.dt;
        PlayEvents const& events = round.step(in);
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(names(events.bits), names(f.events));
        EXPECT_EQ(events.rows, f.rows);
        EXPECT_EQ(round.events().bits, events.bits) << "kept until the next frame";
    }
    if (c.after) {
        c.after(round);
    }
}

Case const CASES[] = {
    {"moves, a soft drop and a wall",
     0,
     nullptr,
     {press(KEY_DLEFT, E::MOVED), press(KEY_DRIGHT, E::MOVED), hold(KEY_DDOWN, E::SOFT_DROP_STEP),
      idle(FRAME, 0), press(KEY_DLEFT, E::MOVED), press(KEY_DLEFT, E::MOVED),
      press(KEY_DLEFT, E::MOVED), press(KEY_DLEFT, E::MOVED), press(KEY_DLEFT, 0)},
     [](Round const& r) {
         EXPECT_EQ(r.getPiece().pos.x, 0);
         EXPECT_EQ(r.getPiece().pos.y, 1);
     }},
    {"a turn refused by every kick",
     0,
     [](Round& r) {
         r.getPiece().reset(PieceType::T);
         fillAroundThePiece(r);
     },
     {press(KEY_B, E::ROTATION_REFUSED), press(KEY_Y, E::ROTATION_REFUSED)},
     [](Round const& r) {
         EXPECT_EQ(r.getPiece().rotation, 0u);
         EXPECT_EQ(r.getPiece().pos.x, 4);
         EXPECT_EQ(r.getPiece().pos.y, 0);
     }},
    {"a turn with a kick",
     0,
     [](Round& r) { r.getPiece().reset(PieceType::T); },
     {press(KEY_B, E::ROTATED), press(KEY_DLEFT, E::MOVED), press(KEY_DLEFT, E::MOVED),
      press(KEY_DLEFT, E::MOVED), press(KEY_DLEFT, E::MOVED), press(KEY_DLEFT, E::MOVED),
      press(KEY_Y, E::ROTATED)},
     [](Round const& r) {
         // Kicked off the left wall.
         EXPECT_EQ(r.getPiece().rotation, 0u);
         EXPECT_EQ(r.getPiece().pos.x, 0);
     }},
    {"the O piece turns silently",
     0,
     [](Round& r) { r.getPiece().reset(PieceType::O); },
     {press(KEY_B, 0), press(KEY_Y, 0), press(KEY_B | KEY_Y, 0)},
     [](Round const& r) { EXPECT_EQ(r.getPiece().rotation, 0u); }},
    {"a lock by the lock delay in a hold frame",
     0,
     [](Round& r) { r.getPiece().pos.y = 18; },
     // Half the delay, then the other half with hold pressed.
     {idle(0.5, 0), {KEY_A, KEY_A, 0.5, E::LOCKED | E::HELD, 0}},
     [](Round const& r) {
         // The hold took the piece that the lock brought in.
         EXPECT_EQ(r.getBoard().piecesPlaced, 1u);
         EXPECT_EQ(r.getHold(), PieceType::S);
         EXPECT_EQ(r.getPiece().type, PieceType::I);
         EXPECT_TRUE(r.isHoldUsed());
     }},
    {"a hard drop in a hold frame, then hold again",
     0,
     nullptr,
     {press(KEY_DUP | KEY_A, E::HARD_DROP | E::LOCKED | E::HELD), press(KEY_A, 0)},
     [](Round const& r) {
         EXPECT_EQ(r.getHold(), PieceType::S);
         EXPECT_EQ(r.getPiece().type, PieceType::I);
     }},
    clearOf(1, "one row"),
    clearOf(2, "two rows"),
    clearOf(3, "three rows"),
    clearOf(4, "four rows"),
    {"a top-out, reported from the frame after the spawn",
     0,
     // The Z cannot fall (a block under its left cell), and the S needs the Z's cells.
     [](Round& r) { r.getBoard().at(4, 1) = PieceType::J; },
     {press(KEY_DUP, E::HARD_DROP | E::LOCKED), idle(FRAME, E::TOPPED_OUT),
      press(KEY_DLEFT, E::TOPPED_OUT)},
     [](Round const& r) {
         EXPECT_TRUE(r.getPiece().dead);
         EXPECT_EQ(r.getPiece().pos.x, 4) << "a lost game no longer moves";
     }},
    {"the endless mode's pause and SELECT",
     0,
     nullptr,
     {press(KEY_START | KEY_DLEFT, E::PAUSED), press(KEY_SELECT, 0)},
     [](Round const& r) { EXPECT_EQ(r.getPiece().pos.x, 4); }},
    {"a sprint: the wait, the clock, a pause, the clear, the finish",
     1,
     wellOf(1),
     {idle(0.5, 0), press(KEY_B, 0), idle(0.5, 0), press(KEY_B, E::CLOCK_RAN | E::ROTATED),
      press(KEY_START, E::PAUSED),
      press(KEY_DUP, E::CLOCK_RAN | E::HARD_DROP | E::LOCKED | E::ROWS_CLEARED, 1),
      press(KEY_START, E::PAUSED), idle(FRAME, E::FINISHED), idle(FRAME, E::FINISHED)},
     [](Round const& r) {
         EXPECT_EQ(r.getSprintTime(), 2 * FRAME);
         // The progress the clock's last frame took: before that frame's clear.
         EXPECT_EQ(r.progress().lines, 0u);
         EXPECT_EQ(r.progress().pps, 0.0);
         EXPECT_EQ(r.pps(), 1 / (2 * FRAME));
     }},
    {"a sprint lost",
     20,
     [](Round& r) { r.getBoard().at(4, 1) = PieceType::J; },
     {idle(1.0, 0), press(KEY_DUP, E::CLOCK_RAN | E::HARD_DROP | E::LOCKED),
      idle(FRAME, E::TOPPED_OUT)},
     [](Round const& r) {
         EXPECT_EQ(r.getSprintTime(), FRAME) << "the clock stops with the loss";
     }},
    {"a sprint restarted",
     20,
     nullptr,
     {idle(1.0, 0), press(KEY_DUP, E::CLOCK_RAN | E::HARD_DROP | E::LOCKED),
      press(KEY_SELECT | KEY_DUP, E::RESTARTED), press(KEY_DUP, 0)},
     [](Round const& r) {
         EXPECT_EQ(r.getBoard().piecesPlaced, 0u);
         EXPECT_EQ(r.getSprintTime(), 0.0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Rules, RoundFrames, ::testing::ValuesIn(CASES),
                         [](::testing::TestParamInfo<Case> const& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST(RoundRules, TheBindingsAndTimingsAreTheRoundsOwn) {
    // Hard drop on A, the left step on X, and a shift delay that charges at once.
    PlayRules rules = PlayRules::defaults();
    rules.binds[static_cast<unsigned>(Keybinds::Action::HARD_DROP)] = KEY_A;
    rules.binds[static_cast<unsigned>(Keybinds::Action::LEFT)] = KEY_X;
    rules.binds[static_cast<unsigned>(Keybinds::Action::HOLD)] = 0;
    rules.das = 0;
    Round round(rules, 0, 0);
    FrameInput in;
    in.dt = FRAME;
    in.down = in.held = KEY_DUP; // the default hard drop: now nothing
    EXPECT_EQ(names(round.step(in).bits), "nothing");
    in.down = in.held = KEY_X; // charged in the frame it is pressed: to the wall
    EXPECT_EQ(names(round.step(in).bits), "moved");
    EXPECT_EQ(round.getPiece().pos.x, 0);
    in.down = in.held = KEY_A;
    EXPECT_EQ(names(round.step(in).bits), "hard drop, locked");
}

} // namespace
