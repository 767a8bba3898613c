// Ingame: the device's input into the rules, their events into sounds and screens, and the
// top-screen drawing of a game.
#include "states/ingame.h"

#include "game.h"
#include "game/frameinput.h"
#include "game/shapes.h"
#include "gui/screensize.h"
#include "platform/os.h"
#include "sound.h"
#include "states/overlays.h"

// Settings cannot change while a game lives (their screens are reached from the menu only),
// so those at its start are its rules. Built before the base, hence through Game::get().
Ingame::Ingame(uint16_t goal)
    : Ingame(PlayRules::of(Game::get().getConfig(), Game::get().getKeybinds()), osGetTime(), goal) {
}

Ingame::Ingame(PlayRules const& rules, uint64_t seed, uint16_t goal)
    : round(rules, seed, goal), cellSize(230 / round.getBoard().height),
      boardPos{(float(TOP_SCREEN.x) - round.getBoard().width * cellSize) * 0.5f, 10.0f} {}

void Ingame::reset() {
    round.reset();
}

void Ingame::update(double dt) {
    react(round.step(FrameInput::read(dt)));
}

void Ingame::react(PlayEvents const& events) {
    Sound::get().play(events);
    if (events.has(PlayEvents::PAUSED)) {
        game.pushState(makePaused(*this), false, false);
    } else if (events.has(PlayEvents::TOPPED_OUT)) {
        game.pushState(makeResults(*this), false, false);
    }
}

void Ingame::draw(bool bottom) const {
    if (bottom) {
        return;
    }
    clear(false);
    Board const& board = round.getBoard();
    board.draw(boardPos, cellSize, 1.75f, 1.0f);
    round.getPiece().draw(boardPos, cellSize);

    float const cell = static_cast<float>(cellSize);
    PieceQueue const& queue = round.getQueue();
    // Every preview takes three rows, its blocks starting in the first of them.
    unsigned row = 1;
    for (uint32_t k = 0; k < round.getPreviewCount(); ++k) {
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

    PieceType const hold = round.getHold();
    if (isPiece(hold)) {
        PieceShape const& shape = *Shapes::ALL[static_cast<uint32_t>(hold)];
        Piece::draw({boardPos.x - (shape.size + 1) * cell, boardPos.y + cell}, cellSize, shape,
                    hold);
    }
}
