// The falling piece: spawning, collision, kicks, gravity, locking, drops, DAS and ARR.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "game/board.h"
#include "game/piece.h"
#include "game/playevents.h"
#include "game/playrules.h"
#include "game/shapes.h"
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

Cells blocksOf(Piece const& piece) {
    Cells out;
    for (uint32_t r = 0; r < piece.shape.size; ++r) {
        for (uint32_t c = 0; c < piece.shape.size; ++c) {
            if (piece.shape.at(r, c)) {
                out.insert({static_cast<int>(piece.pos.x) + static_cast<int>(c),
                            static_cast<int>(piece.pos.y) + static_cast<int>(r)});
            }
        }
    }
    return out;
}

class PieceTest : public testsupport::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        board.reset();
    }
    // One frame: the buttons held in it (their new presses are keysDown), then update.
    void frame(Piece& piece, unsigned held, double dt = 1.0 / 60.0) {
        host::setNextScan(held);
        hidScanInput();
        piece.update(dt, hidKeysDown(), hidKeysHeld());
    }
    // A scan with nothing held, so the next frame's keys count as new presses.
    void release() {
        host::setNextScan(0);
        hidScanInput();
    }
    // Spawns with the movement settings given (they are read at spawn).
    void settings(unsigned das, unsigned arr, unsigned dropTimer = 5) {
        rules.das = static_cast<uint16_t>(das);
        rules.arr = static_cast<uint16_t>(arr);
        rules.dropTimer = static_cast<uint16_t>(dropTimer);
    }
    Board board{10, 20};
    PlayRules rules = PlayRules::defaults();
    PlayEvents events;
};

// ---- spawning and collision ----

TEST_F(PieceTest, SpawnPositions) {
    struct Case {
        PieceType type;
        int column;
        Cells blocks;
        bool collidesAbove;
    } const cases[] = {
        {PieceType::I, 3, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}, false},
        {PieceType::O, 4, {{4, 0}, {5, 0}, {4, 1}, {5, 1}}, true},
        {PieceType::T, 4, {{5, 0}, {4, 1}, {5, 1}, {6, 1}}, true},
        {PieceType::J, 4, {{4, 0}, {4, 1}, {5, 1}, {6, 1}}, true},
        {PieceType::L, 4, {{6, 0}, {4, 1}, {5, 1}, {6, 1}}, true},
        {PieceType::S, 4, {{5, 0}, {6, 0}, {4, 1}, {5, 1}}, true},
        {PieceType::Z, 4, {{4, 0}, {5, 0}, {5, 1}, {6, 1}}, true},
    };
    Piece piece(board, rules, events, PieceType::I);
    for (Case const& c : cases) {
        piece.reset(c.type);
        unsigned const kind = static_cast<unsigned>(c.type);
        EXPECT_EQ(piece.pos.x, c.column) << kind;
        EXPECT_EQ(piece.pos.y, 0) << kind;
        EXPECT_EQ(piece.rotation, 0u) << kind;
        EXPECT_EQ(blocksOf(piece), c.blocks) << kind;
        EXPECT_FALSE(piece.collides(0, 0)) << kind;
        EXPECT_FALSE(piece.dead) << kind;
        EXPECT_EQ(piece.collides(0, -1), c.collidesAbove) << kind;
    }
}

// A grid wider than half the board starts left of column 0 (and overlaps the wall).
TEST_F(PieceTest, SpawnColumnMayBeNegative) {
    Board narrow(3, 6);
    narrow.reset();
    Piece piece(narrow, rules, events, PieceType::I);
    EXPECT_EQ(piece.pos.x, -1);
    EXPECT_TRUE(piece.dead);
    piece.reset(PieceType::O);
    EXPECT_EQ(piece.pos.x, 0);
    EXPECT_FALSE(piece.dead);
}

TEST_F(PieceTest, SpawnOntoABlockIsDead) {
    board.at(5, 1) = PieceType::Z;
    Piece piece(board, rules, events, PieceType::T);
    EXPECT_TRUE(piece.dead);
    EXPECT_EQ(piece.pos.x, 4);
    EXPECT_EQ(piece.pos.y, 0);
    EXPECT_EQ(piece.shape, Shapes::T);
    EXPECT_EQ(board.piecesPlaced, 0u);
    EXPECT_EQ(board.at(5, 1), PieceType::Z);
}

