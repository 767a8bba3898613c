// The window's scaling of one view: whole scales exact, and what a changed canvas
// rectangle redraws is exactly what drawing everything again would change.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "window/scaler.h"

namespace {

using platform::Scaler;
using platform::View;

// Checks a Scaler against expected colours worked out by hand and against itself. Seeded noise
// stands for the canvas, a view is set, and the scaler draws into 32-bit surfaces whose pixels are
// then compared. The first test recomputes sampled pixels from their source; the second keeps one
// surface current through partial redraws and holds it against one drawn afresh. The surfaces
// reach to the view's far corner, since drawing lands at the view's offset.
struct Surface {
    SDL_Surface* s;
    explicit Surface(int w, int h)
        : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {}
    ~Surface() { SDL_FreeSurface(s); }
    u32 at(int x, int y) const {
        return static_cast<u32 const*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)];
    }
    // Both buffers are read by this one's pitch and height, so the two surfaces must have been
    // made with the same size.
    bool operator==(Surface const& o) const {
        return std::memcmp(s->pixels, o.s->pixels, size_t(s->pitch) * size_t(s->h)) == 0;
    }
};

std::vector<u8> noise(unsigned seed) {
    std::vector<u8> rgba(size_t(platform::CANVAS_W) * platform::CANVAS_H * 4);
    std::mt19937 random(seed);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // Alpha stays opaque; a fixed seed gives the same noise on every run.
        rgba[i] = i % 4 == 3 ? 255 : u8(random());
    }
    return rgba;
}

void drawAll(Scaler const& scaler, std::vector<u8> const& rgba, SDL_Surface* into) {
    SDL_Rect r;
    ASSERT_TRUE(scaler.outputRect(0, 0, platform::CANVAS_W, platform::CANVAS_H, r));
    scaler.draw(rgba.data(), r, into);
}

// Views of the top screen, the bottom one and the whole canvas at whole scales, between
// them, and below the canvas's own size.
const View VIEWS[] = {
    {0, 0, 400, 480, 3, 2, 400, 480},    {0, 0, 400, 480, 0, 0, 800, 960},
    {0, 0, 400, 480, 0, 0, 600, 720},    {0, 0, 400, 480, 363, 0, 640, 768},
    {0, 0, 400, 240, 7, 5, 951, 570},    {40, 240, 320, 240, 970, 285, 380, 285},
    {40, 240, 320, 240, 0, 0, 240, 180},
};

TEST(Scaler, AWholeScaleRepeatsEachPixelExactly) {
    const std::vector<u8> rgba = noise(1);
    for (int k : {1, 2, 3}) {
        Scaler scaler;
        scaler.setView(View{0, 0, 400, 240, 0, 0, 400 * k, 240 * k});
        Surface out(400 * k, 240 * k);
        drawAll(scaler, rgba, out.s);
        // Steps of 7 and 5 share no factor with 2 or 3, so the samples fall on each position
        // within a repeated block.
        for (int y = 0; y < 240 * k; y += 7) {
            for (int x = 0; x < 400 * k; x += 5) {
                // At k = 2, output (5, 7) comes from canvas (2, 3), whose bytes start at (3 * 400
                // + 2) * 4 = 4808.
                u8 const* p = rgba.data() + (size_t(y / k) * 400 + size_t(x / k)) * 4;
                ASSERT_EQ(out.at(x, y), 0xFF000000u | u32(p[0]) << 16 | u32(p[1]) << 8 | p[2])
                    << k << ": " << x << "," << y;
            }
        }
    }
}

TEST(Scaler, AChangedRectangleRedrawsAllThatItChanges) {
    for (View const& v : VIEWS) {
        SCOPED_TRACE(testing::Message() << v.w << "x" << v.h << " at " << v.x << "," << v.y);
        Scaler scaler;
        scaler.setView(v);
        std::vector<u8> rgba = noise(2);
        Surface partial(v.x + v.w, v.y + v.h), whole(v.x + v.w, v.y + v.h);
        drawAll(scaler, rgba, partial.s);
        // Rectangles from one pixel up, at the view's edges and inside it.
        struct Change {
            int x0, y0, x1, y1;
        };
        for (Change const& c :
             {Change{v.srcX, v.srcY, v.srcX + 1, v.srcY + 1},
              {v.srcX + 17, v.srcY + 33, v.srcX + 18, v.srcY + 71},
              {v.srcX + 5, v.srcY + 6, v.srcX + 120, v.srcY + 7},
              {v.srcX + v.srcW - 3, v.srcY + v.srcH - 2, v.srcX + v.srcW, v.srcY + v.srcH},
              {v.srcX + 100, v.srcY + 50, v.srcX + 211, v.srcY + 149}}) {
            for (int y = c.y0; y < c.y1; ++y) {
                for (int x = c.x0; x < c.x1; ++x) {
                    u8* p = rgba.data() + (size_t(y) * 400 + size_t(x)) * 4;
                    // Both operations change any byte value, so no pixel of the rectangle keeps
                    // its colour.
                    p[0] = u8(p[0] ^ 0xA5);
                    p[1] = u8(p[1] + 77);
                }
            }
            // (Below the canvas's size a pixel may be shown nowhere.)
            SDL_Rect r;
            if (scaler.outputRect(c.x0, c.y0, c.x1, c.y1, r)) {
                EXPECT_GE(r.x, v.x);
                EXPECT_GE(r.y, v.y);
                EXPECT_LE(r.x + r.w, v.x + v.w);
                EXPECT_LE(r.y + r.h, v.y + v.h);
                // Only r is redrawn here; a rectangle too small leaves old pixels that the
                // comparison below finds.
                scaler.draw(rgba.data(), r, partial.s);
            } else {
                EXPECT_LT(v.w, v.srcW);
            }
            SDL_FillRect(whole.s, nullptr, 0);
            drawAll(scaler, rgba, whole.s);
            EXPECT_TRUE(partial == whole) << c.x0 << "," << c.y0;
        }
        // Outside the view's source: nothing to draw.
        SDL_Rect none;
        // Only views ending short of column 400 are judged: for 40 + 320 = 360, columns 360 to 400
        // lie outside the source.
        EXPECT_FALSE(scaler.outputRect(v.srcX + v.srcW, 0, 400, 480, none) &&
                     v.srcX + v.srcW < 400);
    }
}

} // namespace
