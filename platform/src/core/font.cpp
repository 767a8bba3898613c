// The system font: metrics for layout and white glyph surfaces for the renderer.
#include "core/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace platform {

namespace {

constexpr char const* PRIMARY_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char const* FALLBACK_PATH = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
constexpr char const* LABEL_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int POINT_SIZE = 25;
constexpr int LABEL_SIZE = 13;
// Rough advance when no font could be opened, so layout still works.
constexpr int NO_FONT_ADVANCE = 15;
// Text sizes kept open at once; a game that kept changing its text scale would start over.
constexpr size_t MAX_SIZES = 8;

bool isIcon(u32 cp) {
    return cp >= SystemFont::ICON_FIRST && cp <= SystemFont::ICON_LAST;
}

} // namespace

// Created on the first call and never deleted, so the fonts and cached metrics stay usable during
// static destruction.
SystemFont& SystemFont::get() {
    static SystemFont* font = new SystemFont;
    return *font;
}

SystemFont::SystemFont() {
    // If SDL_ttf cannot start, primary stays null and metrics() falls back to a fixed advance
    // instead of failing.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        return;
    }
    primary = TTF_OpenFont(PRIMARY_PATH, POINT_SIZE);
    if (primary != nullptr) {
        TTF_SetFontKerning(primary, 0);
    }
}

TTF_Font* SystemFont::fallbackAt(Lazy& slot, unsigned dpiX, unsigned dpiY) {
    if (!slot.tried && TTF_WasInit() != 0) {
        // Marked before the open, so a missing font file is looked for once and not on every
        // glyph. While SDL_ttf is not running the slot stays untried, and a later call can still
        // open it.
        slot.tried = true;
        slot.font = dpiX == 0 && dpiY == 0 ? TTF_OpenFont(FALLBACK_PATH, POINT_SIZE)
                                           : TTF_OpenFontDPI(FALLBACK_PATH, POINT_SIZE, dpiX, dpiY);
        if (slot.font != nullptr) {
            TTF_SetFontKerning(slot.font, 0);
        }
    }
    return slot.font;
}

// Uses the same one-attempt rule as fallbackAt(), with the regular face at label size when the
// bold one cannot be opened. The result may be null.
TTF_Font* SystemFont::labelFont() {
    if (!label.tried && TTF_WasInit() != 0) {
        label.tried = true;
        label.font = TTF_OpenFont(LABEL_PATH, LABEL_SIZE);
        if (label.font == nullptr) {
            label.font = TTF_OpenFont(PRIMARY_PATH, LABEL_SIZE);
        }
    }
    return label.font;
}

// Looks a code point up in order: icon range, primary font, fallback font. The fallback is opened
// only once the primary lacks a glyph. Results are cached, including Missing ones, and the
// returned reference survives later insertions because unordered_map does not move its elements.
GlyphMetrics const& SystemFont::metrics(u32 cp) {
    auto it = cache.find(cp);
    if (it != cache.end()) {
        return it->second;
    }
    GlyphMetrics m;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (isIcon(cp)) {
        m.source = GlyphSource::Icon;
        m.advance = ICON_ADVANCE;
    } else if (primary != nullptr && TTF_GlyphIsProvided32(primary, cp) != 0) {
        m.source = GlyphSource::Primary;
    } else if (TTF_Font* f = fallbackAt(fallback, 0, 0);
               f != nullptr && TTF_GlyphIsProvided32(f, cp) != 0) {
        m.source = GlyphSource::Fallback;
    }
    // A code point neither font provides is still measured with the primary font, which is also
    // the font render() draws it with, so the space reserved matches what appears. The source
    // stays Missing, so has() reports false.
    if (m.source == GlyphSource::Primary || m.source == GlyphSource::Fallback ||
        (m.source == GlyphSource::Missing && primary != nullptr)) {
        TTF_Font* f = m.source == GlyphSource::Fallback ? fallback.font : primary;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
            m.advance = advance;
            m.minx = minx;
        }
    } else if (m.source == GlyphSource::Missing) {
        m.advance = NO_FONT_ADVANCE;
    }
    return cache.emplace(cp, m).first->second;
}

bool SystemFont::has(u32 cp) {
    return metrics(cp).source != GlyphSource::Missing;
}

int SystemFont::ascent() const {
    return primary != nullptr ? TTF_FontAscent(primary) : 24;
}

