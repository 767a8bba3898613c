// The layouts as tables of views in units of the bottom screen's scale.
#include "window/arrangement.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int SCREEN_BOTTOM_W = 320, SCREEN_H = 240, GAP = 16;

struct LayoutTable {
    char const* name;
    int w, h; // at scale 1
    double smallest;
    int count;
    std::array<View, 2> views;
};

// Playfield first: the top screen at twice the bottom one's scale, the bottom screen to
// its right, their lower edges level.
constexpr LayoutTable LAYOUTS[LAYOUT_COUNT] = {
    {"stacked",
     CANVAS_W,
     CANVAS_H,
     1,
     1,
     {View{0, 0, CANVAS_W, CANVAS_H, 0, 0, CANVAS_W, CANVAS_H}}},
    {"playfield",
     2 * CANVAS_W + GAP + SCREEN_BOTTOM_W,
     2 * SCREEN_H,
     0.5,
     2,
     {View{0, 0, CANVAS_W, SCREEN_H, 0, 0, 2 * CANVAS_W, 2 * SCREEN_H},
      View{BOTTOM_X, BOTTOM_Y, SCREEN_BOTTOM_W, SCREEN_H, 2 * CANVAS_W + GAP, SCREEN_H,
           SCREEN_BOTTOM_W, SCREEN_H}}},
};

LayoutTable const& table(Layout layout) {
    return LAYOUTS[int(layout)];
}

int scaled(int v, double scale) {
    return int(std::lround(double(v) * scale));
}

} // namespace

char const* layoutName(Layout layout) {
    return table(layout).name;
}

bool layoutNamed(std::string const& name, Layout& out) {
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        if (name == LAYOUTS[i].name) {
            out = Layout(i);
            return true;
        }
    }
    return false;
}

void layoutSize(Layout layout, int& w, int& h) {
    w = table(layout).w;
    h = table(layout).h;
}

double smallestScale(Layout layout) {
    return table(layout).smallest;
}

double fittingScale(Layout layout, int w, int h) {
    LayoutTable const& t = table(layout);
    return std::min(double(std::max(w, 1)) / t.w, double(std::max(h, 1)) / t.h);
}

Arrangement arrange(Layout layout, double scale, int outW, int outH) {
    LayoutTable const& t = table(layout);
    Arrangement a;
    a.layout = layout;
    a.scale = scale;
    a.count = t.count;
    int const x0 = (outW - scaled(t.w, scale)) / 2, y0 = (outH - scaled(t.h, scale)) / 2;
    for (int i = 0; i < t.count; ++i) {
        View const& u = t.views[size_t(i)];
        View& v = a.views[size_t(i)];
        v = u;
        // Both edges rounded, so that neighbouring views meet without a seam.
        v.x = x0 + scaled(u.x, scale);
        v.y = y0 + scaled(u.y, scale);
        v.w = std::max(1, x0 + scaled(u.x + u.w, scale) - v.x);
        v.h = std::max(1, y0 + scaled(u.y + u.h, scale) - v.y);
    }
    return a;
}

Arrangement arrangeToFit(Layout layout, int outW, int outH) {
    return arrange(layout, fittingScale(layout, outW, outH), outW, outH);
}

bool Arrangement::canvasAt(int ox, int oy, int& cx, int& cy) const {
    for (int i = 0; i < count; ++i) {
        View const& v = views[size_t(i)];
        if (ox >= v.x && oy >= v.y && ox < v.x + v.w && oy < v.y + v.h) {
            // The canvas pixel whose area holds the output pixel's centre.
            cx = v.srcX + int((2 * long(ox - v.x) + 1) * v.srcW / (2 * long(v.w)));
            cy = v.srcY + int((2 * long(oy - v.y) + 1) * v.srcH / (2 * long(v.h)));
            return true;
        }
    }
    return false;
}

} // namespace platform
