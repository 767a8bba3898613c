// The board: reset, the removal of full rows, and its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game.h"
#include "game/board.h"
#include "platform/c3d.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

// Checks a Board by writing its rows as strings, running one operation and reading the rows back
// in the same letters. A letter's place in this string is the number of its PieceType, so the
// order must match the enum, with '.' standing for NONE. fill and bottomRows convert in the two
// directions, and the row removal cases compare their results as text. The drawing tests instead
// render one frame through the headless layer and compare the lines it logged for the top screen.
char const KINDS[] = "IOLJSTZ.";

// Rows of '.' (empty) and kind letters; the last string is the bottom row.
void fill(Board& board, std::vector<std::string> const& rows) {
    // Clears the rows above the given ones and zeroes the counters, so a test that wants other
    // counter values sets them after fill.
    board.reset();
    // Three rows on a board 20 high start at row 17. There may be no more rows than the board is
    // high, and each needs a letter for every column.
    unsigned const first = board.height - rows.size();
    for (unsigned i = 0; i < rows.size(); ++i) {
        for (unsigned x = 0; x < board.width; ++x) {
            // The offset into KINDS becomes the cell's value: 'O' gives 1 and '.' gives 7. Rows
            // may hold only letters from KINDS.
            char const* k = std::strchr(KINDS, rows[i][x]);
            board.at(x, first + i) = static_cast<PieceType>(k - KINDS);
        }
    }
}

