// Widget: a rectangle on a GUI's screen that draws itself and reacts to touch.
#include "gui/widget.h"

Widget::Widget(GUI& parent, Vector2<float> pos, Vector2<float> size)
    : parent(parent), pos(pos), size(size) {}

bool Widget::contains(touchPosition touch) const {
    float const px = touch.px;
    float const py = touch.py;
    return pos.x < px && px < pos.x + size.x && pos.y < py && py < pos.y + size.y;
}
