// PieceShape: quarter turns of a cell grid.
#include "game/pieceshape.h"

PieceShape PieceShape::rotated(bool counterClockwise) const {
    PieceShape out{std::vector<bool>(cells.size(), false), size};
    for (uint32_t r = 0; r < size; ++r) {
        for (uint32_t c = 0; c < size; ++c) {
            if (!at(r, c)) {
                continue;
            }
            if (counterClockwise) {
                out.cells[(size - 1 - c) * size + r] = true;
            } else {
                out.cells[c * size + (size - 1 - r)] = true;
            }
        }
    }
    return out;
}
