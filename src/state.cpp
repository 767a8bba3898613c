// State: binding a screen to the application object.
#include "state.h"

#include "game.h"

State::State() : game(Game::get()) {}

String State::text(StringView key) {
    return Game::get().getConfig().getL10n().get(key);
}
