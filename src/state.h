// State: the abstract screen; only the topmost screen of the stack runs.
#pragma once

#include "util/string.h"

class Game;

class State {
public:
    State();
    virtual ~State() = default;
    // Advances the screen by dt seconds and reacts to input.
    virtual void update(double dt) = 0;
    // Draws the top target (bottom false) or the bottom target; clears it first.
    virtual void draw(bool bottom) const = 0;

protected:
    // The text of a key in the current language. Static: also usable while building the
    // arguments of a base class, before `game` is bound.
    static String text(StringView key);
    // Fills the top (bottom false) or bottom target with the theme's background, as every
    // screen's draw does first.
    void clear(bool bottom) const;

    Game& game;
};
