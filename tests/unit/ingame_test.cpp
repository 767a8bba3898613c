// The running game: queue and bags, hold, pause, the drawing of previews and hold, and
// the normal mode's game over.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/hid.h"
#include "states/playing.h"
#include "support/support.h"

using testsupport::stepFrame;

namespace {

char letter(PieceType type) {
    return "IOLJSTZ.?"[static_cast<unsigned>(type)];
}

std::string queueOf(Ingame const& game) {
    std::string out;
    for (PieceType type : game.getQueue()) {
        out += letter(type);
    }
    return out;
}

// The test host's clock reads 0 ms when the game is built, so the generator starts at
// state 3: its bags are ZSITLOJ, JSLIOZT, JTOLIZS.
class IngameTest : public testsupport::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        auto state = std::make_unique<Playing>();
        playing = state.get();
        Game::get().setState(std::move(state), false, false);
    }
    void hardDrop() {
        stepFrame(KEY_DUP);
        stepFrame(0);
    }
    char current() const { return letter(playing->getPiece().type); }
    Playing* playing = nullptr;
};

TEST_F(IngameTest, StartsWithTheFirstPieceOfABagAndSixQueued) {
    EXPECT_EQ(current(), 'Z');
    EXPECT_EQ(queueOf(*playing), "SITLOJ");
    EXPECT_EQ(playing->getHold(), PieceType::NONE);
    EXPECT_FALSE(playing->isHoldUsed());
    EXPECT_EQ(playing->getPiece().pos.x, 4);
    EXPECT_EQ(playing->getPiece().pos.y, 0);
    // The first seven pieces are the seven kinds.
    std::string seven = current() + queueOf(*playing);
    std::sort(seven.begin(), seven.end());
    EXPECT_EQ(seven, "IJLOSTZ");
}

TEST_F(IngameTest, ALockTakesTheNextPieceAndTopsTheQueueUp) {
    hardDrop(); // 6 queued: take one, 5 remain, nothing appended
    EXPECT_EQ(current(), 'S');
    EXPECT_EQ(queueOf(*playing), "ITLOJ");
    hardDrop(); // 5 queued: take one, 4 < 5, a bag is appended
    EXPECT_EQ(current(), 'I');
    EXPECT_EQ(queueOf(*playing), "TLOJJSLIOZT");
    EXPECT_EQ(playing->getBoard().piecesPlaced, 2u);
}

TEST_F(IngameTest, HoldRules) {
    // The first hold keeps the piece and brings in the next one.
    stepFrame(KEY_A);
    EXPECT_EQ(letter(playing->getHold()), 'Z');
    EXPECT_EQ(current(), 'S');
    EXPECT_EQ(queueOf(*playing), "ITLOJ");
    EXPECT_TRUE(playing->isHoldUsed());

    // A second hold on the same piece does nothing (X is also bound to hold).
    stepFrame(0);
    stepFrame(KEY_X);
    EXPECT_EQ(letter(playing->getHold()), 'Z');
    EXPECT_EQ(current(), 'S');

    // A hold in the frame of a lock applies to the piece just spawned, and exchanges.
    stepFrame(KEY_DUP | KEY_A);
    EXPECT_EQ(playing->getBoard().piecesPlaced, 1u);
    EXPECT_EQ(letter(playing->getHold()), 'I');
    EXPECT_EQ(current(), 'Z');
    // The exchange leaves the queue alone (the lock took the I from it).
    EXPECT_EQ(queueOf(*playing), "TLOJJSLIOZT");
}

TEST_F(IngameTest, HeldPieceComesBackAtTheSpawnInStateZero) {
    stepFrame(KEY_A); // Z held, S falls
    stepFrame(0);
    hardDrop();                    // S locks, I falls
    stepFrame(KEY_B | KEY_DRIGHT); // turn and move the I
    ASSERT_EQ(playing->getPiece().rotation, 1u);
    stepFrame(KEY_A);
    Piece const& piece = playing->getPiece();
    EXPECT_EQ(letter(piece.type), 'Z');
    EXPECT_EQ(letter(playing->getHold()), 'I');
    EXPECT_EQ(piece.rotation, 0u);
    EXPECT_EQ(piece.pos.x, 4);
    EXPECT_EQ(piece.pos.y, 0);
}

