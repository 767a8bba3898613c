// Showing the canvas in the window without a GPU: scaled on the CPU into the window's own
// surface (X11 shared memory, or whatever SDL offers) in the current layout at the largest
// scale that fits, sending only what changed.
#pragma once

#include <SDL.h>

#include <array>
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

    // Shows canvas rows [rowBegin, rowEnd) where they differ from what the window shows.
    // False when the window has no surface to draw into.
    bool present(Canvas const& canvas, int rowBegin = 0, int rowEnd = CANVAS_H);
    // The window lost its pixels or changed size: the next present redraws everything.
    void invalidate() { whole = true; }
    // The layout the next present shows (redrawing everything when it changes).
    void setLayout(Layout layout);
    // Where the screens are at the last present (or at the window's size before the first).
    Arrangement arrangement() const;

private:
    struct Band {
        int row0, row1, col0, col1; // canvas rows and columns, ends exclusive
    };
    static constexpr size_t MAX_BANDS = 32;

    SDL_Surface* target(); // the surface scaled into (the window's, or a 32-bit stand-in)
    void layout(int outW, int outH);
    // Adds the canvas rows that changed to the bands and remembers them as shown.
    void diff(Canvas const& canvas, int rowBegin, int rowEnd);

    SDL_Window* window;
    SDL_Surface* surface = nullptr; // the window's surface at the last present
    int surfaceW = 0, surfaceH = 0;
    SDL_Surface* standIn = nullptr; // 32-bit copy when the window's pixels are not
    Layout shownLayout = Layout::Stacked;
    Arrangement arranged;
    std::array<Scaler, 2> scalers; // one for each view of the arrangement
    bool whole = true;
    std::vector<u8> shown = std::vector<u8>(size_t(CANVAS_W) * CANVAS_H * 4, 0);
    std::array<Band, MAX_BANDS> bands{};
    size_t bandCount = 0;
    std::array<SDL_Rect, MAX_BANDS * 2> rects{}; // each band in each view
    size_t rectCount = 0;
};

} // namespace platform
