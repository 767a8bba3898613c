// ModeSelect: choose the endless game or a sprint.
#pragma once

#include "gui/button.h"
#include "gui/gui.h"
#include "gui/text.h"
#include "state.h"

class ModeSelect : public State {
public:
    ModeSelect();
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    Text title;
    GUI gui;
    Button& normal;
    Button& sprint;
    Button& back;
};