TEST_F(IngameTest, StartOpensThePauseAndThePieceStaysPut) {
    Game& game = Game::get();
    stepFrame(KEY_START | KEY_DLEFT | KEY_DUP);
    EXPECT_EQ(game.stateCount(), 2u);
    EXPECT_EQ(playing->getPiece().pos.x, 4);
    EXPECT_EQ(playing->getBoard().piecesPlaced, 0u);
    // Frozen below the pause screen.
    double const fall = playing->getPiece().fallTimer;
    stepFrame(0);
    EXPECT_EQ(playing->getPiece().fallTimer, fall);
    EXPECT_EQ(playing->getPiece().pos.x, 4);
    stepFrame(KEY_START);
    EXPECT_EQ(game.stateCount(), 1u);
    stepFrame(0);
    EXPECT_GT(playing->getPiece().fallTimer, fall);
}

TEST_F(IngameTest, SelectDoesNothingInTheNormalMode) {
    hardDrop();
    stepFrame(KEY_SELECT);
    EXPECT_EQ(playing->getBoard().piecesPlaced, 1u);
    EXPECT_EQ(current(), 'S');
    EXPECT_EQ(Game::get().stateCount(), 1u);
}

TEST_F(IngameTest, ResetStartsAfreshAndContinuesTheSequence) {
    stepFrame(KEY_A);
    hardDrop();
    playing->reset();
    EXPECT_EQ(playing->getBoard().piecesPlaced, 0u);
    EXPECT_EQ(std::count(playing->getBoard().cells.begin(), playing->getBoard().cells.end(),
                         PieceType::NONE),
              200);
    EXPECT_EQ(playing->getHold(), PieceType::NONE);
    EXPECT_FALSE(playing->isHoldUsed());
    // The generator is not re-seeded: the second bag is already queued, so the new game
    // starts with the third.
    EXPECT_EQ(current(), 'J');
    EXPECT_EQ(queueOf(*playing), "TOLIZS");
}

TEST_F(IngameTest, PreviewsHoldPieceAndGhostGeometry) {
    Game::get().getConfig().useTextures = false;
    stepFrame(KEY_A); // Z held; S falls; previews I T L O J
    std::vector<std::string> blocks;
    for (std::string const& line : stepFrame(0)) {
        if (line.rfind("rect top ", 0) == 0 && line.find(" 11 11 0.5 ") != std::string::npos) {
            blocks.push_back(line);
        }
    }
    std::sort(blocks.begin(), blocks.end());

    auto cell = [](int x, int y, char const* colour) {
        return "rect top " + std::to_string(x) + " " + std::to_string(y) + " 11 11 0.5 " + colour;
    };
    char const* I = "0xFFDEAF41";
    char const* O = "0xFF3ED3F7";
    char const* L = "0xFF3595EF";
    char const* J = "0xFFBF8319";
    char const* S = "0xFF5CC666";
    char const* T = "0xFFAC51B4";
    char const* Z = "0xFF4D62EF";
    char const* ghostS = "0x645CC666";
    std::vector<std::string> expected = {
        // The falling S at its spawn, its ghost on the floor (rows 18 and 19).
        cell(200, 10, S), cell(211, 10, S), cell(189, 21, S), cell(200, 21, S),
        cell(200, 208, ghostS), cell(211, 208, ghostS), cell(189, 219, ghostS),
        cell(200, 219, ghostS),
        // Previews, each in three rows from y 21; column x 266, 277 for the O.
        cell(266, 21, I), cell(277, 21, I), cell(288, 21, I), cell(299, 21, I), //
        cell(277, 54, T), cell(266, 65, T), cell(277, 65, T), cell(288, 65, T), //
        cell(288, 87, L), cell(266, 98, L), cell(277, 98, L), cell(288, 98, L), //
        cell(277, 120, O), cell(288, 120, O), cell(277, 131, O), cell(288, 131, O),
        cell(266, 153, J), cell(266, 164, J), cell(277, 164, J), cell(288, 164, J),
        // The held Z: a 3 x 3 grid at (101, 21).
        cell(101, 21, Z), cell(112, 21, Z), cell(112, 32, Z), cell(123, 32, Z)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(blocks, expected);
}

TEST_F(IngameTest, GameOverOneFrameAfterTheOverlappingSpawn) {
    Game& game = Game::get();
    // The Z cannot fall (a block under its left cell), and the S needs the Z's cells.
    playing->getBoard().at(4, 1) = PieceType::J;
    stepFrame(KEY_DUP);
    ASSERT_TRUE(playing->getPiece().dead);
    EXPECT_EQ(current(), 'S');
    EXPECT_EQ(game.stateCount(), 1u);
    stepFrame(0);
    EXPECT_EQ(game.stateCount(), 2u);
    EXPECT_NE(game.activeState(), playing);
    // B on the game-over screen ends the game: the stack holds one new screen.
    stepFrame(KEY_B);
    EXPECT_EQ(game.stateCount(), 1u);
}

} // namespace
