// Button: a captioned box that reports a tap when the finger is lifted over it.
#pragma once

#include "gui/text.h"
#include "gui/widget.h"
#include "util/string.h"

class Button : public Widget {
public:
    // centerX / centerY replace that coordinate so the button is centred in the GUI.
    Button(GUI& parent, Vector2<float> pos, Vector2<float> size, String caption,
           bool centerX = false, bool centerY = false);
    void draw() const override;
    void update(touchPosition current, touchPosition previous) override;
    // True for exactly the frame in which a tap on the button ended.
    bool pressed() const { return wasPressed; }

protected:
    // Replaces the caption, fitted (at most scale 0.7) and centred in the box.
    void setCaption(String text);

    Text caption;
    bool held = false;
    bool wasPressed = false;
};
