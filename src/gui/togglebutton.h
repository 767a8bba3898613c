// ToggleButton: a setting's name and its on/off word; a tap flips the value.
#pragma once

#include "gui/button.h"
#include "util/string.h"

class ToggleButton : public Button {
public:
    ToggleButton(GUI& parent, Vector2<float> pos, Vector2<float> size, String name, bool value);
    void update(touchPosition current, touchPosition previous) override;
    bool getValue() const { return value; }

private:
    String name;
    bool value;
};
