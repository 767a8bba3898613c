// Paused: the pause overlay — restart, resume (also by most keys) or back to the menu.
#pragma once

#include "gui/button.h"
#include "states/gameoverlay.h"

class Paused : public GameOverlay {
public:
    explicit Paused(Ingame* ingame);
    void update(double dt) override;

private:
    Button& restart;
    Button& resume;
    Button& menu;
};
