// Playing: the endless mode's bottom screen.
#include "states/playing.h"

void Playing::draw(bool bottom) const {
    if (bottom) {
        clear(true);
        return;
    }
    Ingame::draw(false);
}
