// The kick tables: the published offsets (y downwards) at their test-major byte places.
#include <gtest/gtest.h>

#include "game/wallkicks.h"

namespace {

// A kick offset in cells. With y downwards, a dy of -1 is one row up.
struct Pair {
    int dx;
    int dy;
};

// Written as the tables are usually published: one row per rotation change t, the five
// tests across.
Pair const I_BY_CHANGE[8][5] = {
    {{0, 0}, {-1, 0}, {2, 0}, {-1, -2}, {2, 1}}, // 0 -> 3
    {{0, 0}, {-2, 0}, {1, 0}, {-2, 1}, {1, -2}}, // 0 -> 1
    {{0, 0}, {2, 0}, {-1, 0}, {2, -1}, {-1, 2}}, // 1 -> 0
    {{0, 0}, {-1, 0}, {2, 0}, {-1, -2}, {2, 1}}, // 1 -> 2
    {{0, 0}, {1, 0}, {-2, 0}, {1, 2}, {-2, -1}}, // 2 -> 1
    {{0, 0}, {2, 0}, {-1, 0}, {2, -1}, {-1, 2}}, // 2 -> 3
    {{0, 0}, {-2, 0}, {1, 0}, {-2, 1}, {1, -2}}, // 3 -> 2
    {{0, 0}, {1, 0}, {-2, 0}, {1, 2}, {-2, -1}}, // 3 -> 0
};
// Same row order as above: row 2r is the turn from r to r - 1 and row 2r + 1 the turn from r to r
// + 1, both modulo 4.
Pair const OTHERS_BY_CHANGE[8][5] = {
    {{0, 0}, {1, 0}, {1, -1}, {0, 2}, {1, 2}},     // 0 -> 3
    {{0, 0}, {-1, 0}, {-1, -1}, {0, 2}, {-1, 2}},  // 0 -> 1
    {{0, 0}, {1, 0}, {1, 1}, {0, -2}, {1, -2}},    // 1 -> 0
    {{0, 0}, {1, 0}, {1, 1}, {0, -2}, {1, -2}},    // 1 -> 2
    {{0, 0}, {-1, 0}, {-1, -1}, {0, 2}, {-1, 2}},  // 2 -> 1
    {{0, 0}, {1, 0}, {1, -1}, {0, 2}, {1, 2}},     // 2 -> 3
    {{0, 0}, {-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}, // 3 -> 2
    {{0, 0}, {-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}, // 3 -> 0
};

// A test takes 16 bytes, a dx and dy pair for each of 8 changes. Test 3 of change 1 is at 48 + 2 =
// 50 and 51. Valid input is test 0 to 4 and change 0 to 7, which ends at byte 79.
Pair at(int8_t const* table, unsigned test, unsigned change) {
    return {table[16 * test + 2 * change], table[16 * test + 2 * change + 1]};
}

TEST(Wallkicks, TablesAreTestMajor) {
    struct Case {
        char const* name;
        int8_t const* table;
        // Points to rows of five, so that both expected tables fit the same field.
        Pair const (*expected)[5];
    } const cases[] = {{"I", Wallkicks::I, I_BY_CHANGE},
                       {"OTHERS", Wallkicks::OTHERS, OTHERS_BY_CHANGE}};
    for (Case const& c : cases) {
        for (unsigned t = 0; t < 8; ++t) {
            for (unsigned k = 0; k < 5; ++k) {
                // The indices swap here: the expected tables go by change first, the tested ones
                // by test first.
                Pair got = at(c.table, k, t);
                EXPECT_EQ(got.dx, c.expected[t][k].dx) << c.name << " t " << t << " k " << k;
                EXPECT_EQ(got.dy, c.expected[t][k].dy) << c.name << " t " << t << " k " << k;
            }
        }
    }
}

// Turning back undoes a kick: the tests of r -> r+1 are those of r+1 -> r negated.
TEST(Wallkicks, EveryTurnBackMirrorsTheTurn) {
    for (int8_t const* table : {Wallkicks::I, Wallkicks::OTHERS}) {
        for (unsigned r = 0; r < 4; ++r) {
            unsigned const forward = Wallkicks::changeIndex(r, false);
            unsigned const back = Wallkicks::changeIndex((r + 1) % 4, true);
            for (unsigned k = 0; k < 5; ++k) {
                EXPECT_EQ(at(table, k, forward).dx, -at(table, k, back).dx) << r << " " << k;
                EXPECT_EQ(at(table, k, forward).dy, -at(table, k, back).dy) << r << " " << k;
            }
        }
    }
}

// The index is twice the starting orientation, plus one when the flag is false: 3 gives 6 or 7.
TEST(Wallkicks, ChangeIndexAndAKnownPair) {
    EXPECT_EQ(Wallkicks::changeIndex(0, true), 0u);
    EXPECT_EQ(Wallkicks::changeIndex(0, false), 1u);
    EXPECT_EQ(Wallkicks::changeIndex(3, true), 6u);
    EXPECT_EQ(Wallkicks::changeIndex(3, false), 7u);
    // Test 3 of 0 -> 1 for the other pieces is two rows down.
    EXPECT_EQ(Wallkicks::OTHERS[16 * 3 + 2 * 1], 0);
    // Byte 51 is the dy that follows the dx at byte 50.
    EXPECT_EQ(Wallkicks::OTHERS[16 * 3 + 2 * 1 + 1], 2);
}

} // namespace
