// Shapes: the spawn grid of every piece kind, and the table of them by PieceType.
#pragma once

#include "game/pieceshape.h"
#include "game/piecetype.h"

namespace Shapes {

extern PieceShape const I;
extern PieceShape const J;
extern PieceShape const L;
extern PieceShape const O;
extern PieceShape const S;
extern PieceShape const T;
extern PieceShape const Z;

// Indexed by PieceType: I, O, L, J, S, T, Z.
extern PieceShape const* const ALL[PIECE_KIND_COUNT];

} // namespace Shapes
