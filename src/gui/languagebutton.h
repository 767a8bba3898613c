// LanguageButton: a language's flag and code; a tap makes it the screen's choice.
#pragma once

#include "gui/button.h"
#include "platform/c2d.h"
#include "util/string.h"

class LanguageButton : public Button {
public:
    // choice is the screen's current choice, which a tap sets to code.
    LanguageButton(GUI& parent, Vector2<float> pos, Vector2<float> size, String code,
                   String& choice);
    void update(touchPosition current, touchPosition previous) override;
    // The button, then the flag at its left edge.
    void draw() const override;

private:
    String code;
    String& choice;
    C2D_Image flag;
};
