// State: binding a screen to the application object.
#include "state.h"

#include "game.h"
#include "platform/c2d.h"

State::State() : game(Game::get()) {}

String State::text(StringView key) {
    return Game::get().getConfig().getL10n().get(key);
}

void State::clear(bool bottom) const {
    C2D_TargetClear(bottom ? game.getBottom() : game.getTop(), game.getTheme().background);
}
