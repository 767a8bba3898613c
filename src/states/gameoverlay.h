// GameOverlay: what the pause and result screens share — the frozen game behind a veil.
#pragma once

#include "gui/gui.h"
#include "gui/text.h"
#include "state.h"
#include "util/string.h"
#include "util/vector2.h"

class Ingame;

class GameOverlay : public State {
public:
    // Top: the game below as it was, the veil, the title. Bottom: the buttons.
    void draw(bool bottom) const override;

protected:
    // The title is centred on the top screen at the given scale.
    GameOverlay(Ingame* ingame, String title, float titleScale);

    // Not owned: it stays on the stack below the overlay.
    Ingame* ingame;
    Text title;
    GUI gui;
};
