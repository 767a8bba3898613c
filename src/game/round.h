// Round: one game's rules — board, falling piece, generator, queue, hold and how the mode
// ends — stepped by one FrameInput per frame, reporting what happened as PlayEvents.
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"
#include "game/frameinput.h"
#include "game/piece.h"
#include "game/piecequeue.h"
#include "game/piecetype.h"
#include "game/playevents.h"
#include "game/playrules.h"

class Round {
public:
    // A goal of 0 lines is the endless mode; otherwise a sprint to `goal` lines. The
    // generator starts from `seed` with its two lowest bits set.
    Round(PlayRules const& rules, uint64_t seed, uint16_t goal);
    Round(Round const&) = delete;
    Round& operator=(Round const&) = delete;

    // One frame. The events are kept until the next step.
    PlayEvents const& step(FrameInput const& in);
    PlayEvents const& events() const { return happened; }
    // A new game under the same rules; the generator is not re-seeded.
    void reset();

    // The piece generator (pcg32_fast): one 32-bit draw, advancing the state.
    static uint32_t nextRandom(uint64_t& state);
    // A draw below n (n >= 1) without modulo bias.
    static uint32_t boundedRandom(uint64_t& state, uint32_t n);
    // The seven kinds, shuffled.
    static std::array<PieceType, PIECE_KIND_COUNT> newBag(uint64_t& state);

    PlayRules const& getRules() const { return rules; }
    Board const& getBoard() const { return board; }
    Board& getBoard() { return board; }
    Piece const& getPiece() const { return piece; }
    Piece& getPiece() { return piece; }
    PieceQueue const& getQueue() const { return queue; }
    // How many of the queue's pieces are shown; the queue never holds fewer.
    uint32_t getPreviewCount() const { return previewCount; }
    PieceType getHold() const { return hold; }
    bool isHoldUsed() const { return holdUsed; }
    // The generator's state when the current game began: the same state deals the same
    // pieces.
    uint64_t getStartState() const { return startState; }

    uint16_t getGoal() const { return goal; }
    double getSprintTime() const { return sprintTime; }
    // Pieces per second so far; 0 before any time has run.
    double pps() const;

    // A running sprint frame's progress, taken after the clock ran and before the piece
    // moved (what its progress text shows).
    struct Progress {
        uint32_t lines = 0;
        double time = 0;
        double pps = 0;
    };
    Progress const& progress() const { return shown; }

private:
    // The running game's frame: START asks for the pause, else the piece, the next piece
    // after a lock, and hold.
    void play(FrameInput const& in);
    // The sprint's frame: restart, pause, finish, loss, the start wait, then the clock.
    void sprint(FrameInput const& in);
    void appendBag();
    // Spawns the front of the queue and tops the queue up to previewCount.
    void takeNext();

    PlayRules const rules;
    PlayEvents happened;
    Board board;
    uint64_t rng;
    static constexpr uint32_t previewCount = 5;
    // Never more than a bag beyond one short of the preview.
    static_assert(previewCount - 1 + PIECE_KIND_COUNT <= PieceQueue::CAPACITY);
    PieceQueue queue;
    Piece piece;
    PieceType hold = PieceType::NONE;
    bool holdUsed = false;
    uint64_t startState = 0;

    uint16_t goal;
    double sprintTime = 0;
    double startDelay = 1.0;
    double startTimer = 0;
    Progress shown;
};
