// Wallkicks: the rotation-system kick tables with y counted downwards.
#include "game/wallkicks.h"

namespace Wallkicks {

// clang-format off
// One line per test; pairs for the changes 0->3, 0->1, 1->0, 1->2, 2->1, 2->3, 3->2, 3->0.
int8_t const I[SIZE] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  //
    -1, 0,  -2, 0,  2,  0,  -1, 0,  1,  0,  2,  0,  -2, 0,  1,  0,  //
    2,  0,  1,  0,  -1, 0,  2,  0,  -2, 0,  -1, 0,  1,  0,  -2, 0,  //
    -1, -2, -2, 1,  2,  -1, -1, -2, 1,  2,  2,  -1, -2, 1,  1,  2,  //
    2,  1,  1,  -2, -1, 2,  2,  1,  -2, -1, -1, 2,  1,  -2, -2, -1, //
};

int8_t const OTHERS[SIZE] = {
    0, 0,  0,  0,  0, 0,  0, 0,  0,  0,  0, 0,  0,  0,  0,  0,  //
    1, 0,  -1, 0,  1, 0,  1, 0,  -1, 0,  1, 0,  -1, 0,  -1, 0,  //
    1, -1, -1, -1, 1, 1,  1, 1,  -1, -1, 1, -1, -1, 1,  -1, 1,  //
    0, 2,  0,  2,  0, -2, 0, -2, 0,  2,  0, 2,  0,  -2, 0,  -2, //
    1, 2,  -1, 2,  1, -2, 1, -2, -1, 2,  1, 2,  -1, -2, -1, -2, //
};

// clang-format on

} // namespace Wallkicks
