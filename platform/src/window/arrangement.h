// Where the two screens go in the window's output pixels, in each layout and at any scale,
// and from an output pixel back to the canvas. What changed on the canvas is the
// presenter's business; this only says where a canvas pixel is shown.
#pragma once

#include <array>
#include <string>

#include "render/canvas.h"

namespace platform {

enum class Layout {
    Stacked,        // the top screen above the bottom one, as the canvas holds them
    PlayfieldFirst, // the top screen at twice the scale, the bottom one beside it
};
constexpr int LAYOUT_COUNT = 2;

// Its name in host.cfg ("stacked", "playfield"), and back (false for another name).
char const* layoutName(Layout layout);
bool layoutNamed(std::string const& name, Layout& out);

// One canvas rectangle shown at an output rectangle.
struct View {
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Arrangement {
    Layout layout = Layout::Stacked;
    double scale = 1; // the bottom screen's; the unit of the layout's size
    std::array<View, 2> views{};
    int count = 0;

    // The canvas pixel shown at output pixel (ox, oy); false where no screen is shown.
    bool canvasAt(int ox, int oy, int& cx, int& cy) const;
};

// The layout's size at scale 1 (the bottom screen at its own size).
void layoutSize(Layout layout, int& w, int& h);
// The smallest scale a window of the layout may have.
double smallestScale(Layout layout);
// The largest scale at which the layout fits w × h.
double fittingScale(Layout layout, int w, int h);
// The layout at `scale`, centred in an output of outW × outH.
Arrangement arrange(Layout layout, double scale, int outW, int outH);
// The layout at the largest scale that fits the output, centred.
Arrangement arrangeToFit(Layout layout, int outW, int outH);

} // namespace platform
