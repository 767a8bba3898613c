// The system font draws each kind of glyph, at scale 1 and larger, whichever of its faces
// the glyph comes from (the fallback and the icon captions' faces open on first use).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "core/font.h"

namespace {

using platform::GlyphSource;
using platform::SystemFont;

struct Shape {
    int w = 0, h = 0;
    bool inked = false; // some pixel not fully transparent
};

// Frees the surface.
Shape shapeOf(SDL_Surface* s) {
    Shape shape;
    if (s == nullptr) {
        return shape;
    }
    shape.w = s->w;
    shape.h = s->h;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h && !shape.inked; ++y) {
        auto const* row = reinterpret_cast<u32 const*>(static_cast<u8 const*>(s->pixels) +
                                                       size_t(y) * size_t(s->pitch));
        for (int x = 0; x < s->w && !shape.inked; ++x) {
            shape.inked = (row[x] >> 24) != 0;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return shape;
}

TEST(SystemFont, DrawsGlyphsOfEveryFaceAtScaleOneAndLarger) {
    struct Case {
        char const* name;
        u32 cp;
        GlyphSource source;
    };
    const std::vector<Case> cases = {
        {"Latin A", 'A', GlyphSource::Primary},
        {"Kanji nichi", 0x65E5, GlyphSource::Fallback},
        {"Hiragana a", 0x3042, GlyphSource::Fallback},
        {"button A", 0xE000, GlyphSource::Icon},
    };
    SystemFont& font = SystemFont::get();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font.metrics(c.cp).source, c.source);
        int dx = 0, dy = 0;
        Shape const one = shapeOf(font.render(c.cp, dx, dy));
        EXPECT_TRUE(one.inked);
        EXPECT_GT(one.h, 0);
        // Twice the size: the glyph rasterised there, about twice as tall; icons are
        // magnified by the caller instead.
        Shape const two = shapeOf(font.renderAt(c.cp, 144, 144, dx, dy));
        if (c.source == GlyphSource::Icon) {
            EXPECT_EQ(two.h, 0);
        } else {
            EXPECT_TRUE(two.inked);
            EXPECT_GE(two.h, one.h * 3 / 2);
        }
    }
}

// Where a glyph's ink lies, in pixels from the pen on the line's top. Frees the surface.
struct Ink {
    int top = INT_MAX, bottom = INT_MIN, left = INT_MAX; // bottom: the row past the ink
};
Ink inkOf(SDL_Surface* s, int dx, int dy) {
    Ink ink;
    if (s == nullptr) {
        return ink;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto const* row = reinterpret_cast<u32 const*>(static_cast<u8 const*>(s->pixels) +
                                                       size_t(y) * size_t(s->pitch));
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] >> 24) > 127) {
                ink.top = std::min(ink.top, dy + y);
                ink.bottom = std::max(ink.bottom, dy + y + 1);
                ink.left = std::min(ink.left, dx + x);
            }
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return ink;
}

// Text of both faces reads as one line: flat-bottomed letters end on the baseline, a
// descender goes below it, an ideograph ends near it; the same at twice the size, where
// the larger face places its glyphs by its own metrics.
TEST(SystemFont, GlyphsOfBothFacesStandOnOneBaseline) {
    SystemFont& font = SystemFont::get();
    int const baseline = font.ascent();
    auto at1 = [&](u32 cp) {
        int dx = 0, dy = 0;
        SDL_Surface* s = font.render(cp, dx, dy);
        return inkOf(s, dx, dy);
    };
    auto at2 = [&](u32 cp) {
        int dx = 0, dy = 0;
        SDL_Surface* s = font.renderAt(cp, 144, 144, dx, dy);
        return inkOf(s, dx, dy);
    };
    EXPECT_EQ(at1('H').bottom, baseline);
    EXPECT_EQ(at1('x').bottom, baseline);
    EXPECT_GT(at1('g').bottom, baseline + 3);
    EXPECT_NEAR(at1(0x65E5).bottom, baseline, 3); // 日
    EXPECT_LT(at1('H').top, at1('x').top);        // capitals are taller
    // The pen: 'H' starts just right of it, not at the glyph box's own edge.
    EXPECT_GT(at1('H').left, 0);
    EXPECT_LT(at1('H').left, 4);

    Ink const h2 = at2('H');
    EXPECT_EQ(at2('x').bottom, h2.bottom);
    EXPECT_NEAR(at2(0x65E5).bottom, h2.bottom, 6);
    EXPECT_NEAR(h2.bottom, 2 * baseline, 2);
}

} // namespace
