// Panel: a filled, optionally outlined backdrop box that ignores touch.
#pragma once

#include <cstdint>

#include "gui/widget.h"

class Panel : public Widget {
public:
    // The colours are referenced, not copied (as a rule, fields of the theme).
    Panel(GUI& parent, Vector2<float> pos, Vector2<float> size, bool outline, uint32_t const& fill,
          uint32_t const& outlineColour);
    void draw() const override;
    void update(touchPosition current, touchPosition previous) override;
    bool focusable() const override { return false; }

private:
    uint32_t const& fill;
    uint32_t const& outlineColour;
    bool outline;
};
