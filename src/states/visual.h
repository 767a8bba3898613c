// VisualSettings: the textures switch; L returns to the gameplay page below.
#pragma once

#include "gui/panel.h"
#include "gui/text.h"
#include "gui/togglebutton.h"
#include "states/base.h"

class VisualSettings : public BaseSettings {
public:
    VisualSettings();
    void update(double dt) override;
    void draw(bool bottom) const override;

private:
    Panel hintPanel;
    Text hint;
    ToggleButton& useTextures;
};
