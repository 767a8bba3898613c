// The seam through which a running game opens its overlays: pause, game over and the
// sprint result.
#include "states/overlays.h"

#include <utility>

#include "sound.h"
#include "states/paused.h"
#include "states/results.h"
#include "states/sprintresults.h"

std::unique_ptr<State> makePaused(Ingame& game) {
    Sound::get().play(Sound::PAUSE);
    return std::make_unique<Paused>(&game);
}

std::unique_ptr<State> makeResults(Ingame& game) {
    return std::make_unique<Results>(&game);
}

std::unique_ptr<State> makeSprintResults(Ingame& game, SavedGame&& record, bool replaySaved) {
    return std::make_unique<SprintResults>(&game, std::move(record), replaySaved);
}
