// The screens a running game opens above itself: pause, game over and sprint result.
#pragma once

#include <memory>

#include "config/games.h"
#include "state.h"

class Ingame;

// Each keeps a reference to the game below it, which stays on the stack and is drawn
// frozen behind the overlay.
std::unique_ptr<State> makePaused(Ingame& game);
std::unique_ptr<State> makeResults(Ingame& game);
// Stores the record (push, then save) as soon as it is built.
std::unique_ptr<State> makeSprintResults(Ingame& game, SavedGame&& record, bool replaySaved = true);
