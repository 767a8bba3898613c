// Results: the game-over overlay — restart the same mode or go back to the menu.
#pragma once

#include "gui/button.h"
#include "states/gameoverlay.h"

class Results : public GameOverlay {
public:
    explicit Results(Ingame* ingame);
    void update(double dt) override;

private:
    Button& restart;
    Button& menu;
};
