// PieceType: the seven piece kinds plus the empty and out-of-board cell values.
#pragma once

#include <cstdint>

// The values index the shapes, the block images and colours, and are stored in board
// cells, so they are fixed.
enum class PieceType : uint32_t {
    I = 0,
    O = 1,
    L = 2,
    J = 3,
    S = 4,
    T = 5,
    Z = 6,
    NONE = 7,
    INVALID = 8,
};

constexpr unsigned PIECE_KIND_COUNT = 7;

// Whether the value is one of the seven kinds (NONE and INVALID are never drawn).
constexpr bool isPiece(PieceType type) {
    return static_cast<uint32_t>(type) < PIECE_KIND_COUNT;
}
