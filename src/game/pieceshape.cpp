// PieceShape: quarter turns of a cell grid.
#include "game/pieceshape.h"

#include <array>
#include <cstddef>

void PieceShape::rotate(bool counterClockwise) {
    // Every cell moves, so the turn reads from a copy: on the stack for any real piece,
    // on the heap only for grids past 8 x 8.
    constexpr std::size_t STACK_CELLS = 64;
    std::size_t const n = cells.size();
    std::array<bool, STACK_CELLS> small{};
    std::vector<bool> large;
    if (n > STACK_CELLS) {
        large = cells;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (n <= STACK_CELLS) {
            small[i] = cells[i];
        }
        cells[i] = false;
    }
    for (uint32_t r = 0; r < size; ++r) {
        for (uint32_t c = 0; c < size; ++c) {
            std::size_t const i = std::size_t(r) * size + c;
            if (!(n <= STACK_CELLS ? small[i] : large[i])) {
                continue;
            }
            if (counterClockwise) {
                cells[(size - 1 - c) * size + r] = true;
            } else {
                cells[c * size + (size - 1 - r)] = true;
            }
        }
    }
}

PieceShape PieceShape::rotated(bool counterClockwise) const {
    PieceShape out = *this;
    out.rotate(counterClockwise);
    return out;
}
