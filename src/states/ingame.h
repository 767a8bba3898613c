// Ingame: the running game's screen — its rules (a Round) stepped by the device's input,
// the screens and sounds that answer what happened, and the top-screen drawing.
#pragma once

#include <cstdint>

#include "game/board.h"
#include "game/piece.h"
#include "game/piecetype.h"
#include "game/round.h"
#include "state.h"
#include "util/vector2.h"

class Ingame : public State {
public:
    // One frame of play on the device's input, then the answer to its events.
    void update(double dt) override;
    // The top screen only; the modes draw the bottom one.
    void draw(bool bottom) const override;
    // A new game in this object; the generator is not re-seeded.
    virtual void reset();

    Round const& getRound() const { return round; }
    Board const& getBoard() const { return round.getBoard(); }
    Board& getBoard() { return round.getBoard(); }
    Piece const& getPiece() const { return round.getPiece(); }
    Piece& getPiece() { return round.getPiece(); }
    PieceQueue const& getQueue() const { return round.getQueue(); }
    PieceType getHold() const { return round.getHold(); }
    bool isHoldUsed() const { return round.isHoldUsed(); }
    // The generator's state when the current game began: the same state deals the same
    // pieces (a replay starts from it).
    uint64_t getStartState() const { return round.getStartState(); }

protected:
    // Under the live settings and bindings, seeded from the wall clock; a goal of 0 is the
    // endless mode.
    explicit Ingame(uint16_t goal);
    // Under the rules given, from the generator state given.
    Ingame(PlayRules const& rules, uint64_t seed, uint16_t goal);
    // The sounds of the frame's events, and the pause or game-over screen they open.
    virtual void react(PlayEvents const& events);

    Round round;
    uint32_t cellSize;
    Vector2<float> boardPos;
};