// The bottom `count` rows in the same notation.
std::vector<std::string> bottomRows(Board const& board, unsigned count) {
    std::vector<std::string> rows;
    for (unsigned y = board.height - count; y < board.height; ++y) {
        std::string row;
        for (unsigned x = 0; x < board.width; ++x) {
            row += KINDS[static_cast<unsigned>(board.at(x, y))];
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Board, ResetEmptiesEveryCellAndZeroesTheCounters) {
    Board board(10, 20);
    fill(board, {"IIIIOOLLJJ"});
    // Set to nonzero values so that the reset below has counters to undo.
    board.piecesPlaced = 7;
    board.linesCleared = 3;
    board.reset();
    ASSERT_EQ(board.cells.size(), 200u);
    for (PieceType cell : board.cells) {
        EXPECT_EQ(cell, PieceType::NONE);
    }
    EXPECT_EQ(board.piecesPlaced, 0u);
    EXPECT_EQ(board.linesCleared, 0u);
}

TEST(Board, ClearLines) {
    struct Case {
        char const* name;
        std::vector<std::string> before; // bottom rows
        std::vector<std::string> after;  // the same number of bottom rows
        unsigned cleared;
    } const cases[] = {
        {"bottom row full",
         {"T.........", "..S.......", "IIIIOOLLJJ"},
         {"..........", "T.........", "..S......."},
         1},
        {"rows 18 and 19 full, 17 partly",
         {"Z........Z", "JJJJJJJJJJ", "LLLLLLLLLL"},
         {"..........", "..........", "Z........Z"},
         2},
        {"rows 17 and 19 full, 18 not",
         {".O........", "SSSSSSSSSS", "...T......", "ZZZZZZZZZZ"},
         {"..........", "..........", ".O........", "...T......"},
         2},
        {"no full row", {"IIII.IIIII", "O........O"}, {"IIII.IIIII", "O........O"}, 0},
    };
    for (Case const& c : cases) {
        Board board(10, 20);
        fill(board, c.before);
        // Starting from 5 shows that clearLines adds to the count: two removed rows must give 7.
        board.linesCleared = 5;
        board.clearLines();
        EXPECT_EQ(bottomRows(board, c.after.size()), c.after) << c.name;
        EXPECT_EQ(board.linesCleared, 5u + c.cleared) << c.name;
        // Each removed row has to be made up for by an empty one, so the board keeps its 10 × 20
        // cells.
        EXPECT_EQ(board.cells.size(), 200u) << c.name;
    }
}

TEST(Board, BottomRowClearMovesTheTopRowDown) {
    Board board(10, 20);
    fill(board, {"IIIIOOLLJJ"});
    // One cell in the top row, far from the full one, shows that the shift reaches all the way up
    // and leaves row 0 empty.
    board.at(3, 0) = PieceType::T;
    board.clearLines();
    EXPECT_EQ(board.at(3, 1), PieceType::T);
    EXPECT_EQ(board.at(3, 0), PieceType::NONE);
}

TEST(Board, FullTopRowIsEmptiedAndCountedOnce) {
    Board board(10, 20);
    board.reset();
    for (unsigned x = 0; x < 10; ++x) {
        board.at(x, 0) = PieceType::O;
    }
    // This cell lies below the removed row and must stay where it is, since only rows above a
    // removed one move.
    board.at(0, 1) = PieceType::J;
    board.clearLines();
    EXPECT_EQ(board.linesCleared, 1u);
    for (unsigned x = 0; x < 10; ++x) {
        EXPECT_EQ(board.at(x, 0), PieceType::NONE);
    }
    EXPECT_EQ(board.at(0, 1), PieceType::J);
}

// ---- drawing ----

class BoardDraw : public testsupport::DeviceTest {
protected:
    std::vector<std::string> drawFrame(Board const& board) {
        Game& game = Game::get();
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameDrawOn(game.getTop());
        board.draw({145.0f, 10.0f}, 11, 1.75f, 1.0f);
        C3D_FrameEnd(0);
        std::vector<std::string> top;
        // The log is read after the frame has ended, and only lines for the top screen are kept.
        for (std::string const& line : host::lastFrameLog()) {
            if (line.find(" top ") != std::string::npos) {
                top.push_back(line);
            }
        }
        return top;
    }
    // Formats a colour the way the draw log prints it, with eight upper-case hex digits, so it can
    // be searched for as text.
    static std::string colour(uint32_t c) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", c);
        return buf;
    }
};

TEST_F(BoardDraw, GridLinesFrameAndBlocks) {
    // Without textures a block is logged as a plain rectangle with its colour.
    Game::get().getConfig().useTextures = false;
    Board board(10, 20);
    board.reset();
    // Opposite corners pin down both ends of the layout: cell (0, 0) lands at 145, 10 and cell (9,
    // 19) at 145 + 9 × 11 = 244, 10 + 19 × 11 = 219.
    board.at(0, 0) = PieceType::J;
    board.at(9, 19) = PieceType::I;
    std::vector<std::string> log = drawFrame(board);

    std::string const grid = colour(Game::get().getTheme().grid);
    std::string const outline = colour(Game::get().getTheme().boardOutline);
    int horizontal = 0;
    int vertical = 0;
    int frame = 0;
    std::vector<std::string> blocks;
    for (std::string const& line : log) {
        // Lines are sorted by depth, size and colour: blocks at 0.5, the outline at 0.1, the grid
        // at 0. A grid line is one longer than the cells it spans: 10 × 11 + 1 = 111 across and 20
        // × 11 + 1 = 221 down.
        if (line.find(" 0.5 ") != std::string::npos) {
            blocks.push_back(line);
        } else if (line.find(" 0.1 " + outline) != std::string::npos) {
            ++frame;
        } else if (line.find(" 111 1 0 " + grid) != std::string::npos) {
            ++horizontal;
        } else if (line.find(" 1 221 0 " + grid) != std::string::npos) {
            ++vertical;
        }
    }
    EXPECT_EQ(horizontal, 20);
    EXPECT_EQ(vertical, 10);
    EXPECT_GT(frame, 0);
    // Both first lines start one thickness above and left of the corner.
    EXPECT_NE(std::find(log.begin(), log.end(), "rect top 144 9 111 1 0 " + grid), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "rect top 144 9 1 221 0 " + grid), log.end());
    EXPECT_EQ(blocks, (std::vector<std::string>{"rect top 145 10 11 11 0.5 0xFFBF8319",
                                                "rect top 244 219 11 11 0.5 0xFFDEAF41"}));
    // Blocks come last: nothing drawn at a lower depth follows them.
    EXPECT_EQ(log.back(), blocks.back());
}

TEST_F(BoardDraw, TexturedBlocksAreTheKindsImages) {
    Game::get().getConfig().useTextures = true;
    Board board(10, 20);
    board.reset();
    // Cell (2, 5) is drawn at 145 + 2 × 11 = 167, 10 + 5 × 11 = 65. The image number follows the
    // sheet, not the place in KINDS, which is 4 for S.
    board.at(2, 5) = PieceType::S;
    std::vector<std::string> blocks;
    for (std::string const& line : drawFrame(board)) {
        if (line.find(" 0.5 ") != std::string::npos) {
            blocks.push_back(line);
        }
    }
    // The S block is image 2 of the sheet.
    EXPECT_EQ(blocks, (std::vector<std::string>{"image top romfs:/gfx/sprites.t3x 2 167 65 11 11 "
                                                "0.5 -"}));
}

} // namespace