TEST_F(PieceTest, CollidesWithWallsFloorAndBlocks) {
    Piece piece(board, rules, events, PieceType::O); // blocks in columns 4, 5, rows 0, 1
    EXPECT_FALSE(piece.collides(-4, 18));
    EXPECT_TRUE(piece.collides(-5, 0));
    EXPECT_TRUE(piece.collides(5, 0));
    EXPECT_FALSE(piece.collides(4, 0));
    EXPECT_TRUE(piece.collides(0, 19));
    board.at(5, 10) = PieceType::I;
    EXPECT_TRUE(piece.collides(0, 9));
    EXPECT_TRUE(piece.collides(0, 10));
    EXPECT_FALSE(piece.collides(1, 12));
}

// ---- moves and rotation ----

TEST_F(PieceTest, MoveStopsAtTheWall) {
    Piece piece(board, rules, events, PieceType::T);
    int moves = 0;
    while (piece.move(Direction::LEFT)) {
        ++moves;
    }
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(piece.pos.x, 0);
    EXPECT_FALSE(piece.move(Direction::LEFT));
    EXPECT_EQ(piece.pos.x, 0);
    EXPECT_TRUE(piece.move(Direction::RIGHT));
    EXPECT_EQ(piece.pos.x, 1);
}

// A piece turned to state 1 and pushed against the left wall, then turned again: the T's
// grid sits at column -1 and test 1 (1, 0) frees it; the upright I's sits at column -2
// and only its own table's test 2 (2, 0) does (the other table never kicks two columns).
TEST_F(PieceTest, KicksOffTheLeftWall) {
    struct Case {
        char const* name;
        PieceType type;
        float wallColumn;
        bool counterClockwise;
        uint32_t rotation;
        Cells blocks;
    } const cases[] = {
        {"T counter-clockwise, test 1 of 1->0",
         PieceType::T,
         -1,
         true,
         0,
         {{1, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"T clockwise, test 1 of 1->2",
         PieceType::T,
         -1,
         false,
         2,
         {{0, 1}, {1, 1}, {2, 1}, {1, 2}}},
        {"I counter-clockwise, test 2 of 1->0",
         PieceType::I,
         -2,
         true,
         0,
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"I clockwise, test 2 of 1->2",
         PieceType::I,
         -2,
         false,
         2,
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
    };
    for (Case const& c : cases) {
        board.reset();
        Piece piece(board, rules, events, c.type);
        piece.rotate(false);
        ASSERT_EQ(piece.rotation, 1u);
        while (piece.move(Direction::LEFT)) {
        }
        ASSERT_EQ(piece.pos.x, c.wallColumn) << c.name;
        piece.rotate(c.counterClockwise);
        EXPECT_EQ(piece.rotation, c.rotation) << c.name;
        EXPECT_EQ(piece.pos.x, 0) << c.name;
        EXPECT_EQ(piece.pos.y, 0) << c.name;
        EXPECT_EQ(blocksOf(piece), c.blocks) << c.name;
    }
}

TEST_F(PieceTest, KickDownTwoRowsWhenTheNearerTestsAreBlocked) {
    // J in state 0 with blocks (4,10) (4,11) (5,11) (6,11); state 1 is .## / .#. / .#.
    Piece piece(board, rules, events, PieceType::J);
    piece.pos = {4.0f, 10.0f};
    board.at(5, 10) = PieceType::Z; // in the way of test 0 (0, 0) and test 1 (-1, 0)
    board.at(4, 9) = PieceType::Z;  // in the way of test 2 (-1, -1)
    piece.rotate(false);
    // Test 3 of 0 -> 1 is (0, 2).
    EXPECT_EQ(piece.rotation, 1u);
    EXPECT_EQ(piece.pos.x, 4);
    EXPECT_EQ(piece.pos.y, 12);
    EXPECT_EQ(blocksOf(piece), (Cells{{5, 12}, {6, 12}, {5, 13}, {5, 14}}));
}

TEST_F(PieceTest, FailedRotationChangesNothing) {
    // Every cell but the piece's own is filled, so no turned shape fits anywhere.
    for (PieceType type :
         {PieceType::I, PieceType::T, PieceType::S, PieceType::Z, PieceType::L, PieceType::J}) {
        for (bool ccw : {false, true}) {
            board.reset();
            Piece piece(board, rules, events, type);
            piece.pos.y = 5;
            Cells const own = blocksOf(piece);
            for (unsigned y = 0; y < board.height; ++y) {
                for (unsigned x = 0; x < board.width; ++x) {
                    if (!own.count({static_cast<int>(x), static_cast<int>(y)})) {
                        board.at(x, y) = PieceType::O;
                    }
                }
            }
            PieceShape const shape = piece.shape;
            piece.rotate(ccw);
            unsigned const kind = static_cast<unsigned>(type);
            EXPECT_EQ(piece.shape, shape) << kind << ccw;
            EXPECT_EQ(piece.rotation, 0u) << kind << ccw;
            EXPECT_EQ(piece.pos.x, type == PieceType::I ? 3 : 4) << kind << ccw;
            EXPECT_EQ(piece.pos.y, 5) << kind << ccw;
        }
    }
}

TEST_F(PieceTest, OIgnoresBothRotateActions) {
    Piece piece(board, rules, events, PieceType::O);
    frame(piece, KEY_B);
    frame(piece, KEY_Y);
    piece.rotate(false);
    EXPECT_EQ(piece.rotation, 0u);
    EXPECT_EQ(piece.shape, Shapes::O);
    EXPECT_EQ(piece.pos.x, 4);
}

TEST_F(PieceTest, CounterClockwiseWinsWhenBothRotationsArePressed) {
    Piece piece(board, rules, events, PieceType::T);
    frame(piece, KEY_B | KEY_Y);
    EXPECT_EQ(piece.rotation, 3u);
    frame(piece, 0);
    frame(piece, KEY_B);
    EXPECT_EQ(piece.rotation, 0u);
}

// ---- gravity, soft drop, lock delay, hard drop ----

TEST_F(PieceTest, GravityStepsOnceMoreThanASecondHasGathered) {
    struct Case {
        double dt;
        int frames;
        std::vector<int> fallFrames; // frames (from 1) in which the piece moves down
    } const cases[] = {
        {0.25, 15, {5, 10, 15}}, // 1.0 exactly is not enough; 1.25 is
        {0.3, 15, {4, 8, 12}},   // the 0.2 beyond 1.0 is dropped, not carried over
        {1.5, 3, {1, 2, 3}},
    };
    for (Case const& c : cases) {
        board.reset();
        Piece piece(board, rules, events, PieceType::T);
        std::vector<int> falls;
        for (int f = 1; f <= c.frames; ++f) {
            float const before = piece.pos.y;
            frame(piece, 0, c.dt);
            if (piece.pos.y != before) {
                falls.push_back(f);
                EXPECT_EQ(piece.pos.y, before + 1) << c.dt;
            }
        }
        EXPECT_EQ(falls, c.fallFrames) << c.dt;
    }
}

TEST_F(PieceTest, HeldSoftDropMovesOneRowPerFrame) {
    for (double dt : {0.001, 1.0 / 60.0, 2.5}) {
        board.reset();
        Piece piece(board, rules, events, PieceType::T);
        for (int f = 1; f <= 5; ++f) {
            frame(piece, KEY_DDOWN, dt);
            EXPECT_EQ(piece.pos.y, f) << dt;
            EXPECT_EQ(piece.fallTimer, 0.0) << dt;
        }
    }
}

TEST_F(PieceTest, InstantSoftDropRestsWithoutLocking) {
    settings(200, 0, 0);
    Piece piece(board, rules, events, PieceType::T);
    EXPECT_TRUE(piece.instantSoftDrop);
    frame(piece, KEY_DDOWN);
    EXPECT_EQ(piece.pos.y, 18);
    EXPECT_TRUE(piece.collides(0, 1));
    EXPECT_FALSE(piece.locked());
    EXPECT_EQ(board.piecesPlaced, 0u);
}

TEST_F(PieceTest, LocksAfterOneSecondOfRestingAndClearsRows) {
    // Row 19 full but for the four cells the I lands in.
    for (unsigned x : {0u, 1u, 2u, 7u, 8u, 9u}) {
        board.at(x, 19) = PieceType::L;
    }
    board.at(0, 18) = PieceType::J;
    Piece piece(board, rules, events, PieceType::I);
    piece.pos.y = 18; // blocks in row 19
    for (int f = 1; f <= 3; ++f) {
        frame(piece, 0, 0.25);
        EXPECT_FALSE(piece.locked()) << f;
        EXPECT_EQ(board.piecesPlaced, 0u);
    }
    frame(piece, 0, 0.25);
    EXPECT_TRUE(piece.locked());
    EXPECT_EQ(board.piecesPlaced, 1u);
    EXPECT_EQ(board.linesCleared, 1u);
    EXPECT_EQ(board.at(0, 19), PieceType::J);
    EXPECT_EQ(board.at(3, 19), PieceType::NONE);
}

TEST_F(PieceTest, MovingOnTheGroundDoesNotRestartTheLockDelay) {
    Piece piece(board, rules, events, PieceType::T);
    piece.pos.y = 18;
    frame(piece, 0, 0.25);
    frame(piece, KEY_DLEFT, 0.25);
    frame(piece, 0, 0.25);
    frame(piece, KEY_B, 0.25);
    EXPECT_TRUE(piece.locked());
    EXPECT_EQ(board.piecesPlaced, 1u);
}

TEST_F(PieceTest, SlidingOffALedgeRestartsTheLockDelay) {
    settings(1000, 0); // no auto shift in this test
    // An O resting on one block under its right column.
    Piece piece(board, rules, events, PieceType::O);
    piece.pos = {8.0f, 10.0f};
    board.at(9, 12) = PieceType::I;
    frame(piece, 0, 0.5);
    EXPECT_DOUBLE_EQ(piece.lockTimer, 0.5);
    // The ground check comes before the move off the ledge.
    frame(piece, KEY_DLEFT, 0.25);
    EXPECT_EQ(piece.pos.x, 7);
    EXPECT_DOUBLE_EQ(piece.lockTimer, 0.75);
    frame(piece, KEY_DLEFT, 0.25);
    EXPECT_EQ(piece.lockTimer, 0.0);
    EXPECT_EQ(piece.pos.y, 10);
    frame(piece, 0, 0.25); // 1.25 s since the last step: one row down
    EXPECT_EQ(piece.pos.y, 11);
    EXPECT_FALSE(piece.locked());
    EXPECT_EQ(board.piecesPlaced, 0u);
}

TEST_F(PieceTest, HardDropLocksInTheSameFrameWithoutMovingSideways) {
    Piece piece(board, rules, events, PieceType::T);
    frame(piece, KEY_DUP | KEY_DLEFT | KEY_B);
    EXPECT_TRUE(piece.locked());
    EXPECT_EQ(board.piecesPlaced, 1u);
    EXPECT_EQ(piece.rotation, 0u);
    for (auto [x, y] : Cells{{5, 18}, {4, 19}, {5, 19}, {6, 19}}) {
        EXPECT_EQ(board.at(x, y), PieceType::T) << x << "," << y;
    }
    EXPECT_EQ(std::count(board.cells.begin(), board.cells.end(), PieceType::NONE), 196);
}

// ---- drawing ----

// Each block, then its ghost, in row-major order of the grid.
TEST_F(PieceTest, DrawsEachBlockThenItsGhost) {
    struct Case {
        char const* name;
        bool textures;
        float row; // the piece's grid row; the ghost rests with its grid at row 18
        std::vector<std::string> expected;
    } const cases[] = {
        {"textured, falling from the spawn",
         true,
         0,
         {"image top romfs:/gfx/sprites.t3x 4 200 10 11 11 0.5 -",
          "image top romfs:/gfx/sprites.t3x 4 200 208 11 11 0.5 0x64000000/0",
          "image top romfs:/gfx/sprites.t3x 4 189 21 11 11 0.5 -",
          "image top romfs:/gfx/sprites.t3x 4 189 219 11 11 0.5 0x64000000/0",
          "image top romfs:/gfx/sprites.t3x 4 200 21 11 11 0.5 -",
          "image top romfs:/gfx/sprites.t3x 4 200 219 11 11 0.5 0x64000000/0",
          "image top romfs:/gfx/sprites.t3x 4 211 21 11 11 0.5 -",
          "image top romfs:/gfx/sprites.t3x 4 211 219 11 11 0.5 0x64000000/0"}},
        {"flat, resting: the ghost over its block",
         false,
         18,
         {"rect top 200 208 11 11 0.5 0xFFAC51B4", "rect top 200 208 11 11 0.5 0x64AC51B4",
          "rect top 189 219 11 11 0.5 0xFFAC51B4", "rect top 189 219 11 11 0.5 0x64AC51B4",
          "rect top 200 219 11 11 0.5 0xFFAC51B4", "rect top 200 219 11 11 0.5 0x64AC51B4",
          "rect top 211 219 11 11 0.5 0xFFAC51B4", "rect top 211 219 11 11 0.5 0x64AC51B4"}},
    };
    for (Case const& c : cases) {
        Game& game = Game::get();
        game.getConfig().useTextures = c.textures;
        Piece piece(board, rules, events, PieceType::T);
        piece.pos.y = c.row;
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameDrawOn(game.getTop());
        piece.draw({145.0f, 10.0f}, 11);
        C3D_FrameEnd(0);
        std::vector<std::string> blocks;
        for (std::string const& line : host::lastFrameLog()) {
            if (line.find(" 0.5 ") != std::string::npos) {
                blocks.push_back(line);
            }
        }
        EXPECT_EQ(blocks, c.expected) << c.name;
    }
}

// ---- delayed auto shift and auto repeat ----

// dt 1/64 s is exact in binary, so no case sits on a rounding tie.
TEST_F(PieceTest, DasAndArrTiming) {
    struct Case {
        char const* name;
        unsigned das;
        unsigned arr;
        std::vector<std::pair<int, int>> columns; // (frame, grid column after it)
    } const cases[] = {
        // Press: one step. Charged after > 0.2 s (frame 13): to the wall in one frame.
        {"das 200, arr 0", 200, 0, {{1, 6}, {12, 6}, {13, 0}, {20, 0}}},
        // Charged at frame 7 (0.109 s); the first repeat a further arr later (frame 10),
        // then one every 4 frames (62.5 ms, the first whole frame count past 50 ms).
        {"das 100, arr 50",
         100,
         50,
         {{1, 6}, {9, 6}, {10, 5}, {13, 5}, {14, 4}, {17, 4}, {18, 3}, {30, 0}}},
        // Charged in the frame of the press: no first-press step, repeats from the start.
        {"das 0, arr 50", 0, 50, {{1, 7}, {3, 7}, {4, 6}, {7, 6}, {8, 5}}},
        {"das 0, arr 0", 0, 0, {{1, 0}}},
    };
    for (Case const& c : cases) {
        board.reset();
        release();
        settings(c.das, c.arr);
        Piece piece(board, rules, events, PieceType::T);
        piece.pos.x = 7; // against the right wall: seven columns to go
        int f = 0;
        for (auto [until, column] : c.columns) {
            while (f < until) {
                ++f;
                frame(piece, KEY_DLEFT, 1.0 / 64);
            }
            EXPECT_EQ(piece.pos.x, column) << c.name << ", frame " << f;
        }
    }
}

TEST_F(PieceTest, RepeatedTapsStepOncePerPress) {
    Piece piece(board, rules, events, PieceType::T);
    for (int i = 0; i < 3; ++i) {
        frame(piece, KEY_DRIGHT);
        frame(piece, 0);
    }
    EXPECT_EQ(piece.pos.x, 7);
}

TEST_F(PieceTest, LeftHasPriorityOverRight) {
    struct Case {
        char const* name;
        unsigned das;
        unsigned arr;
        int rightFrames; // frames RIGHT is held alone first
        int column;      // after one more frame with LEFT added
    } const cases[] = {
        {"both charged", 0, 0, 0, 0},
        // RIGHT charged slides to the wall (7); LEFT's press steps left once.
        {"left pressed while right is charged", 100, 0, 10, 6},
    };
    for (Case const& c : cases) {
        board.reset();
        release();
        settings(c.das, c.arr);
        Piece piece(board, rules, events, PieceType::T);
        for (int i = 0; i < c.rightFrames; ++i) {
            frame(piece, KEY_DRIGHT, 1.0 / 64);
        }
        if (c.rightFrames > 0) {
            ASSERT_EQ(piece.pos.x, 7) << c.name;
        }
        frame(piece, KEY_DLEFT | KEY_DRIGHT, 1.0 / 64);
        EXPECT_EQ(piece.pos.x, c.column) << c.name;
    }
}

TEST_F(PieceTest, SettingsAreReadAtSpawn) {
    settings(200, 0, 5);
    Piece piece(board, rules, events, PieceType::T);
    settings(50, 30, 0);
    EXPECT_DOUBLE_EQ(piece.das, 0.2);
    EXPECT_FALSE(piece.instantSoftDrop);
    piece.reset(PieceType::L);
    EXPECT_DOUBLE_EQ(piece.das, 0.05);
    EXPECT_DOUBLE_EQ(piece.arr, 0.03);
    EXPECT_DOUBLE_EQ(piece.arrTimer, 0.03);
    EXPECT_TRUE(piece.instantSoftDrop);
}

} // namespace
