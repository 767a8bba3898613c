// SprintResults: a finished sprint — its time, and the record stored when this is built.
#pragma once

#include "config/games.h"
#include "gui/button.h"
#include "states/gameoverlay.h"

class SprintResults : public GameOverlay {
public:
    // Pushes the record to the store and starts saving it.
    SprintResults(Ingame* ingame, SavedGame&& record);
    void update(double dt) override;

private:
    Button& restart;
    Button& times;
    Button& menu;
};
