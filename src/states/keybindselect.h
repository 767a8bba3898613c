// KeybindSelect: rebinds the seven game actions on a private copy of the bindings.
#pragma once

#include <functional>
#include <vector>

#include "config/keybinds.h"
#include "gui/button.h"
#include "gui/gui.h"
#include "gui/keybindbutton.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "state.h"

class KeybindSelect : public State {
public:
    KeybindSelect();
    // Save, reset or cancel (button, or B pressed).
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    Text title;
    std::vector<std::reference_wrapper<KeybindButton>> binds;
    std::vector<Text> labels;
    // The buttons point into this map: no entry is added or removed while they live.
    Keybinds::Map bindings;
    GUI gui;
    // On the top screen, drawn by this screen.
    Panel tipStrip;
    Text tip;
    // Shown once a save failed: the screen stays, so that the player knows.
    Text notSaved;
    bool saveFailed = false;
    Button& save;
    Button& reset;
    Button& cancel;
};
