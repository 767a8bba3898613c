// Round: the generator, the queue, hold, and each mode's frame.
#include "game/round.h"

#include <utility>

Round::Round(PlayRules const& rules, uint64_t seed, uint16_t goal)
    : rules(rules), board(10, 20), rng(seed | 3), piece(board, this->rules, happened, PieceType::I),
      goal(goal) {
    reset();
}

uint32_t Round::nextRandom(uint64_t& state) {
    uint64_t const old = state;
    state = old * 0x5851F42D4C957F2DULL;
    return static_cast<uint32_t>((old ^ (old >> 22)) >> (22 + (old >> 61)));
}

uint32_t Round::boundedRandom(uint64_t& state, uint32_t n) {
    // (2^32 - n) mod n, in 32-bit arithmetic.
    uint32_t const threshold = (0u - n) % n;
    for (;;) {
        uint32_t const r = nextRandom(state);
        if (r >= threshold) {
            return r % n;
        }
    }
}

std::array<PieceType, PIECE_KIND_COUNT> Round::newBag(uint64_t& state) {
    std::array<PieceType, PIECE_KIND_COUNT> bag = {PieceType::I, PieceType::O, PieceType::L,
                                                   PieceType::J, PieceType::S, PieceType::T,
                                                   PieceType::Z};
    for (uint32_t count = PIECE_KIND_COUNT; count >= 2; --count) {
        uint32_t const i = boundedRandom(state, count);
        std::swap(bag[i], bag[count - 1]);
    }
    return bag;
}

void Round::appendBag() {
    for (PieceType type : newBag(rng)) {
        queue.push_back(type);
    }
}

void Round::takeNext() {
    piece.reset(queue.front());
    queue.pop_front();
    if (queue.size() < previewCount) {
        appendBag();
    }
}

void Round::reset() {
    board.reset();
    queue.clear();
    startState = rng;
    appendBag();
    piece.reset(queue.front());
    queue.pop_front();
    hold = PieceType::NONE;
    holdUsed = false;
    sprintTime = 0;
    startTimer = 0;
    shown = Progress{};
}

double Round::pps() const {
    // A running frame of dt 0 (the host's very first frame can be one) would divide by 0.
    return sprintTime > 0 ? board.piecesPlaced / sprintTime : 0.0;
}

PlayEvents const& Round::step(FrameInput const& in) {
    happened.clear();
    if (goal > 0) {
        sprint(in);
    } else if (piece.dead) {
        // One frame after the overlapping spawn, so that piece is drawn once.
        happened.add(PlayEvents::TOPPED_OUT);
    } else {
        play(in);
    }
    return happened;
}

void Round::sprint(FrameInput const& in) {
    if (in.down & KEY_SELECT) {
        reset();
        happened.add(PlayEvents::RESTARTED);
        return;
    }
    if (in.down & KEY_START) {
        // The pause; the clock does not run in this frame.
        play(in);
        return;
    }
    // Checked before the loss, so a goal reached by a dead spawn still counts.
    if (board.linesCleared >= goal) {
        happened.add(PlayEvents::FINISHED);
        return;
    }
    if (piece.dead) {
        happened.add(PlayEvents::TOPPED_OUT);
        return;
    }
    if (startTimer < startDelay) {
        startTimer += in.dt;
        return;
    }
    // The clock runs before the piece, so the frame of the last clear is counted.
    sprintTime += in.dt;
    shown = Progress{board.linesCleared, sprintTime, pps()};
    happened.add(PlayEvents::CLOCK_RAN);
    play(in);
}

void Round::play(FrameInput const& in) {
    if (in.down & KEY_START) {
        happened.add(PlayEvents::PAUSED);
        return;
    }
    piece.update(in.dt, in.down, in.held);
    if (piece.locked()) {
        holdUsed = false;
        takeNext();
    }

    // Once per piece; a hold in the frame of a lock applies to the piece just spawned.
    if (!holdUsed && rules.pressed(in.down, Keybinds::Action::HOLD)) {
        holdUsed = true;
        happened.add(PlayEvents::HELD);
        PieceType const current = piece.type;
        if (hold == PieceType::NONE) {
            hold = current;
            takeNext();
        } else {
            piece.reset(hold);
            hold = current;
        }
    }
}
