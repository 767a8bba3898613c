// Widget: a rectangle on a GUI's screen that draws itself and reacts to touch.
#pragma once

#include "platform/hid.h"
#include "util/vector2.h"

class GUI;

class Widget {
public:
    Widget(GUI& parent, Vector2<float> pos, Vector2<float> size);
    virtual ~Widget() = default;
    virtual void draw() const = 0;
    // The current touch sample, then the previous frame's.
    virtual void update(touchPosition current, touchPosition previous) = 0;
    // Whether directions can highlight it (backdrops cannot).
    virtual bool focusable() const { return true; }
    Vector2<float> getPos() const { return pos; }
    Vector2<float> getSize() const { return size; }

    Widget(Widget const&) = delete;
    Widget& operator=(Widget const&) = delete;

protected:
    // Strictly inside the box on both axes; a touch on an edge is outside.
    bool contains(touchPosition touch) const;

    GUI& parent;
    Vector2<float> pos;
    Vector2<float> size;
};
