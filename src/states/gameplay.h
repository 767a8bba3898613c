// GameplaySettings: DAS, ARR and the drop timer, and the way to the key bindings.
#pragma once

#include <cstdint>

#include "gui/button.h"
#include "gui/integerinputfield.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "states/base.h"

class GameplaySettings : public BaseSettings {
public:
    GameplaySettings();
    // R opens the visual page, the key-binding button the key binding screen.
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    using MsField = IntegerInputField<uint16_t, 4>;

    Text dasLabel;
    Text arrLabel;
    Text dropTimerLabel;
    Panel hintPanel;
    Text hint;
    MsField& das;
    MsField& arr;
    MsField& dropTimer;
    Button& keybinds;
};
