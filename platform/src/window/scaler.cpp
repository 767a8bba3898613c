// Area sampling with separable weights, in whole numbers so a whole scale stays exact.
#include "window/scaler.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// A canvas pixel over opaque black: three 8-bit channels.
struct Rgb {
    u32 r, g, b;
};

Rgb overBlack(u8 const* rgba, int x, int y) {
    u8 const* p = rgba + (size_t(y) * CANVAS_W + size_t(x)) * 4;
    u32 const a = p[3];
    if (a == 255) {
        return {p[0], p[1], p[2]};
    }
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. At alpha 255 the
    // formula returns the channel unchanged, so the early return only saves the divisions.
    return {(p[0] * a + 127) / 255, (p[1] * a + 127) / 255, (p[2] * a + 127) / 255};
}

u32 pack(Rgb c, SDL_PixelFormat const* f) {
    // The alpha bits are all set, so the result is opaque; a format without alpha has a mask of 0.
    return (c.r << f->Rshift) | (c.g << f->Gshift) | (c.b << f->Bshift) | f->Amask;
}

Rgb unpack(u32 p, SDL_PixelFormat const* f) {
    return {(p >> f->Rshift) & 0xFF, (p >> f->Gshift) & 0xFF, (p >> f->Bshift) & 0xFF};
}

u32 packed(Rgb c) {
    return c.r | c.g << 8 | c.b << 16;
}

Rgb unpacked(u32 p) {
    return {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
}

Rgb mix(Rgb a, Rgb b, u32 weight) {
    // A weight of 0 gives exactly `a` and 256 exactly `b`, which is why weights run to 256 and not
    // 255. Mixing 100 and 200 at 64 gives 32128 >> 8 = 125.
    return {(a.r * (256 - weight) + b.r * weight + 128) >> 8,
            (a.g * (256 - weight) + b.g * weight + 128) >> 8,
            (a.b * (256 - weight) + b.b * weight + 128) >> 8};
}

} // namespace

// Works out one axis: what each output pixel samples, then the reverse tables for outputRect().
// With 2 source pixels over 3 outputs, the taps are {0, 0}, {0, 128} and {1, 0}: only the middle
// output straddles the edge.
void Scaler::taps(int src, int dst, std::vector<Tap>& out, std::vector<int>& from,
                  std::vector<int>& to) {
    out.resize(size_t(dst));
    for (int o = 0; o < dst; ++o) {
        // Output pixel o covers source [o·src/dst, (o+1)·src/dst): counted in 1/dst.
        long const a = long(o) * src, b = long(o + 1) * src;
        int const first = int(a / dst);
        long const edge = long(first + 1) * dst;
        int weight = 0;
        if (src > dst) {
            // Smaller than the source: the pixel under the centre.
            out[size_t(o)] = Tap{int((a + b) / (2 * dst)), 0};
            continue;
        }
        // An output pixel is no wider than a source pixel here, so it crosses one edge at most.
        // The weight is the share of its width past that edge, in 256ths, rounded.
        if (b > edge) {
            weight = int(((b - edge) * 256 + src / 2) / src);
        }
        out[size_t(o)] = Tap{first, std::min(weight, 256)};
    }
    // The extra entry at `src` stays `dst`, so a rectangle reaching the end of the view can look
    // up its exclusive end like any other.
    from.assign(size_t(src) + 1, dst);
    to.assign(size_t(src) + 1, dst);
    // Going backwards leaves the smallest output index in each entry. For 2 pixels over 3, `from`
    // becomes {0, 1, 3} and `to` {0, 2, 3}: source pixel 0 repaints outputs 0 to 1, source pixel 1
    // outputs 1 to 2, and the mixed output 1 belongs to both.
    for (int o = dst - 1; o >= 0; --o) {
        Tap const t = out[size_t(o)];
        int const last = std::min(t.first + (t.weight > 0 ? 1 : 0), src - 1);
        for (int c = t.first; c >= 0 && to[size_t(c)] > o; --c) {
            to[size_t(c)] = o;
        }
        for (int c = last; c >= 0 && from[size_t(c)] > o; --c) {
            from[size_t(c)] = o;
        }
    }
}

