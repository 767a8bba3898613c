// Wallkicks: the offsets tried, in order, when a rotated piece does not fit in place.
#pragma once

#include <cstdint>

// Each table is 5 tests x 8 rotation changes x (dx, dy), test-major: the pair of test k
// and change t starts at byte 16k + 2t. The change index is 2 x (state before) + 1 for a
// clockwise turn and 2 x (state before) for a counter-clockwise one. Rows grow downwards,
// so a positive dy moves the piece down.
namespace Wallkicks {

constexpr unsigned TESTS = 5;
constexpr unsigned CHANGES = 8;
constexpr unsigned SIZE = TESTS * CHANGES * 2;

// The I piece.
extern int8_t const I[SIZE];
// J, L, S, T and Z (the O piece never rotates).
extern int8_t const OTHERS[SIZE];

// Index of the change from rotation state `from` in the given direction.
constexpr unsigned changeIndex(unsigned from, bool counterClockwise) {
    return 2 * from + (counterClockwise ? 0 : 1);
}

} // namespace Wallkicks
