// Area sampling with separable weights, in whole numbers so a whole scale stays exact.
#include "window/scaler.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// One canvas pixel over opaque black, as three 8-bit channels in the surface's order.
struct Rgb {
    u32 r, g, b;
};

Rgb overBlack(u8 const* rgba, int x, int y) {
    u8 const* p = rgba + (size_t(y) * CANVAS_W + size_t(x)) * 4;
    u32 const a = p[3];
    return {(p[0] * a + 127) / 255, (p[1] * a + 127) / 255, (p[2] * a + 127) / 255};
}

Rgb mix(Rgb a, Rgb b, u32 weight) {
    return {(a.r * (256 - weight) + b.r * weight + 128) >> 8,
            (a.g * (256 - weight) + b.g * weight + 128) >> 8,
            (a.b * (256 - weight) + b.b * weight + 128) >> 8};
}

} // namespace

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
        if (b > edge) {
            weight = int(((b - edge) * 256 + src / 2) / src);
        }
        out[size_t(o)] = Tap{first, std::min(weight, 256)};
    }
    from.assign(size_t(src) + 1, dst);
    to.assign(size_t(src) + 1, dst);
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

void Scaler::setView(View const& view) {
    v = view;
    taps(v.srcW, v.w, cols, colFrom, colTo);
    taps(v.srcH, v.h, rows, rowFrom, rowTo);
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
    if (ox0 >= ox1 || oy0 >= oy1) {
        return false;
    }
    out = SDL_Rect{v.x + ox0, v.y + oy0, ox1 - ox0, oy1 - oy0};
    return true;
}

void Scaler::draw(u8 const* rgba, SDL_Rect const& out, SDL_Surface* into) const {
    SDL_PixelFormat const* f = into->format;
    auto pack = [f](Rgb c) {
        return (c.r << f->Rshift) | (c.g << f->Gshift) | (c.b << f->Bshift) | f->Amask;
    };
    auto* base = static_cast<u8*>(into->pixels);
    const size_t bytes = size_t(out.w) * 4;
    u32 const* previous = nullptr;
    Tap previousRow{-1, 0};
    for (int oy = out.y; oy < out.y + out.h; ++oy) {
        auto* line = reinterpret_cast<u32*>(base + size_t(oy) * size_t(into->pitch)) + out.x;
        Tap const ty = rows[size_t(oy - v.y)];
        if (previous != nullptr && ty.first == previousRow.first &&
            ty.weight == previousRow.weight) {
            std::memcpy(line, previous, bytes);
            continue;
        }
        int const y = v.srcY + ty.first;
        int const yNext = v.srcY + std::min(ty.first + 1, v.srcH - 1);
        Tap last{-1, 0};
        u32 value = 0;
        for (int ox = out.x; ox < out.x + out.w; ++ox) {
            Tap const tx = cols[size_t(ox - v.x)];
            if (tx.first != last.first || tx.weight != last.weight) {
                last = tx;
                int const x = v.srcX + tx.first;
                int const xNext = v.srcX + std::min(tx.first + 1, v.srcW - 1);
                Rgb c = overBlack(rgba, x, y);
                if (tx.weight > 0) {
                    c = mix(c, overBlack(rgba, xNext, y), u32(tx.weight));
                }
                if (ty.weight > 0) {
                    Rgb below = overBlack(rgba, x, yNext);
                    if (tx.weight > 0) {
                        below = mix(below, overBlack(rgba, xNext, yNext), u32(tx.weight));
                    }
                    c = mix(c, below, u32(ty.weight));
                }
                value = pack(c);
            }
            line[ox - out.x] = value;
        }
        previous = line;
        previousRow = ty;
    }
}

} // namespace platform
