// Ingame: the running game — board, falling piece, piece generator, queue and hold.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "game/board.h"
#include "game/piece.h"
#include "game/piecetype.h"
#include "state.h"
#include "util/vector2.h"

class Ingame : public State {
public:
    Ingame();

    // One frame of play: START opens the pause screen, else the piece, the next piece
    // after a lock, and hold.
    void update(double dt) override;
    // The top screen only; the modes draw the bottom one.
    void draw(bool bottom) const override;
    // A new game in this object; the generator is not re-seeded.
    virtual void reset();

    // The piece generator (pcg32_fast): one 32-bit draw, advancing the state.
    static uint32_t nextRandom(uint64_t& state);
    // A draw below n (n >= 1) without modulo bias.
    static uint32_t boundedRandom(uint64_t& state, uint32_t n);
    // The seven kinds, shuffled.
    static std::array<PieceType, PIECE_KIND_COUNT> newBag(uint64_t& state);

    Board const& getBoard() const { return board; }
    Board& getBoard() { return board; }
    Piece const& getPiece() const { return piece; }
    Piece& getPiece() { return piece; }
    std::deque<PieceType> const& getQueue() const { return queue; }
    PieceType getHold() const { return hold; }
    bool isHoldUsed() const { return holdUsed; }
    // The generator's state when the current game began: the same state deals the same
    // pieces (a replay starts from it).
    uint64_t getStartState() const { return startState; }

protected:
    Board board;
    uint32_t cellSize;
    Vector2<float> boardPos;
    uint64_t rng;
    uint32_t previewCount;
    std::deque<PieceType> queue;
    Piece piece;
    PieceType hold;
    bool holdUsed = false;

private:
    uint64_t startState = 0;

    void appendBag();
    // Spawns the front of the queue and tops the queue up to previewCount.
    void takeNext();
};
