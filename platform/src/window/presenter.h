// Showing the canvas in the window without a GPU: scaled on the CPU into the window's own
// surface (X11 shared memory, or whatever SDL offers) in the current layout at the largest
// scale that fits, sending only the boxes the canvas repainted.
#pragma once

#include <SDL.h>

#include <array>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "window/arrangement.h"
#include "window/scaler.h"

namespace platform {

class Presenter {
public:
    explicit Presenter(SDL_Window* window) : window(window) {}
    ~Presenter();
    Presenter(Presenter const&) = delete;
    Presenter& operator=(Presenter const&) = delete;

    // Shows these canvas boxes (everything after invalidate()); a present with nothing to
    // show costs no call to the display. False when the window has no surface to draw into.
    bool present(Canvas const& canvas, std::span<Box const> changed);
    // The window lost its pixels or changed size: the next present redraws everything.
    void invalidate() { whole = true; }
    // The layout the next present shows (redrawing everything when it changes).
    void setLayout(Layout layout);
    // Where the screens are at the last present (or at the window's size before the first).
    Arrangement arrangement() const;

private:
    static constexpr size_t MAX_BANDS = 32;

    SDL_Surface* target(); // the surface scaled into (the window's, or a 32-bit stand-in)
    void layout(int outW, int outH);

    SDL_Window* window;
    SDL_Surface* surface = nullptr; // the window's surface at the last present
    int surfaceW = 0, surfaceH = 0;
    SDL_Surface* standIn = nullptr; // 32-bit copy when the window's pixels are not
    Layout shownLayout = Layout::Stacked;
    Arrangement arranged;
    std::array<Scaler, 2> scalers; // one for each view of the arrangement
    bool whole = true;
    std::array<Box, MAX_BANDS> bands{};
    size_t bandCount = 0;
    std::array<SDL_Rect, MAX_BANDS * 2> rects{}; // each band in each view
    size_t rectCount = 0;
};

} // namespace platform
