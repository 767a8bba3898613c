// Board: the playfield grid, its two counters, row clearing and drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "game/piecetype.h"
#include "util/vector2.h"

class Board {
public:
    // Cells are defined by the first reset, which the owner calls before use.
    Board(unsigned long width, unsigned long height);

    // Empties every cell and zeroes both counters.
    void reset();
    // Removes every full row in one pass from the top; each adds 1 to linesCleared.
    void clearLines();
    // Frame, grid lines and blocks with the top-left cell corner at pos.
    void draw(Vector2<float> pos, unsigned long cellSize, float outlineThickness,
              float gridThickness) const;

    // Cell (x, y); the caller keeps x and y inside the board.
    PieceType& at(unsigned x, unsigned y) { return cells[y * width + x]; }
    PieceType at(unsigned x, unsigned y) const { return cells[y * width + x]; }

    // Read and written directly by the falling piece and the game modes.
    uint32_t width;
    uint32_t height;
    // Row-major; NONE for an empty cell, never INVALID.
    std::vector<PieceType> cells;
    uint32_t piecesPlaced = 0;
    uint32_t linesCleared = 0;
};