// Must run before outputRect() or draw(), which index these tables. The row buffers get the full
// size of the view, so that every rectangle within it fits.
void Scaler::setView(View const& view) {
    v = view;
    taps(v.srcW, v.w, cols, colFrom, colTo);
    taps(v.srcH, v.h, rows, rowFrom, rowTo);
    canvasRow.resize(size_t(v.srcW));
    upper.resize(size_t(v.w));
    lower.resize(size_t(v.w));
}

bool Scaler::outputRect(int x0, int y0, int x1, int y1, SDL_Rect& out) const {
    x0 = std::max(x0 - v.srcX, 0);
    y0 = std::max(y0 - v.srcY, 0);
    x1 = std::min(x1 - v.srcX, v.srcW);
    y1 = std::min(y1 - v.srcY, v.srcH);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    int const ox0 = colFrom[size_t(x0)], ox1 = colTo[size_t(x1)];
    int const oy0 = rowFrom[size_t(y0)], oy1 = rowTo[size_t(y1)];
    // A reduced view can skip canvas pixels: with 4 shown in 2, only pixels 1 and 3 are sampled,
    // so a change to pixel 0 alone gives an empty range.
    if (ox0 >= ox1 || oy0 >= oy1) {
        return false;
    }
    out = SDL_Rect{v.x + ox0, v.y + oy0, ox1 - ox0, oy1 - oy0};
    return true;
}

void Scaler::filterRow(u8 const* rgba, int y, SDL_Rect const& out, SDL_PixelFormat const* f,
                       std::vector<u32>& line) const {
    // The canvas pixels the output columns cover, over black once each.
    int const first = cols[size_t(out.x - v.x)].first;
    // One further pixel, as the last column may mix in its right neighbour, but never past the
    // view's own edge.
    int const last = std::min(cols[size_t(out.x + out.w - 1 - v.x)].first + 1, v.srcW - 1);
    for (int c = first; c <= last; ++c) {
        canvasRow[size_t(c)] = packed(overBlack(rgba, v.srcX + c, y));
    }
    for (int i = 0; i < out.w; ++i) {
        Tap const t = cols[size_t(out.x - v.x + i)];
        Rgb c = unpacked(canvasRow[size_t(t.first)]);
        if (t.weight > 0) {
            c = mix(c, unpacked(canvasRow[size_t(std::min(t.first + 1, v.srcW - 1))]),
                    u32(t.weight));
        }
        line[size_t(i)] = pack(c, f);
    }
}

void Scaler::draw(u8 const* rgba, SDL_Rect const& out, SDL_Surface* into) const {
    SDL_PixelFormat const* f = into->format;
    auto* base = static_cast<u8*>(into->pixels);
    const size_t bytes = size_t(out.w) * 4;
    // The rows of output columns of the canvas rows last filtered.
    int upperRow = -1, lowerRow = -1;
    for (int oy = out.y; oy < out.y + out.h; ++oy) {
        // The pitch is in bytes and may exceed the visible width, so the row is found in bytes
        // before stepping in pixels.
        auto* line = reinterpret_cast<u32*>(base + size_t(oy) * size_t(into->pitch)) + out.x;
        Tap const ty = rows[size_t(oy - v.y)];
        int const y = v.srcY + ty.first;
        if (y != upperRow) {
            // Moving down one canvas row, the old lower row becomes the upper one. Two rows over
            // three outputs are thus filtered once each, not again for every output line.
            if (y == lowerRow) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                filterRow(rgba, y, out, f, upper);
                upperRow = y;
            }
        }
        // The row is already in the surface's format, so it can be copied as it is; at a whole
        // scale every line takes this path.
        if (ty.weight == 0) {
            std::memcpy(line, upper.data(), bytes);
            continue;
        }
        int const yNext = v.srcY + std::min(ty.first + 1, v.srcH - 1);
        if (yNext != lowerRow) {
            filterRow(rgba, yNext, out, f, lower);
            lowerRow = yNext;
        }
        for (int i = 0; i < out.w; ++i) {
            line[i] = pack(
                mix(unpack(upper[size_t(i)], f), unpack(lower[size_t(i)], f), u32(ty.weight)), f);
        }
    }
}

} // namespace platform
