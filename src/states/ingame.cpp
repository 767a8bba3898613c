// Ingame: the piece generator, the queue, hold, and the top-screen drawing of a game.
#include "states/ingame.h"

#include "game.h"
#include "game/shapes.h"
#include "gui/screens.h"
#include "platform/hid.h"
#include "platform/os.h"
#include "sound.h"
#include "states/overlays.h"

Ingame::Ingame()
    : board(10, 20),
      cellSize(230 / board.height), boardPos{(float(TOP_SCREEN.x) - board.width * cellSize) * 0.5f,
                                             10.0f},
      rng(osGetTime() | 3), previewCount(5), piece(board, PieceType::I), hold(PieceType::NONE) {
    Ingame::reset();
}

uint32_t Ingame::nextRandom(uint64_t& state) {
    uint64_t const old = state;
    state = old * 0x5851F42D4C957F2DULL;
    return static_cast<uint32_t>((old ^ (old >> 22)) >> (22 + (old >> 61)));
}

uint32_t Ingame::boundedRandom(uint64_t& state, uint32_t n) {
    // (2^32 - n) mod n, in 32-bit arithmetic.
    uint32_t const threshold = (0u - n) % n;
    for (;;) {
        uint32_t const r = nextRandom(state);
        if (r >= threshold) {
            return r % n;
        }
    }
}

std::array<PieceType, PIECE_KIND_COUNT> Ingame::newBag(uint64_t& state) {
    std::array<PieceType, PIECE_KIND_COUNT> bag = {PieceType::I, PieceType::O, PieceType::L,
                                                   PieceType::J, PieceType::S, PieceType::T,
                                                   PieceType::Z};
    for (uint32_t count = PIECE_KIND_COUNT; count >= 2; --count) {
        uint32_t const i = boundedRandom(state, count);
        std::swap(bag[i], bag[count - 1]);
    }
    return bag;
}

void Ingame::appendBag() {
    for (PieceType type : newBag(rng)) {
        queue.push_back(type);
    }
}

void Ingame::takeNext() {
    piece.reset(queue.front());
    queue.pop_front();
    if (queue.size() < previewCount) {
        appendBag();
    }
}

void Ingame::reset() {
    board.reset();
    queue.clear();
    startState = rng;
    appendBag();
    piece.reset(queue.front());
    queue.pop_front();
    hold = PieceType::NONE;
    holdUsed = false;
}

void Ingame::update(double dt) {
    unsigned long const keysDown = hidKeysDown();
    if (keysDown & KEY_START) {
        game.pushState(makePaused(*this), false, false);
        return;
    }
    Sound::Watch const sounds(*this, keysDown); // heard when this frame's play is done

    piece.update(dt, keysDown);
    if (piece.locked()) {
        holdUsed = false;
        takeNext();
    }

    // Once per piece; a hold in the frame of a lock applies to the piece just spawned.
    if (!holdUsed && game.isPressed(keysDown, Keybinds::Action::HOLD)) {
        holdUsed = true;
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

void Ingame::draw(bool bottom) const {
    if (bottom) {
        return;
    }
    clear(false);
    board.draw(boardPos, cellSize, 1.75f, 1.0f);
    piece.draw(boardPos, cellSize);

    float const cell = static_cast<float>(cellSize);
    // Every preview takes three rows, its blocks starting in the first of them.
    unsigned row = 1;
    for (uint32_t k = 0; k < previewCount; ++k) {
        PieceType const type = queue[k];
        unsigned column = board.width + 1;
        if (type == PieceType::O) {
            column = board.width + 2;
        }
        if (type == PieceType::I) {
            row -= 1;
        }
        PieceShape const& shape = *Shapes::ALL[static_cast<uint32_t>(type)];
        Piece::draw({boardPos.x + column * cell, boardPos.y + row * cell}, cellSize, shape, type);
        row += shape.size + (type == PieceType::O ? 1 : 0);
    }

    if (isPiece(hold)) {
        PieceShape const& shape = *Shapes::ALL[static_cast<uint32_t>(hold)];
        Piece::draw({boardPos.x - (shape.size + 1) * cell, boardPos.y + cell}, cellSize, shape,
                    hold);
    }
}
