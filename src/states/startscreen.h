// StartScreen: a placeholder first screen showing the game's name; START exits.
#pragma once

#include "platform/c2d.h"
#include "state.h"

class StartScreen : public State {
public:
    StartScreen();
    ~StartScreen() override;
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    C2D_TextBuf buf = nullptr;
    C2D_Text title{};
    C2D_Text hint{};
};
