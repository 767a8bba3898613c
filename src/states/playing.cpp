// Playing: the endless mode's loss rule and bottom screen.
#include "states/playing.h"

#include "game.h"
#include "states/overlays.h"

void Playing::update(double dt) {
    // One frame after the overlapping spawn, so that piece is drawn once.
    if (piece.dead) {
        game.pushState(makeResults(*this), false, false);
        return;
    }
    Ingame::update(dt);
}

void Playing::draw(bool bottom) const {
    if (bottom) {
        clear(true);
        return;
    }
    Ingame::draw(false);
}
