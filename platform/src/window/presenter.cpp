// The window-surface presenter: row-by-row change detection against what was shown,
// nearest-neighbour scaling composed over black (as screenshots are), partial updates.
#include "window/presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

u32 over(u32 channel, u32 alpha) {
    return (channel * alpha + 127) / 255; // straight alpha over opaque black
}

// 32-bit pixels with 8-bit channels can be written directly.
bool writable(SDL_PixelFormat const* f) {
    return f->BytesPerPixel == 4 && f->palette == nullptr && f->Rloss == 0 && f->Gloss == 0 &&
           f->Bloss == 0;
}

u32 const* pixelAt(u8 const* rgba, int x, int y) {
    return reinterpret_cast<u32 const*>(rgba + (size_t(y) * CANVAS_W + size_t(x)) * 4);
}

} // namespace

int Placement::canvasX(float ox) const {
    return int(std::floor((ox - float(x)) * float(CANVAS_W) / float(w)));
}

int Placement::canvasY(float oy) const {
    return int(std::floor((oy - float(y)) * float(CANVAS_H) / float(h)));
}

Placement placeCanvas(int outW, int outH) {
    Placement p;
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    float const fit = std::min(float(outW) / CANVAS_W, float(outH) / CANVAS_H);
    if (fit >= 1) {
        int const s = int(fit);
        p.w = CANVAS_W * s;
        p.h = CANVAS_H * s;
    } else {
        p.w = std::max(1, int(std::lround(CANVAS_W * fit)));
        p.h = std::max(1, int(std::lround(CANVAS_H * fit)));
    }
    p.x = (outW - p.w) / 2;
    p.y = (outH - p.h) / 2;
    return p;
}

Presenter::~Presenter() {
    if (standIn != nullptr) {
        SDL_FreeSurface(standIn);
    }
}

Placement Presenter::placement() const {
    if (surface != nullptr) {
        return place;
    }
    int w = CANVAS_W, h = CANVAS_H;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return placeCanvas(w, h);
}

void Presenter::layout(int outW, int outH) {
    place = placeCanvas(outW, outH);
    colOf.resize(size_t(place.w));
    rowOf.resize(size_t(place.h));
    for (int i = 0; i < place.w; ++i) {
        colOf[size_t(i)] = std::clamp(place.canvasX(float(place.x + i) + 0.5f), 0, CANVAS_W - 1);
    }
    for (int i = 0; i < place.h; ++i) {
        rowOf[size_t(i)] = std::clamp(place.canvasY(float(place.y + i) + 0.5f), 0, CANVAS_H - 1);
    }
    auto starts = [](std::vector<int> const& of, int n, std::vector<int>& start) {
        start.assign(size_t(n) + 1, int(of.size()));
        for (size_t i = of.size(); i-- > 0;) {
            start[size_t(of[i])] = int(i);
        }
        for (int c = n - 1; c >= 0; --c) { // a canvas pixel too thin to show anywhere
            start[size_t(c)] = std::min(start[size_t(c)], start[size_t(c) + 1]);
        }
    };
    starts(colOf, CANVAS_W, colStart);
    starts(rowOf, CANVAS_H, rowStart);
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

void Presenter::scale(Canvas const& canvas, Band const& band, SDL_Surface* into) {
    SDL_PixelFormat const* f = into->format;
    int const ox0 = colStart[size_t(band.col0)], ox1 = colStart[size_t(band.col1)];
    int const oy0 = rowStart[size_t(band.row0)], oy1 = rowStart[size_t(band.row1)];
    const size_t bytes = size_t(ox1 - ox0) * 4;
    auto* base = static_cast<u8*>(into->pixels);
    u32 const* previous = nullptr;
    int previousRow = -1;
    for (int oy = oy0; oy < oy1; ++oy) {
        auto* out = reinterpret_cast<u32*>(base + size_t(place.y + oy) * size_t(into->pitch)) +
                    place.x + ox0;
        int const sy = rowOf[size_t(oy)];
        if (sy == previousRow) {
            std::memcpy(out, previous, bytes);
            continue;
        }
        int sx = -1;
        u32 value = 0;
        for (int ox = ox0; ox < ox1; ++ox) {
            if (colOf[size_t(ox)] != sx) {
                sx = colOf[size_t(ox)];
                u32 const* p = pixelAt(canvas.pixels().data(), sx, sy);
                u8 c[4];
                std::memcpy(c, p, 4);
                value = (over(c[0], c[3]) << f->Rshift) | (over(c[1], c[3]) << f->Gshift) |
                        (over(c[2], c[3]) << f->Bshift) | f->Amask;
            }
            out[ox - ox0] = value;
        }
        previous = out;
        previousRow = sy;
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
    for (size_t i = 0; i < bandCount; ++i) {
        Band const& b = bands[i];
        scale(canvas, b, into);
        int const ox0 = colStart[size_t(b.col0)], oy0 = rowStart[size_t(b.row0)];
        rects[i] = SDL_Rect{place.x + ox0, place.y + oy0, colStart[size_t(b.col1)] - ox0,
                            rowStart[size_t(b.row1)] - oy0};
    }
    if (SDL_MUSTLOCK(into)) {
        SDL_UnlockSurface(into);
    }
    if (standIn != nullptr) {
        for (size_t i = 0; i < bandCount; ++i) {
            SDL_Rect r = whole ? SDL_Rect{0, 0, standIn->w, standIn->h} : rects[i];
            SDL_BlitSurface(standIn, &r, surface, &r);
        }
    }
    int const sent = whole ? SDL_UpdateWindowSurface(window)
                           : SDL_UpdateWindowSurfaceRects(window, rects.data(), int(bandCount));
    whole = false;
    return sent == 0;
}

} // namespace platform
