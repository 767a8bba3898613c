// State: the abstract screen; only the topmost screen of the stack runs.
#pragma once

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
    Game& game;
};
