// Piece shapes, quarter turns and the move directions.
#include <gtest/gtest.h>

#include <string>

#include "game/direction.h"
#include "game/shapes.h"

namespace {

// The grid as rows of '#' and '.', top row first, joined by '/'.
std::string picture(PieceShape const& shape) {
    std::string out;
    for (uint32_t r = 0; r < shape.size; ++r) {
        // Put before each row but the first, so the T reads as .#./###/... with no slash at the
        // end.
        if (r > 0) {
            out += '/';
        }
        for (uint32_t c = 0; c < shape.size; ++c) {
            out += shape.at(r, c) ? '#' : '.';
        }
    }
    return out;
}

int blocks(PieceShape const& shape) {
    int n = 0;
    for (bool cell : shape.cells) {
        // A bool adds 0 or 1, so n ends as the number of filled cells.
        n += cell;
    }
    return n;
}

TEST(Shapes, TableIsIndexedByPieceType) {
    struct Case {
        PieceType type;
        PieceShape const* shape;
    } const cases[] = {
        {PieceType::I, &Shapes::I}, {PieceType::O, &Shapes::O}, {PieceType::L, &Shapes::L},
        {PieceType::J, &Shapes::J}, {PieceType::S, &Shapes::S}, {PieceType::T, &Shapes::T},
        {PieceType::Z, &Shapes::Z},
    };
    for (Case const& c : cases) {
        // The table is indexed by the numeric value of PieceType, so a type moved in the enum
        // needs the same move in the table, or pieces take another's shape. Addresses are
        // compared, not cells.
        EXPECT_EQ(Shapes::ALL[static_cast<unsigned>(c.type)], c.shape)
            << static_cast<unsigned>(c.type);
    }
}

TEST(Shapes, SpawnGrids) {
    struct Case {
        char const* name;
        PieceShape const& shape;
        char const* grid;
    } const cases[] = {
        {"I", Shapes::I, "..../####/..../...."}, {"O", Shapes::O, "##/##"},
        {"J", Shapes::J, "#../###/..."},         {"L", Shapes::L, "..#/###/..."},
        {"S", Shapes::S, ".##/##./..."},         {"T", Shapes::T, ".#./###/..."},
        {"Z", Shapes::Z, "##./.##/..."},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(picture(c.shape), c.grid) << c.name;
        EXPECT_EQ(c.shape.cells.size(), c.shape.size * c.shape.size) << c.name;
    }
}

TEST(Shapes, QuarterTurnsOfTAndI) {
    struct Case {
        char const* name;
        PieceShape const& shape;
        // A clockwise turn takes row r, column c to row c, column size - 1 - r: the T's nub goes
        // from (0, 1) to (1, 2), and the I's row 1 becomes column 2. The other way gives row size
        // - 1 - c, column r.
        bool counterClockwise;
        char const* grid;
    } const cases[] = {
        {"T clockwise: nub right", Shapes::T, false, ".#./.##/.#."},
        {"T counter-clockwise: nub left", Shapes::T, true, ".#./##./.#."},
        {"I clockwise: column 2", Shapes::I, false, "..#./..#./..#./..#."},
        {"I counter-clockwise: column 1", Shapes::I, true, ".#../.#../.#../.#.."},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(picture(c.shape.rotated(c.counterClockwise)), c.grid) << c.name;
    }
}

TEST(Shapes, TurnsKeepFourBlocksAndFourTurnsGiveTheSpawnGrid) {
    for (PieceShape const* spawn : Shapes::ALL) {
        for (bool ccw : {false, true}) {
            // A copy, so the spawn shape stays as the reference while this one turns.
            PieceShape shape = *spawn;
            for (int turn = 1; turn <= 8; ++turn) {
                shape = shape.rotated(ccw);
                EXPECT_EQ(blocks(shape), 4) << picture(*spawn) << " turn " << turn;
                EXPECT_EQ(shape.size, spawn->size);
                // True at turns 4 and 8, so a second full circle must not drift either.
                if (turn % 4 == 0) {
                    EXPECT_EQ(shape, *spawn) << picture(*spawn);
                }
            }
            // One turn each way cancels out.
            EXPECT_EQ(spawn->rotated(ccw).rotated(!ccw), *spawn);
        }
    }
}

TEST(Direction, OffsetsAndUnknownValues) {
    struct Case {
        unsigned value;
        int dx;
        int dy;
    } const cases[] = {{0, -1, 0}, {1, 1, 0}, {2, 0, -1}, {3, 0, 1}, {4, 0, 0}, {99, 0, 0}};
    // The values 4 and 99 lie past the four moves and must give no offset, so an unexpected
    // direction moves nothing.
    for (Case const& c : cases) {
        DirectionOffset d = offsetOf(static_cast<Direction>(c.value));
        EXPECT_EQ(d.dx, c.dx) << c.value;
        EXPECT_EQ(d.dy, c.dy) << c.value;
    }
}

} // namespace
