// SprintSelect: choose a sprint of 20 or 40 lines, or type a count from 1 to 9999.
#pragma once

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/text.h"
#include "state.h"

class SprintSelect : public State {
public:
    SprintSelect();
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    // Opens the numeric keyboard (blocking) and starts a sprint of a valid count.
    void askLineCount();

    Text title;
    GUI gui;
    Button& twenty;
    Button& forty;
    Button& custom;
    Button& back;
};
