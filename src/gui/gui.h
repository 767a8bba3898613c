// GUI: one screen's widgets, fed the touch input once per frame (and the focus's taps);
// and line drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/focus.h"
#include "gui/theme.h"
#include "gui/widget.h"
#include "platform/hid.h"
#include "util/vector2.h"

class GUI {
public:
    GUI(unsigned width, unsigned height);
    ~GUI();
    // Widgets keep a reference to their GUI, so it stays where it was built.
    GUI(GUI const&) = delete;
    GUI& operator=(GUI const&) = delete;

    // Builds a T with this GUI as parent and the given arguments after it; the GUI owns it.
    // The reference stays valid for the GUI's lifetime.
    template <typename T, typename... Args>
    T& add(Args&&... args) {
        auto widget = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *widget;
        widgets.push_back(std::move(widget));
        return ref;
    }

    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }

    // Once per frame, after the input scan: every widget sees this and the last sample.
    // A confirm on the highlighted widget reaches the widgets as a tap ending at its
    // centre.
    void update(double dt);
    // Draws the widgets in the order they were added, then the highlight.
    void draw() const;
    // A tap ended in this frame (the finger lifted, or a confirm); its place is the
    // previous sample.
    bool tapEnded() const { return tapEnd; }
    // Off where the screen's directions mean something else: no highlight is shown.
    void setFocusDirections(bool on) { focus.setDirections(on); }

    static Theme const& getTheme();
    // A frame of the given thickness just outside the box.
    static void drawOutline(Vector2<float> pos, Vector2<float> size, float thickness,
                            uint32_t colour, float depth);
    // A line just above y, overhanging both ends by the thickness.
    static void drawHLine(Vector2<float> start, float length, float thickness, uint32_t colour,
                          float depth);
    // A line just left of x, overhanging both ends by the thickness.
    static void drawVLine(Vector2<float> start, float length, float thickness, uint32_t colour,
                          float depth);

private:
    unsigned width;
    unsigned height;
    std::vector<std::unique_ptr<Widget>> widgets;
    // (0, 0) is an untouched screen, so a new screen never sees a stale tap.
    touchPosition lastTouch{0, 0};
    bool tapEnd = false;
    Focus focus;
    // The focusable widgets and their boxes, refilled each frame (kept allocated).
    std::vector<Widget*> targets;
    std::vector<Focus::Box> boxes;
};
