// Rasterising draw commands: pixel centres decide coverage (a rectangle at whole
// coordinates covers exactly its pixels), images are sampled nearest, glyphs bilinear,
// and blending is "over" with straight alpha, rounded to the nearest step.
#include "render/canvas.h"

#include "core/output.h"
#include "render/png.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/font.h"
#include "core/prompts.h"
#include "platform/c2d.h"

namespace platform {

namespace {

// Colours are packed with red in the lowest byte and alpha in the highest: 0x80FF0000 is blue 255
// at alpha 128.
u8 red(u32 c) {
    return u8(c);
}
u8 green(u32 c) {
    return u8(c >> 8);
}
u8 blue(u32 c) {
    return u8(c >> 16);
}
u8 alpha(u32 c) {
    return u8(c >> 24);
}

// x * y / 255, rounded.
u32 mul255(u32 x, u32 y) {
    // Adding 127 before the division rounds to the nearest step: 128 * 128 gives 16511 / 255 = 64.
    // A factor of 255 returns the other factor unchanged.
    return (x * y + 127) / 255;
}

// Pixels whose centres lie in [from, to), clipped to [0, limit).
void span(float from, float to, int limit, int& first, int& end) {
    if (to < from) {
        std::swap(from, to);
    }
    // Clipped while still a float: an edge far off the screen must not overflow int. Inside
    // the limit the ceiling is a truncation and a step, without the library call.
    auto pixel = [limit](float edge) {
        const float e = edge - 0.5f;
        if (!(e > 0)) {
            return 0;
        }
        if (!(e < float(limit))) {
            return limit;
        }
        int const whole = int(e);
        return float(whole) < e ? whole + 1 : whole;
    };
    first = pixel(from);
    end = pixel(to);
}

// A colour's bytes in canvas order (R, G, B, A), as one word to copy.
u32 canvasWord(u8 r, u8 g, u8 b, u8 a) {
    // Going through a byte array keeps the order in memory the same on little- and big-endian
    // machines, which shifts would not.
    const u8 bytes[4] = {r, g, b, a};
    u32 word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// `count` pixels from p on, all one word.
void fillPixels(u8* p, int count, u32 word) {
    for (int i = 0; i < count; ++i, p += 4) {
        std::memcpy(p, &word, 4);
    }
}

// Narrows pixel ranges to a box.
void clipTo(Box const& clip, int& x0, int& x1, int& y0, int& y1) {
    // The result may be empty, with the start at or past the end; loops over it then run zero
    // times.
    x0 = std::max(x0, clip.x0);
    x1 = std::min(x1, clip.x1);
    y0 = std::max(y0, clip.y0);
    y1 = std::min(y1, clip.y1);
}

Box unite(Box const& a, Box const& b) {
    // The result can include pixels that are in neither box. An empty box would still stretch it
    // by its coordinates, so callers test for empty first.
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Sharing at least one pixel.
bool overlapping(Box const& a, Box const& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Overlapping or side by side.
bool touching(Box const& a, Box const& b) {
    // Box ends are exclusive, so <= also accepts a shared edge: 0 to 10 and 10 to 20 touch at 10
    // though they share no pixel.
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

long areaOf(Box const& b) {
    return long(b.x1 - b.x0) * long(b.y1 - b.y0);
}

// Adds a box to a bounded list, merging it with those it touches; a full list takes it
// into the box it grows least.
template <size_t N>
void addBox(std::array<Box, N>& list, size_t& count, Box box) {
    if (box.empty()) {
        return;
    }
    for (size_t i = 0; i < count;) {
        if (touching(list[i], box)) {
            box = unite(box, list[i]);
            // The last box fills the gap, and the scan restarts because the grown box may now
            // touch one that was already passed. Each merge shortens the list, so this ends.
            list[i] = list[--count];
            i = 0;
            continue;
        }
        ++i;
    }
    if (count < N) {
        list[count++] = box;
        return;
    }
    size_t best = 0;
    long growth = -1;
    for (size_t i = 0; i < count; ++i) {
        // The cost of a merge is the extra area that would have to be redrawn.
        long const g = areaOf(unite(list[i], box)) - areaOf(list[i]);
        if (growth < 0 || g < growth) {
            best = i;
            growth = g;
        }
    }
    Box const merged = unite(list[best], box);
    // Taking the box out first leaves a free slot, so the recursive call cannot find the list full
    // again. It has to go through addBox because the merged box may now touch others.
    list[best] = list[--count];
    addBox(list, count, merged);
}

Canvas::Area areaFor(gfxScreen_t screen) {
    return screen == GFX_BOTTOM ? Canvas::Area{BOTTOM_X, BOTTOM_Y, 320, 240}
                                : Canvas::Area{0, 0, CANVAS_W, 240};
}

size_t slotOf(gfxScreen_t screen) {
    return screen == GFX_BOTTOM ? 1 : 0;
}

// Whether two commands are the same but for which glyphs they hold (as many of them).
bool sameButGlyphs(Command const& ca, Command const& cb) {
    return ca.kind == cb.kind && ca.x == cb.x && ca.y == cb.y && ca.w == cb.w && ca.h == cb.h &&
           ca.color == cb.color && ca.sheet == cb.sheet && ca.index == cb.index &&
           ca.tinted == cb.tinted && ca.tintColor == cb.tintColor && ca.tintBlend == cb.tintBlend &&
           ca.sx == cb.sx && ca.sy == cb.sy && ca.flags == cb.flags &&
           ca.glyphCount == cb.glyphCount;
}

// Whether two commands put the same pixels down, whatever their depth and wherever
// their glyphs sit in their lists.
bool sameLook(TargetList const& a, Command const& ca, TargetList const& b, Command const& cb) {
    if (!sameButGlyphs(ca, cb)) {
        return false;
    }
    return std::equal(a.glyphs.begin() + ca.glyphBegin,
                      a.glyphs.begin() + ca.glyphBegin + ca.glyphCount,
                      b.glyphs.begin() + cb.glyphBegin);
}

// A text command's key: everything that decides its coverage.
u64 runKey(TargetList const& list, Command const& c, u32 glyphSet) {
    // Colour is left out on purpose, since text() applies it while blending and one cached run can
    // serve several colours. A collision does no harm: run() compares the real fields after the
    // key.
    u64 h = 1469598103934665603ull;
    auto mix = [&h](u64 v) {
        h ^= v;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    auto bits = [](float f) {
        u32 u;
        // Hashing the raw bits makes 0.0 and -0.0 differ although they compare equal; that costs a
        // cache miss, not a wrong picture.
        std::memcpy(&u, &f, 4);
        return u64(u);
    };
    mix(u64(list.screen) | u64(glyphSet) << 8);
    mix(bits(c.x) | bits(c.y) << 32);
    mix(bits(c.sx) | bits(c.sy) << 32);
    mix(c.flags);
    for (u32 i = 0; i < c.glyphCount; ++i) {
        GlyphRef const& g = list.glyphs[c.glyphBegin + i];
        mix(u64(g.cp) | u64(g.line) << 32);
        mix(bits(g.x));
    }
    return h;
}

// Room for `size`, at least doubling: copies into kept storage that grows a little from
// frame to frame (a clock's text, a longer list) allocate a few times, not each frame.
template <class T>
void makeRoom(std::vector<T>& v, size_t size) {
    if (v.capacity() < size) {
        // With capacity 100, a request for 101 reserves 200, so the next small growth needs no
        // allocation.
        v.reserve(std::max(size, 2 * v.capacity()));
    }
}

// The list kept as drawn, in the storage of the last one.
void keep(TargetList& into, TargetList const& from) {
    into.reserveTypical();
    // The room is made before the assignment, which then copies into storage that is already large
    // enough.
    makeRoom(into.commands, from.commands.size());
    makeRoom(into.glyphs, from.glyphs.size());
    into = from;
}

} // namespace

Canvas::Canvas() : rgba(size_t(CANVAS_W) * CANVAS_H * 4, 0) {}

u8* Canvas::pixelAt(int x, int y) {
    // From data(): the end of a row clipped away entirely may be one past the canvas.
    return rgba.data() + (size_t(y) * CANVAS_W + size_t(x)) * 4;
}

namespace {

// One source pixel over the canvas pixel at p.
inline void blend(u8* p, u8 r, u8 g, u8 b, u8 a) {
    if (a == 0) {
        return;
    }
    if (a == 255) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
        return;
    }
    const u32 inv = 255 - a;
    p[0] = u8((r * a + p[0] * inv + 127) / 255);
    p[1] = u8((g * a + p[1] * inv + 127) / 255);
    p[2] = u8((b * a + p[2] * inv + 127) / 255);
    p[3] = u8(a + mul255(p[3], inv));
}

} // namespace

void Canvas::clear(Area const& area, Command const& c, Box const& clip) {
    // The colour replaces what was there, alpha included, without blending. This is what lets a
    // redraw inside a box start afresh.
    const u32 word = canvasWord(red(c.color), green(c.color), blue(c.color), alpha(c.color));
    int const w = clip.x1 - clip.x0;
    // The clip must not be empty, as the first row is written before any test. draw() passes the
    // whole area and update() passes boxes from addBox(), which drops empty ones. The other rows
    // are copies of this first one.
    u8* first = &rgba[(size_t(area.y + clip.y0) * CANVAS_W + size_t(area.x + clip.x0)) * 4];
    fillPixels(first, w, word);
    for (int y = 1; y < clip.y1 - clip.y0; ++y) {
        std::memcpy(first + size_t(y) * CANVAS_W * 4, first, size_t(w) * 4);
    }
}

void Canvas::fill(Area const& area, Command const& c, Box const& clip) {
    int x0, x1, y0, y1;
    span(c.x, c.x + c.w, area.w, x0, x1);
    span(c.y, c.y + c.h, area.h, y0, y1);
    clipTo(clip, x0, x1, y0, y1);
    if (alpha(c.color) == 255) {
        const u32 word = canvasWord(red(c.color), green(c.color), blue(c.color), 255);
        for (int y = y0; y < y1; ++y) {
            fillPixels(&rgba[(size_t(area.y + y) * CANVAS_W + size_t(area.x + x0)) * 4], x1 - x0,
                       word);
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        u8* p = pixelAt(area.x + x0, area.y + y);
        for (int x = x0; x < x1; ++x, p += 4) {
            blend(p, red(c.color), green(c.color), blue(c.color), alpha(c.color));
        }
    }
}

void Canvas::image(Area const& area, Command const& c, Box const& clip) {
    if (!c.sheet || c.index >= c.sheet->images.size() || c.w == 0 || c.h == 0) {
        return;
    }
    SheetImage const& img = c.sheet->images[c.index];
    float const blendBy = c.tinted ? std::clamp(c.tintBlend, 0.0f, 1.0f) : 0.0f;
    const u32 tintAlpha = c.tinted ? alpha(c.tintColor) : 255;
    float const tint[3] = {float(red(c.tintColor)), float(green(c.tintColor)),
                           float(blue(c.tintColor))};
    int x0, x1, y0, y1;
    span(c.x, c.x + c.w, area.w, x0, x1);
    span(c.y, c.y + c.h, area.h, y0, y1);
    clipTo(clip, x0, x1, y0, y1);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // Source columns once per command, a source row's tinted colours once per row and only
    // for the columns shown; an untinted row is read as it is.
    std::array<int, CANVAS_W> columns;
    int uMin = img.width, uMax = -1;
    for (int x = x0; x < x1; ++x) {
        int const u = int(std::floor((float(x) + 0.5f - c.x) / c.w * float(img.width)));
        columns[size_t(x)] = std::clamp(u, 0, img.width - 1);
        uMin = std::min(uMin, columns[size_t(x)]);
        uMax = std::max(uMax, columns[size_t(x)]);
    }
    texels.resize(size_t(img.width) * 4);
    u8 const* row = nullptr;
    int lastV = -1;
    for (int y = y0; y < y1; ++y) {
        int v = int(std::floor((float(y) + 0.5f - c.y) / c.h * float(img.height)));
        v = std::clamp(v, 0, img.height - 1);
        if (v != lastV) {
            lastV = v;
            row = &img.rgba[size_t(v) * img.width * 4];
            if (c.tinted) {
                u8 const* s = row + size_t(uMin) * 4;
                for (int u = uMin; u <= uMax; ++u, s += 4) {
                    u8* t = &texels[size_t(u) * 4];
                    for (int k = 0; k < 3; ++k) {
                        t[k] =
                            blendBy > 0
                                ? u8(std::lround(float(s[k]) * (1 - blendBy) + tint[k] * blendBy))
                                : s[k];
                    }
                    t[3] = u8(mul255(s[3], tintAlpha));
                }
                row = texels.data();
            }
        }
        u8* p = pixelAt(area.x + x0, area.y + y);
        for (int x = x0; x < x1; ++x, p += 4) {
            u8 const* t = row + size_t(columns[size_t(x)]) * 4;
            blend(p, t[0], t[1], t[2], t[3]);
        }
    }
}

namespace {

// White-on-transparent glyph surface to its coverage bytes.
void toAlpha(SDL_Surface* s, int& w, int& h, std::vector<u8>& alpha) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The function takes over the surface and frees it whether or not the conversion worked. On
    // failure `alpha` stays empty, which rasterise() treats as nothing to draw.
    SDL_FreeSurface(s);
    if (argb == nullptr) {
        return;
    }
    w = argb->w;
    h = argb->h;
    alpha.resize(size_t(w) * h);
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        // Rows are found by pitch, since a surface may pad them beyond w * 4 bytes.
        auto const* row = reinterpret_cast<u32 const*>(static_cast<u8 const*>(argb->pixels) +
                                                       size_t(y) * argb->pitch);
        for (int x = 0; x < w; ++x) {
            alpha[size_t(y) * w + x] = u8(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

// Sized glyphs kept at most; past that the cache starts over.
constexpr size_t MAX_SIZED_GLYPHS = 2048;

// A glyph rasterised at a size: never a bare code point, whose size is the 25-point one.
u64 sizedKey(u32 cp, unsigned dpiX, unsigned dpiY) {
    return u64(cp) | u64(dpiX) << 21 | u64(dpiY) << 42;
}

} // namespace

// Unicode code points fit in 21 bits, which leaves the bits from 24 up free for the prompt set in
// the key.
Canvas::Bitmap const& Canvas::glyph(u32 cp) {
    // Button glyphs are drawn as the input in use: one bitmap per glyph set.
    u32 const key = SystemFont::get().metrics(cp).source == GlyphSource::Icon
                        ? cp | u32(promptSet()) << 24
                        : cp;
    auto it = glyphs.find(key);
    if (it != glyphs.end()) {
        return it->second;
    }
    Bitmap bm;
    if (SDL_Surface* s = SystemFont::get().render(cp, bm.dx, bm.dy)) {
        toAlpha(s, bm.w, bm.h, bm.alpha);
    }
    // A glyph that cannot be rendered is stored as an empty bitmap, so the font is not asked again
    // for it.
    return glyphs.emplace(key, std::move(bm)).first->second;
}

Canvas::Bitmap const& Canvas::glyphAt(u32 cp, unsigned dpiX, unsigned dpiY) {
    const u64 key = sizedKey(cp, dpiX, dpiY);
    auto it = sizedGlyphs.find(key);
    if (it != sizedGlyphs.end()) {
        return it->second;
    }
    if (sizedGlyphs.size() >= MAX_SIZED_GLYPHS) {
        sizedGlyphs.clear();
    }
    Bitmap bm;
    if (SDL_Surface* s = SystemFont::get().renderAt(cp, dpiX, dpiY, bm.dx, bm.dy)) {
        toAlpha(s, bm.w, bm.h, bm.alpha);
    }
    return sizedGlyphs.emplace(key, std::move(bm)).first->second;
}

Canvas::Placed Canvas::place(Area const& area, Command const& c, GlyphRef const& ref) {
    Placed placed;
    if (ref.cp == '\n' || c.sx <= 0 || c.sy <= 0) {
        return placed;
    }
    // Above scale 1 the glyph is rasterised at (about) its drawn size, so it stays as
    // sharp as body text; it sits where the magnified 25-point glyph would. The pen
    // positions still come from the 25-point advances.
    Bitmap const* bm = &glyph(ref.cp);
    u64 source = ref.cp;
    float kx = c.sx, ky = c.sy; // drawn pixels per bitmap pixel
    if (c.sx > 1 || c.sy > 1) {
        unsigned const dpiX = unsigned(std::lround(std::max(c.sx, 1.0f) * 72));
        unsigned const dpiY = unsigned(std::lround(std::max(c.sy, 1.0f) * 72));
        Bitmap const& sized = glyphAt(ref.cp, dpiX, dpiY);
        if (!sized.alpha.empty()) {
            bm = &sized;
            source = sizedKey(ref.cp, dpiX, dpiY);
            kx = c.sx * 72 / float(dpiX);
            ky = c.sy * 72 / float(dpiY);
        }
    }
    Bitmap const& g = *bm;
    if (g.alpha.empty()) {
        return placed;
    }
    float const top =
        (c.flags & C2D_AtBaseline) != 0 ? c.y - float(SystemFont::get().ascent()) * c.sy : c.y;
    placed.bitmap = bm;
    placed.source = source;
    placed.kx = kx;
    placed.ky = ky;
    placed.gx = c.x + ref.x * c.sx + float(g.dx) * kx;
    placed.gy = top + float(ref.line) * SystemFont::LINE_HEIGHT * c.sy + float(g.dy) * ky;
    span(placed.gx, placed.gx + float(g.w) * kx, area.w, placed.box.x0, placed.box.x1);
    span(placed.gy, placed.gy + float(g.h) * ky, area.h, placed.box.y0, placed.box.y1);
    return placed;
}

void Canvas::rasterise(Area const& area, TargetList const& list, Command const& c, Run& into,
                       Run const* before) {
    into.pieces.clear();
    into.coverage.clear();
    into.bounds = Box{};
    if (c.sx <= 0 || c.sy <= 0) {
        return;
    }
    for (u32 i = 0; i < c.glyphCount; ++i) {
        GlyphRef const& ref = list.glyphs[c.glyphBegin + i];
        Placed const placed = place(area, c, ref);
        if (placed.box.empty()) {
            continue;
        }
        Bitmap const& g = *placed.bitmap;
        float const gx = placed.gx, gy = placed.gy, kx = placed.kx, ky = placed.ky;
        int const x0 = placed.box.x0, x1 = placed.box.x1, y0 = placed.box.y0, y1 = placed.box.y1;
        Piece const piece{placed.box, into.coverage.size(), ref.cp, gx, gy, kx, ky};
        into.pieces.push_back(piece);
        into.bounds = into.bounds.empty() ? piece.box : unite(into.bounds, piece.box);
        size_t const bytes = size_t(x1 - x0) * size_t(y1 - y0);
        into.coverage.resize(piece.offset + bytes);
        u8* out = &into.coverage[piece.offset];
        if (before != nullptr) {
            auto const same =
                std::find_if(before->pieces.begin(), before->pieces.end(), [&](Piece const& p) {
                    return p.cp == piece.cp && p.gx == gx && p.gy == gy && p.kx == kx &&
                           p.ky == ky && p.box == piece.box;
                });
            if (same != before->pieces.end()) {
                std::memcpy(out, &before->coverage[same->offset], bytes);
                continue;
            }
        }
        if (Sample const* kept = sampled(placed)) {
            std::memcpy(out, kept->coverage.data(), bytes);
            continue;
        }
        // Source columns and weights once per glyph; rows outside the bitmap read as 0.
        std::array<int, CANVAS_W> us;
        std::array<float, CANVAS_W> tus;
        for (int x = x0; x < x1; ++x) {
            float const fu = (float(x) + 0.5f - gx) / kx - 0.5f;
            us[size_t(x)] = int(std::floor(fu));
            tus[size_t(x)] = fu - float(us[size_t(x)]);
        }
        auto rowAt = [&](int v) -> u8 const* {
            return v >= 0 && v < g.h ? &g.alpha[size_t(v) * g.w] : nullptr;
        };
        auto at = [&](u8 const* row, int u) -> float {
            return row != nullptr && u >= 0 && u < g.w ? row[u] : 0;
        };
        for (int y = y0; y < y1; ++y) {
            float const fv = (float(y) + 0.5f - gy) / ky - 0.5f;
            int const v = int(std::floor(fv));
            float const tv = fv - float(v);
            u8 const* row0 = rowAt(v);
            u8 const* row1 = rowAt(v + 1);
            for (int x = x0; x < x1; ++x) {
                int const u = us[size_t(x)];
                float const tu = tus[size_t(x)];
                float const a = (at(row0, u) * (1 - tu) + at(row0, u + 1) * tu) * (1 - tv) +
                                (at(row1, u) * (1 - tu) + at(row1, u + 1) * tu) * tv;
                // lround for a in [0, 256), without the library call: exact in double.
                *out++ = u8(int(double(a) + 0.5));
            }
        }
        keepSample(placed, &into.coverage[piece.offset], bytes);
    }
}

Canvas::Sample* Canvas::sampled(Placed const& placed) {
    for (Sample& s : samples) {
        Placed const& at = s.at;
        if (s.used != 0 && at.source == placed.source && at.gx == placed.gx && at.gy == placed.gy &&
            at.kx == placed.kx && at.ky == placed.ky && at.box == placed.box) {
            s.used = ++sampleClock;
            return &s;
        }
    }
    return nullptr;
}

void Canvas::keepSample(Placed const& placed, u8 const* coverage, size_t bytes) {
    if (bytes > MAX_SAMPLE_BYTES) {
        return;
    }
    Sample* oldest = &samples[0];
    for (Sample& s : samples) {
        if (s.used < oldest->used) {
            oldest = &s;
        }
    }
    Sample& s = *oldest;
    s.used = ++sampleClock;
    s.at = placed;
    s.at.bitmap = nullptr;
    // Room for the largest kept once, so that a slot taken again allocates nothing.
    s.coverage.reserve(MAX_SAMPLE_BYTES);
    s.coverage.assign(coverage, coverage + bytes);
}

// Returns the cached coverage of a text command, rasterising it on a miss. The reference holds
// until a later call, which may reuse or empty that slot, so callers finish with one run before
// asking for another.
Canvas::Run const& Canvas::run(Area const& area, TargetList const& list, Command const& c) {
    u64 const key = runKey(list, c, glyphSet);
    ++runClock;
    Run* oldest = &runs[0];
    Run* samePlace = nullptr;
    for (Run& r : runs) {
        // The key filters cheaply and the full comparison decides. A slot whose `used` is 0 counts
        // as empty.
        if (r.used != 0 && r.key == key && r.screen == list.screen && r.x == c.x && r.y == c.y &&
            r.sx == c.sx && r.sy == c.sy && r.flags == c.flags && r.glyphs.size() == c.glyphCount &&
            std::equal(r.glyphs.begin(), r.glyphs.end(), list.glyphs.begin() + c.glyphBegin)) {
            r.used = runClock;
            return r;
        }
        if (r.used < oldest->used) {
            oldest = &r;
        }
        // A run used since drawStart belongs to the list being drawn, so it does not count as the
        // old text of this place. Otherwise two different texts at one position would replace each
        // other within a single draw.
        if (r.used != 0 && r.used < drawStart && r.screen == list.screen && r.x == c.x &&
            r.y == c.y && r.sx == c.sx && r.sy == c.sy && r.flags == c.flags) {
            samePlace = &r;
        }
    }
    // A label that changes (a clock) takes the place of its own last text, so the others
    // stay and the slot's buffers, already large enough, are reused.
    if (samePlace != nullptr) {
        oldest = samePlace;
    }
    Run& r = *oldest;
    // runBytes is the sum of the capacities held by the slots. The old capacity leaves here and
    // the new one is added after rasterise(), because both the swap and the resizing change it.
    runBytes -= r.coverage.capacity();
    r.key = key;
    r.used = runClock;
    r.screen = list.screen;
    r.x = c.x;
    r.y = c.y;
    r.sx = c.sx;
    r.sy = c.sy;
    r.flags = c.flags;
    makeRoom(r.glyphs, c.glyphCount);
    r.glyphs.assign(list.glyphs.begin() + c.glyphBegin,
                    list.glyphs.begin() + c.glyphBegin + c.glyphCount);
    // A text at the place of the one replaced keeps the glyphs that did not move.
    bool const reuse = &r == samePlace;
    if (reuse) {
        // rasterise() clears its target first, so the old pieces must be moved aside to be
        // compared with. The swap also hands this slot the spare buffers from the last
        // replacement.
        std::swap(replaced.pieces, r.pieces);
        std::swap(replaced.coverage, r.coverage);
    }
    rasterise(area, list, c, r, reuse ? &replaced : nullptr);
    runBytes += r.coverage.capacity();
    // Bounded: the least recently used runs give their memory back.
    while (runBytes > MAX_RUN_BYTES) {
        Run* lru = nullptr;
        for (Run& other : runs) {
            // The run about to be returned is exempt. If it alone is over the limit, no candidate
            // remains and the loop stops with the limit exceeded.
            if (&other != &r && other.coverage.capacity() > 0 &&
                (lru == nullptr || other.used < lru->used)) {
                lru = &other;
            }
        }
        if (lru == nullptr) {
            break;
        }
        runBytes -= lru->coverage.capacity();
        *lru = Run{};
    }
    return r;
}

void Canvas::text(Area const& area, TargetList const& list, Command const& c, Box const& clip) {
    Run const& r = run(area, list, c);
    if (!touching(r.bounds, clip) || r.bounds.empty()) {
        return;
    }
    u8 const cr = red(c.color), cg = green(c.color), cb = blue(c.color), ca = alpha(c.color);
    for (Piece const& piece : r.pieces) {
        int x0 = piece.box.x0, x1 = piece.box.x1, y0 = piece.box.y0, y1 = piece.box.y1;
        clipTo(clip, x0, x1, y0, y1);
        size_t const w = size_t(piece.box.x1 - piece.box.x0);
        for (int y = y0; y < y1; ++y) {
            u8 const* cover = &r.coverage[piece.offset + size_t(y - piece.box.y0) * w +
                                          size_t(x0 - piece.box.x0)];
            u8* p = pixelAt(area.x + x0, area.y + y);
            // An opaque colour's alpha is the coverage itself.
            if (ca == 255) {
                for (int x = x0; x < x1; ++x, p += 4) {
                    blend(p, cr, cg, cb, *cover++);
                }
                continue;
            }
            for (int x = x0; x < x1; ++x, p += 4) {
                blend(p, cr, cg, cb, u8(mul255(*cover++, ca)));
            }
        }
    }
}

Box Canvas::bounds(Area const& area, TargetList const& list, Command const& c) {
    int x0, x1, y0, y1;
    switch (c.kind) {
    case CommandKind::Clear:
        return Box{0, 0, area.w, area.h};
    case CommandKind::Rect:
    case CommandKind::Image:
        span(c.x, c.x + c.w, area.w, x0, x1);
        span(c.y, c.y + c.h, area.h, y0, y1);
        return Box{x0, y0, x1, y1};
    case CommandKind::Text:
        // The run is rasterised here to learn its box; drawing the same command soon after
        // normally finds it in the cache.
        return run(area, list, c).bounds;
    }
    return Box{};
}

void Canvas::drawInside(Area const& area, TargetList const& list, Box const& clip,
                        std::vector<Box> const* commandBoxes) {
    for (size_t i = 0; i < list.commands.size(); ++i) {
        Command const& c = list.commands[i];
        if (commandBoxes != nullptr && !overlapping((*commandBoxes)[i], clip)) {
            continue; // puts nothing down inside the clip
        }
        switch (c.kind) {
        case CommandKind::Clear:
            clear(area, c, clip);
            break;
        case CommandKind::Rect:
            fill(area, c, clip);
            break;
        case CommandKind::Image:
            image(area, c, clip);
            break;
        case CommandKind::Text:
            text(area, list, c, clip);
            break;
        }
    }
}

void Canvas::composeRows(u8* out, int rowBegin, int rowEnd) const {
    // The canvas is flattened onto black: white at alpha 128 comes out as grey 128, opaque. `out`
    // receives row rowBegin first and needs CANVAS_W * 4 bytes per row.
    for (int y = rowBegin; y < rowEnd; ++y) {
        u8 const* s = &rgba[size_t(y) * CANVAS_W * 4];
        u8* d = out + size_t(y - rowBegin) * CANVAS_W * 4;
        for (int x = 0; x < CANVAS_W * 4; x += 4) {
            for (int k = 0; k < 3; ++k) {
                d[x + k] = u8(mul255(s[x + k], s[x + 3]));
            }
            d[x + 3] = 255;
        }
    }
}

void Canvas::noteChanged(Box const& box) {
    // Boxes arrive here in canvas coordinates, with the area's offset added, unlike those used for
    // clipping.
    addBox(changedBoxes, changedCount, box);
}

void Canvas::boxesOf(Area const& area, TargetList const& list, std::vector<Box>& out) {
    makeRoom(out, list.commands.size());
    out.resize(list.commands.size());
    for (size_t i = 0; i < list.commands.size(); ++i) {
        // Box i belongs to command i; update() relies on that when it looks up old and new boxes
        // by position.
        out[i] = bounds(area, list, list.commands[i]);
    }
}

void Canvas::draw(TargetList const& list) {
    drawStart = runClock + 1;
    const Area area = areaFor(list.screen);
    size_t const slot = slotOf(list.screen);
    // Only a list that clears its screen says everything that is there.
    known[slot] = list.coversTarget();
    if (known[slot]) {
        boxesOf(area, list, drawnBoxes[slot]);
        keep(drawn[slot], list);
    }
    drawInside(area, list, Box{0, 0, area.w, area.h}, nullptr);
    noteChanged(Box{area.x, area.y, area.x + area.w, area.y + area.h});
}

void Canvas::update(TargetList const& list) {
    size_t const slot = slotOf(list.screen);
    if (!known[slot] || !list.coversTarget()) {
        draw(list);
        return;
    }
    drawStart = runClock + 1;
    const Area area = areaFor(list.screen);
    TargetList const& old = drawn[slot];
    std::vector<Command> const& now = list.commands;
    std::vector<Command> const& was = old.commands;
    std::vector<Box> const& wasBoxes = drawnBoxes[slot];
    std::vector<Box>& nextBoxes = spareBoxes[slot];
    // The same commands at both ends; in between, pairs by position. A pixel outside every
    // box of a differing command is drawn by the same commands in the same order.
    size_t const n = now.size(), m = was.size();
    size_t head = 0;
    while (head < n && head < m && sameLook(list, now[head], old, was[head])) {
        ++head;
    }
    size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           sameLook(list, now[n - 1 - tail], old, was[m - 1 - tail])) {
        ++tail;
    }
    // A command that looks as it did has the bounds it had.
    makeRoom(nextBoxes, n);
    nextBoxes.resize(n);
    std::copy(wasBoxes.begin(), wasBoxes.begin() + long(head), nextBoxes.begin());
    std::copy(wasBoxes.end() - long(tail), wasBoxes.end(), nextBoxes.end() - long(tail));
    boxCount = 0;
    for (size_t i = head; i < std::max(n, m) - tail; ++i) {
        bool const inNow = i < n - tail, inWas = i < m - tail;
        if (inNow && inWas && sameLook(list, now[i], old, was[i])) {
            nextBoxes[i] = wasBoxes[i];
            continue;
        }
        if (inNow) {
            nextBoxes[i] = bounds(area, list, now[i]);
        }
        // A text whose glyphs changed only in places (a clock): just those glyphs' pixels.
        if (inNow && inWas && now[i].kind == CommandKind::Text && sameButGlyphs(now[i], was[i])) {
            for (u32 g = 0; g < now[i].glyphCount; ++g) {
                GlyphRef const& a = list.glyphs[now[i].glyphBegin + g];
                GlyphRef const& b = old.glyphs[was[i].glyphBegin + g];
                if (a != b) {
                    addBox(boxes, boxCount, place(area, now[i], a).box);
                    addBox(boxes, boxCount, place(area, was[i], b).box);
                }
            }
            continue;
        }
        if (inNow) {
            addBox(boxes, boxCount, nextBoxes[i]);
        }
        if (inWas) {
            addBox(boxes, boxCount, wasBoxes[i]);
        }
    }
    for (size_t i = 0; i < boxCount; ++i) {
        Box const& b = boxes[i];
        drawInside(area, list, b, &nextBoxes);
        noteChanged(Box{area.x + b.x0, area.y + b.y0, area.x + b.x1, area.y + b.y1});
    }
    keep(drawn[slot], list);
    std::swap(drawnBoxes[slot], nextBoxes);
}

void Canvas::setGlyphSet(u32 set) {
    if (set == glyphSet) {
        return;
    }
    glyphSet = set;
    glyphs.clear();
    sizedGlyphs.clear();
    runs = {};
    samples = {};
    runBytes = 0;
    known = {};
}

bool Canvas::savePng(std::string const& path) const {
    std::vector<char> bytes;
    std::string error;
    // A failed encoding stops before the write, so an existing file is not touched. The reason for
    // a failed write is dropped; the caller learns only false.
    return encodePng(bytes) && OutputFile::writeWhole(path, bytes.data(), bytes.size(), error);
}

bool Canvas::encodePng(std::vector<char>& bytes) const {
    std::vector<u8> composed(size_t(CANVAS_W) * CANVAS_H * 4);
    composeRows(composed.data(), 0, CANVAS_H);
    return platform::encodePng(composed.data(), CANVAS_W, CANVAS_H, bytes);
}

} // namespace platform
