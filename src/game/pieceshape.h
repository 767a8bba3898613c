// PieceShape: a square grid of cells, the rotation box of a piece.
#pragma once

#include <cstdint>
#include <vector>

struct PieceShape {
    // Row-major, size x size entries; row 0 is the top row.
    std::vector<bool> cells;
    uint32_t size = 0;

    bool at(uint32_t row, uint32_t column) const { return cells[row * size + column]; }
    // Turns the grid a quarter turn about its centre, in place (no allocation).
    void rotate(bool counterClockwise);
    // The grid turned a quarter turn about its centre; same size.
    PieceShape rotated(bool counterClockwise) const;

    bool operator==(PieceShape const&) const = default;
};
