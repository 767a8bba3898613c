// The system font draws each kind of glyph, at scale 1 and larger, whichever of its faces
// the glyph comes from (the fallback and the icon captions' faces open on first use).
#include <gtest/gtest.h>

#include <SDL.h>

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

} // namespace
