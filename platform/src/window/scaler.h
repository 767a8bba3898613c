// One view's scaling: each output pixel is the average of the canvas area it covers. That
// is the picture magnified by whole pixels to the next whole scale above and reduced
// smoothly to its size, so pixels stay sharp at any size: an output pixel mixes two canvas
// pixels only where it straddles their edge, and at a whole scale it never does.
#pragma once

#include <SDL.h>

#include <vector>

#include "window/arrangement.h"

namespace platform {

class Scaler {
public:
    void setView(View const& view);
    View const& view() const { return v; }
    // The output pixels that show part of canvas rectangle [x0, x1) × [y0, y1); false
    // when none do.
    bool outputRect(int x0, int y0, int x1, int y1, SDL_Rect& out) const;
    // Fills `out` (an outputRect) of a 32-bit surface with what it shows of `rgba` (the
    // canvas), composed over black as screenshots are.
    void draw(u8 const* rgba, SDL_Rect const& out, SDL_Surface* into) const;

private:
    struct Tap {
        int first;  // the first canvas pixel covered (relative to the view's source)
        int weight; // of the next one, 0 to 256
    };
    static void taps(int src, int dst, std::vector<Tap>& out, std::vector<int>& from,
                     std::vector<int>& to);
    // Canvas row `y` over black, mixed across the output columns of `out`, in the
    // surface's pixel format.
    void filterRow(u8 const* rgba, int y, SDL_Rect const& out, SDL_PixelFormat const* f,
                   std::vector<u32>& line) const;

    View v;
    std::vector<Tap> cols, rows; // for each output column and row of the view
    // For each canvas column or row of the view (and one past the end): the first output
    // one that shows it or any after it, and the first that shows only ones after it.
    std::vector<int> colFrom, colTo, rowFrom, rowTo;
    // Room for one draw's rows, kept so that a frame allocates nothing.
    mutable std::vector<u32> canvasRow; // over black, 0x00BBGGRR
    mutable std::vector<u32> upper, lower;
};

} // namespace platform
