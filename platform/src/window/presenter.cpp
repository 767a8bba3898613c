// The window-surface presenter: row-by-row change detection against what was shown,
// each changed band scaled into every view that shows it, partial updates.
#include "window/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// 32-bit pixels with 8-bit channels can be written directly.
bool writable(SDL_PixelFormat const* f) {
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
            if (standIn == nullptr) {
                return nullptr;
            }
            SDL_SetSurfaceBlendMode(standIn, SDL_BLENDMODE_NONE);
        }
    }
    return standIn != nullptr ? standIn : s;
}

void Presenter::diff(Canvas const& canvas, int rowBegin, int rowEnd) {
    u8 const* now = canvas.pixels().data();
    const size_t rowBytes = size_t(CANVAS_W) * 4;
    for (int y = std::max(rowBegin, 0); y < std::min(rowEnd, CANVAS_H); ++y) {
        u8 const* a = now + size_t(y) * rowBytes;
        u8* b = shown.data() + size_t(y) * rowBytes;
        if (std::memcmp(a, b, rowBytes) == 0) {
            continue;
        }
        int first = 0, last = CANVAS_W - 1;
        while (std::memcmp(a + size_t(first) * 4, b + size_t(first) * 4, 4) == 0) {
            ++first;
        }
        while (std::memcmp(a + size_t(last) * 4, b + size_t(last) * 4, 4) == 0) {
            --last;
        }
        std::memcpy(b + size_t(first) * 4, a + size_t(first) * 4, size_t(last - first + 1) * 4);
        Band* band = bandCount > 0 ? &bands[bandCount - 1] : nullptr;
        if (band == nullptr || (band->row1 != y && bandCount < MAX_BANDS)) {
            bands[bandCount++] = Band{y, y + 1, first, last + 1};
            continue;
        }
        // The next row of the same band, or (out of bands) everything since it began.
        band->row1 = y + 1;
        band->col0 = std::min(band->col0, first);
        band->col1 = std::max(band->col1, last + 1);
    }
}

bool Presenter::present(Canvas const& canvas, int rowBegin, int rowEnd) {
    SDL_Surface* into = target();
    if (into == nullptr) {
        return false;
    }
    bandCount = 0;
    if (whole) {
        std::copy(canvas.pixels().begin(), canvas.pixels().end(), shown.begin());
        bands[bandCount++] = Band{0, CANVAS_H, 0, CANVAS_W};
        SDL_FillRect(into, nullptr, SDL_MapRGB(into->format, 0, 0, 0));
    } else {
        diff(canvas, rowBegin, rowEnd);
    }
    if (bandCount == 0) {
        return true;
    }
    if (SDL_MUSTLOCK(into) && SDL_LockSurface(into) != 0) {
        return false;
    }
    rectCount = 0;
    for (size_t i = 0; i < bandCount; ++i) {
        Band const& b = bands[i];
        for (int v = 0; v < arranged.count; ++v) {
            SDL_Rect r;
            if (scalers[size_t(v)].outputRect(b.col0, b.row0, b.col1, b.row1, r)) {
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
            SDL_Rect r = whole ? SDL_Rect{0, 0, standIn->w, standIn->h} : rects[i];
            SDL_BlitSurface(standIn, &r, surface, &r);
        }
    }
    int const sent = whole ? SDL_UpdateWindowSurface(window)
                           : SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rectCount));
    whole = false;
    return sent == 0;
}

} // namespace platform