// Calls metrics() first, since that settles the source and opens the fallback font if it is
// needed.
SDL_Surface* SystemFont::render(u32 cp, int& dx, int& dy) {
    GlyphMetrics const& m = metrics(cp);
    dx = 0;
    dy = 0;
    if (m.source == GlyphSource::Icon) {
        // Centres the icon in its cell: (26 - 24) / 2 = 1 pixel across and (30 - 24) / 2 = 3 down.
        dx = (ICON_ADVANCE - ICON_SIZE) / 2;
        dy = int(LINE_HEIGHT - ICON_SIZE) / 2;
        return renderIcon(cp, labelFont());
    }
    TTF_Font* f = m.source == GlyphSource::Fallback ? fallback.font : primary;
    if (f == nullptr || cp == ' ') {
        return nullptr;
    }
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (s == nullptr) {
        return nullptr;
    }
    // The glyph's origin sits at -min(0, minx) in the surface; baselines line up with
    // the primary font's.
    dx = m.minx < 0 ? m.minx : 0;
    // If the primary ascent were 24 and the fallback's 26, dy would be -2, lifting the taller
    // surface so that both baselines meet.
    dy = (primary != nullptr ? TTF_FontAscent(primary) : 0) - TTF_FontAscent(f);
    return s;
}

// Returns the fonts opened for one resolution, opening them on first use. A failed open is stored
// as null and not retried while the entry lasts. The reference is valid only until a later call
// empties the map.
SystemFont::Sized& SystemFont::sized(unsigned dpiX, unsigned dpiY) {
    const u64 key = u64(dpiX) << 32 | dpiY;
    auto it = sizes.find(key);
    if (it != sizes.end()) {
        return it->second;
    }
    if (sizes.size() >= MAX_SIZES) {
        // The map holds raw pointers, so every font has to be closed before clear() drops them.
        // All sizes go at once, and those still in use are reopened on demand.
        for (auto& [k, f] : sizes) {
            for (TTF_Font* font : {f.primary, f.fallback.font}) {
                if (font != nullptr) {
                    TTF_CloseFont(font);
                }
            }
        }
        sizes.clear();
    }
    Sized f;
    f.primary = TTF_OpenFontDPI(PRIMARY_PATH, POINT_SIZE, dpiX, dpiY);
    if (f.primary != nullptr) {
        TTF_SetFontKerning(f.primary, 0);
    }
    return sizes.emplace(key, f).first->second;
}

SDL_Surface* SystemFont::renderAt(u32 cp, unsigned dpiX, unsigned dpiY, int& dx, int& dy) {
    GlyphMetrics const& m = metrics(cp);
    dx = 0;
    dy = 0;
    // The source chosen at the base size decides the face here too, so a glyph does not change
    // font when enlarged. Unlike render(), this returns null for Missing code points.
    if (m.source != GlyphSource::Primary && m.source != GlyphSource::Fallback) {
        return nullptr;
    }
    Sized& f = sized(dpiX, dpiY);
    TTF_Font* font =
        m.source == GlyphSource::Fallback ? fallbackAt(f.fallback, dpiX, dpiY) : f.primary;
    if (font == nullptr || cp == ' ') {
        return nullptr;
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    // Measured again because minx differs at this size. The values stay local, since the cache
    // serves layout at scale 1.
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        return nullptr;
    }
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
    if (s == nullptr) {
        return nullptr;
    }
    // As render() places glyphs, in the larger size's pixels.
    dx = minx < 0 ? minx : 0;
    dy = (f.primary != nullptr ? TTF_FontAscent(f.primary) : 0) - TTF_FontAscent(font);
    return s;
}

float layoutText(std::string_view utf8, std::vector<GlyphRef>& out) {
    // decodeUtf8() relies on a terminating zero, which a string_view does not promise. An embedded
    // zero byte ends the layout early.
    std::string copy(utf8);
    char const* p = copy.c_str();
    float pen = 0, widest = 0;
    u32 line = 0;
    while (*p != '\0') {
        u32 cp = decodeUtf8(p);
        out.push_back({cp, pen, line});
        if (cp == '\n') {
            ++line;
            pen = 0;
            continue;
        }
        pen += float(SystemFont::get().metrics(cp).advance);
        widest = std::max(widest, pen);
    }
    return widest;
}

// The lead byte gives the number of continuation bytes and the smallest value that length may
// encode. E2 82 AC starts with 2, then shifts in 0x02 and 0x2C to give U+20AC.
u32 decodeUtf8(char const*& p) {
    auto const* s = reinterpret_cast<unsigned char const*>(p);
    u32 c = s[0];
    int extra = 0;
    u32 min = 0;
    if (c < 0x80) {
        p += 1;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        c &= 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        c &= 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        c &= 0x07;
        min = 0x10000;
    } else {
        p += 1;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        // A terminating zero fails this test as well, so a sequence cut off by the end of the
        // string is never read past it. Advancing one byte lets decoding resume at the next
        // possible lead byte.
        if ((s[i] & 0xC0) != 0x80) {
            p += 1;
            return 0xFFFD;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates. C0 80 decodes to 0, below the
    // two-byte minimum of 0x80, and so becomes U+FFFD.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        p += 1;
        return 0xFFFD;
    }
    p += 1 + extra;
    return c;
}

// Picks the shortest form that holds cp, then emits six bits per continuation byte, highest first:
// U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, u32 cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace platform
