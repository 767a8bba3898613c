// SprintResults: a finished sprint — its time, and the record stored when this is built.
#pragma once

#include "config/games.h"
#include "gui/button.h"
#include "states/gameoverlay.h"

class SprintResults : public GameOverlay {
public:
    // Pushes the record to the store and starts saving it; `replaySaved` false when the run's
    // replay could not be written.
    SprintResults(Ingame* ingame, SavedGame&& record, bool replaySaved = true);
    void update(double dt) override;
    // The overlay, and below the title a line while the record or its replay is not stored.
    void draw(bool bottom) const override;

private:
    bool replayFailed;
    Text notSaved;
    Button& restart;
    Button& times;
    Button& menu;
};
