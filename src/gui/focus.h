// Focus: a highlighted widget for players without a touch screen. A direction shows it and
// then moves it to the nearest widget that way; confirm (A) taps it at its centre.
#pragma once

#include <cstdint>
#include <span>

#include "platform/hid.h"
#include "util/vector2.h"

class Focus {
public:
    struct Box {
        Vector2<float> pos;
        Vector2<float> size;
    };
    enum class Direction { UP, DOWN, LEFT, RIGHT };

    // The button that confirms.
    static constexpr uint32_t CONFIRM = KEY_A;

    // The box nearest `from` in that direction, measured centre to centre, a step across
    // the direction counting twice a step along it; `from` itself when none lies that way.
    static int nearest(std::span<Box const> boxes, int from, Direction direction);
    // The box a first press highlights: the topmost, the leftmost of those.
    static int first(std::span<Box const> boxes);

    // One frame: keys newly pressed, and whether the screen is touched. Returns the box
    // to tap this frame, or -1. A touch hides the highlight; without directions (a screen
    // whose directions mean something else) only confirm is taken.
    int update(std::span<Box const> boxes, uint32_t down, bool touched);
    // The highlighted box, -1 while none is shown.
    int current() const { return index; }
    void hide() { index = -1; }
    void setDirections(bool on) { directions = on; }

    // A frame just outside the box's own outline.
    static void draw(Box const& box);

private:
    int index = -1;
    bool directions = true;
};
