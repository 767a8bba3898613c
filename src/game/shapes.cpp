// Shapes: the spawn grids (rotation state 0), top row first.
#include "game/shapes.h"

namespace Shapes {

PieceShape const I{{0, 0, 0, 0, //
                    1, 1, 1, 1, //
                    0, 0, 0, 0, //
                    0, 0, 0, 0},
                   4};
PieceShape const J{{1, 0, 0, //
                    1, 1, 1, //
                    0, 0, 0},
                   3};
PieceShape const L{{0, 0, 1, //
                    1, 1, 1, //
                    0, 0, 0},
                   3};
PieceShape const O{{1, 1, //
                    1, 1},
                   2};
PieceShape const S{{0, 1, 1, //
                    1, 1, 0, //
                    0, 0, 0},
                   3};
PieceShape const T{{0, 1, 0, //
                    1, 1, 1, //
                    0, 0, 0},
                   3};
PieceShape const Z{{1, 1, 0, //
                    0, 1, 1, //
                    0, 0, 0},
                   3};

// Addresses only, so this table is ready before any dynamic initialisation.
PieceShape const* const ALL[PIECE_KIND_COUNT] = {&I, &O, &L, &J, &S, &T, &Z};

} // namespace Shapes
