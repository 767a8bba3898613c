// The window-surface presenter: each box the canvas repainted scaled into every view that
// shows it, partial updates.
#include "window/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// 32-bit pixels with 8-bit channels can be written directly.
bool writable(SDL_PixelFormat const* f) {
    // A loss of 0 means a channel keeps all 8 bits, which the scaler relies on: it only shifts
    // channels into place and stores whole 32-bit words.
    return f->BytesPerPixel == 4 && f->palette == nullptr && f->Rloss == 0 && f->Gloss == 0 &&
           f->Bloss == 0;
}

} // namespace

Presenter::~Presenter() {
    if (standIn != nullptr) {
        SDL_FreeSurface(standIn);
    }
}

void Presenter::setLayout(Layout layout) {
    if (layout != shownLayout) {
        shownLayout = layout;
        whole = true;
    }
}

Arrangement Presenter::arrangement() const {
    // The stored arrangement holds only while no full redraw is pending. Before the first present,
    // or after a resize or layout change, it is worked out from the window's present size instead.
    if (surface != nullptr && !whole) {
        return arranged;
    }
    int w = CANVAS_W, h = CANVAS_H;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return arrangeToFit(shownLayout, w, h);
}

void Presenter::layout(int outW, int outH) {
    arranged = arrangeToFit(shownLayout, outW, outH);
    for (int i = 0; i < arranged.count; ++i) {
        scalers[size_t(i)].setView(arranged.views[size_t(i)]);
    }
}

SDL_Surface* Presenter::target() {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr) {
        return nullptr;
    }
    // The size is compared as well as the address, since a new surface may reuse the old one's
    // memory. A pending redraw also lands here, because setLayout() changes the views without
    // touching the surface.
    if (s != surface || s->w != surfaceW || s->h != surfaceH || whole) {
        whole = true;
        surface = s;
        surfaceW = s->w;
        surfaceH = s->h;
        layout(s->w, s->h);
        if (standIn != nullptr) {
            SDL_FreeSurface(standIn);
            standIn = nullptr;
        }
        if (!writable(s->format)) {
            standIn = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
            // `whole` is still set, so the next present comes back through here and tries again.
            if (standIn == nullptr) {
                return nullptr;
            }
            // SDL blends surfaces that have an alpha channel by default; the copy to the window
            // should simply replace pixels.
            SDL_SetSurfaceBlendMode(standIn, SDL_BLENDMODE_NONE);
        }
    }
    return standIn != nullptr ? standIn : s;
}

bool Presenter::present(Canvas const& canvas, std::span<Box const> changed) {
    if (!whole && changed.empty()) {
        return true;
    }
    // This comes before the boxes are chosen, because target() may itself turn the present into a
    // full one.
    SDL_Surface* into = target();
    if (into == nullptr) {
        return false;
    }
    bandCount = 0;
    if (whole) {
        bands[bandCount++] = Box{0, 0, CANVAS_W, CANVAS_H};
        // Black for the margins that no view covers.
        SDL_FillRect(into, nullptr, SDL_MapRGB(into->format, 0, 0, 0));
    } else {
        for (Box const& b : changed) {
            Box const clipped{std::clamp(b.x0, 0, CANVAS_W), std::clamp(b.y0, 0, CANVAS_H),
                              std::clamp(b.x1, 0, CANVAS_W), std::clamp(b.y1, 0, CANVAS_H)};
            if (clipped.empty()) {
                continue;
            }
            // With 32 bands held, a box (10, 10)-(20, 20) after a last band (100, 50)-(120, 60)
            // turns that band into (10, 10)-(120, 60). This keeps `rects` within its two entries a
            // band.
            if (bandCount == MAX_BANDS) { // more than a window takes at once: one around all
                Box& last = bands[bandCount - 1];
                last = Box{std::min(last.x0, clipped.x0), std::min(last.y0, clipped.y0),
                           std::max(last.x1, clipped.x1), std::max(last.y1, clipped.y1)};
                continue;
            }
            bands[bandCount++] = clipped;
        }
        if (bandCount == 0) {
            return true;
        }
    }
    if (SDL_MUSTLOCK(into) && SDL_LockSurface(into) != 0) {
        return false;
    }
    rectCount = 0;
    for (size_t i = 0; i < bandCount; ++i) {
        Box const& b = bands[i];
        for (int v = 0; v < arranged.count; ++v) {
            SDL_Rect r;
            if (scalers[size_t(v)].outputRect(b.x0, b.y0, b.x1, b.y1, r)) {
                scalers[size_t(v)].draw(canvas.pixels().data(), r, into);
                rects[rectCount++] = r;
            }
        }
    }
    if (SDL_MUSTLOCK(into)) {
        SDL_UnlockSurface(into);
    }
    if (standIn != nullptr) {
        for (size_t i = 0; i < rectCount; ++i) {
            // A copy, since SDL_BlitSurface writes the clipped rectangle back through its last
            // argument and `rects` is still needed for the update. A full redraw copies the
            // margins too.
            SDL_Rect r = whole ? SDL_Rect{0, 0, standIn->w, standIn->h} : rects[i];
            SDL_BlitSurface(standIn, &r, surface, &r);
        }
    }
    int const sent = whole ? SDL_UpdateWindowSurface(window)
                           : SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rectCount));
    // Cleared only here, so a failure to get or lock the surface leaves the full redraw pending.
    whole = false;
    return sent == 0;
}

} // namespace platform
