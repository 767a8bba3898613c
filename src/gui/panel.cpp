// Panel: a filled, optionally outlined backdrop box that ignores touch.
#include "gui/panel.h"

#include "gui/gui.h"
#include "platform/c2d.h"

// Fills the box at depth 0, then strokes the outline if asked; both colours are read through
// references at each draw, so the referenced values must outlive the panel.
Panel::Panel(GUI& parent, Vector2<float> pos, Vector2<float> size, bool outline,
             uint32_t const& fill, uint32_t const& outlineColour)
    : Widget(parent, pos, size), fill(fill), outlineColour(outlineColour), outline(outline) {}

void Panel::draw() const {
    C2D_DrawRectSolid(pos.x, pos.y, 0.0f, size.x, size.y, fill);
    if (outline) {
        GUI::drawOutline(pos, size, 2.0f, outlineColour, 1.0f);
    }
}

void Panel::update(touchPosition, touchPosition) {}
