// Board: row clearing and drawing of the playfield.
#include "game/board.h"

#include <algorithm>

#include "game.h"
#include "gui/colorstextures.h"
#include "gui/gui.h"
#include "platform/c2d.h"

Board::Board(unsigned long width, unsigned long height)
    : width(width), height(height), cells(width * height, PieceType::NONE) {}

void Board::reset() {
    std::fill(cells.begin(), cells.end(), PieceType::NONE);
    piecesPlaced = 0;
    linesCleared = 0;
}

void Board::clearLines() {
    auto row = [this](unsigned y) { return cells.begin() + y * width; };
    for (unsigned y = 0; y < height; ++y) {
        if (std::find(row(y), row(y + 1), PieceType::NONE) != row(y + 1)) {
            continue;
        }
        ++linesCleared;
        // Every row above moves down one; the rows below y were already examined and the
        // row now at y was found not full, so the scan goes on at y + 1.
        std::copy_backward(row(0), row(y), row(y + 1));
        std::fill(row(0), row(1), PieceType::NONE);
    }
}

void Board::draw(Vector2<float> pos, unsigned long cellSize, float outlineThickness,
                 float gridThickness) const {
    Theme const& theme = Game::get().getTheme();
    float const cell = static_cast<float>(cellSize);
    float const w = width * cell;
    float const h = height * cell;
    float const t = gridThickness;

    GUI::drawOutline(pos, {w, h}, outlineThickness, theme.boardOutline, 0.1f);
    // No line below the last row or right of the last column: the frame covers them.
    for (unsigned y = 0; y < height; ++y) {
        C2D_DrawRectSolid(pos.x - t, pos.y + y * cell - t, 0.0f, w + t, t, theme.grid);
    }
    for (unsigned x = 0; x < width; ++x) {
        C2D_DrawRectSolid(pos.x + x * cell - t, pos.y - t, 0.0f, t, h + t, theme.grid);
    }
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            Textures::drawBlock({pos.x + x * cell, pos.y + y * cell}, cellSize,
                                static_cast<unsigned>(at(x, y)), false);
        }
    }
}
