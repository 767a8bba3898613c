// GUI: one screen's widgets, fed the touch input once per frame (and the focus's taps);
// and line drawing.
#include "gui/gui.h"

#include "game.h"
#include "platform/c2d.h"

// Owns a screen's widgets and passes each of them the current and previous touch samples once per
// frame. A confirm from the focus is turned into a tap by substituting the previous sample and
// setting the tap flag, so widgets need no separate key handling. The boxes gathered during the
// update are used again by draw to place the highlight.
GUI::GUI(unsigned width, unsigned height) : width(width), height(height) {}

// Widgets go in the order they were added.
GUI::~GUI() {
    for (auto& widget : widgets) {
        widget.reset();
    }
}

void GUI::update(double) {
    touchPosition touch{0, 0};
    hidTouchRead(&touch);
    targets.clear();
    boxes.clear();
    for (auto& widget : widgets) {
        if (widget->focusable()) {
            targets.push_back(widget.get());
            boxes.push_back({widget->getPos(), widget->getSize()});
        }
    }
    // A local copy, so a confirm's made-up position never ends up in lastTouch.
    touchPosition previous = lastTouch;
    tapEnd = (hidKeysUp() & KEY_TOUCH) != 0;
    int const tapped = focus.update(boxes, hidKeysDown(), (hidKeysHeld() & KEY_TOUCH) != 0);
    if (tapped >= 0) {
        Focus::Box const& box = boxes[size_t(tapped)];
        // A box at (10, 20) sized 100 by 30 gives (60, 35). This must come before the widgets
        // update, as they test this point together with tapEnded().
        previous = {u16(box.pos.x + box.size.x * 0.5f), u16(box.pos.y + box.size.y * 0.5f)};
        tapEnd = true;
    }
    for (auto& widget : widgets) {
        widget->update(touch, previous);
    }
    // Stored last, so in the release frame the widgets still get the finger's final position.
    lastTouch = touch;
}

void GUI::draw() const {
    for (auto const& widget : widgets) {
        widget->draw();
    }
    if (focus.current() >= 0 && size_t(focus.current()) < boxes.size()) {
        Focus::draw(boxes[size_t(focus.current())]);
    }
}

Theme const& GUI::getTheme() {
    return Game::get().getTheme();
}

void GUI::drawOutline(Vector2<float> pos, Vector2<float> size, float thickness, uint32_t colour,
                      float depth) {
    float const t = thickness;
    // The top and bottom bars include the corners and the side bars fit between them, so no pixel
    // is covered twice.
    C2D_DrawRectSolid(pos.x - t, pos.y - t, depth, size.x + 2 * t, t, colour);
    C2D_DrawRectSolid(pos.x - t, pos.y, depth, t, size.y, colour);
    C2D_DrawRectSolid(pos.x + size.x, pos.y, depth, t, size.y, colour);
    C2D_DrawRectSolid(pos.x - t, pos.y + size.y, depth, size.x + 2 * t, t, colour);
}

void GUI::drawHLine(Vector2<float> start, float length, float thickness, uint32_t colour,
                    float depth) {
    float const t = thickness;
    C2D_DrawRectSolid(start.x - t, start.y - t, depth, length + 2 * t, t, colour);
}

void GUI::drawVLine(Vector2<float> start, float length, float thickness, uint32_t colour,
                    float depth) {
    float const t = thickness;
    C2D_DrawRectSolid(start.x - t, start.y - t, depth, t, length + 2 * t, colour);
}
