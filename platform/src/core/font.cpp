// The system font: metrics for layout and white glyph surfaces for the renderer.
#include "core/font.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace platform {

struct FontFace {
    FT_Face face = nullptr;
    int ascent = 0; // pixels from a line's top to its baseline
    int height = 0; // of a line's box: ascent to descent
    bool kerning = false;
};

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
// Hinted for grey-level output, embedded bitmaps allowed: as text has always looked.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

bool isIcon(u32 cp) {
    return cp >= SystemFont::ICON_FIRST && cp <= SystemFont::ICON_LAST;
}

// 26.6 fixed point to whole pixels.
int floor26(FT_Pos v) {
    return int((v & -64) / 64);
}
int ceil26(FT_Pos v) {
    return floor26(v + 63);
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// A Unicode character map, full range first; the face's own when it has none.
void pickCharmap(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap m = face->charmaps[i];
        if (m->platform_id == 3 && m->encoding_id == 10) {
            FT_Set_Charmap(face, m);
            return;
        }
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap m = face->charmaps[i];
        if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
            (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0) {
            FT_Set_Charmap(face, m);
            return;
        }
    }
}

// `points` at `dpiX` × `dpiY` (0 × 0: 72, one pixel a point); null when it cannot be.
FontFace* openFace(char const* path, int points, unsigned dpiX = 0, unsigned dpiY = 0) {
    FT_Library lib = library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Face(lib, path, 0, &face) != 0) {
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, 0, points * 64, dpiX, dpiY) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    pickCharmap(face);
    auto* f = new FontFace;
    f->face = face;
    FT_Fixed const scale = face->size->metrics.y_scale;
    f->ascent = ceil26(FT_MulFix(face->ascender, scale));
    f->height = ceil26(FT_MulFix(face->ascender - face->descender, scale));
    f->kerning = FT_HAS_KERNING(face);
    return f;
}

void closeFace(FontFace* f) {
    if (f != nullptr) {
        FT_Done_Face(f->face);
        delete f;
    }
}

bool provides(FontFace const* f, u32 cp) {
    return f != nullptr && FT_Get_Char_Index(f->face, cp) != 0;
}

// The glyph loaded into the face's slot (outline not yet rendered), or null.
FT_GlyphSlot load(FontFace const& f, u32 cp) {
    if (FT_Load_Glyph(f.face, FT_Get_Char_Index(f.face, cp), LOAD_FLAGS) != 0) {
        return nullptr;
    }
    return f.face->glyph;
}

// The slot's glyph as grey levels, or false.
bool rendered(FT_GlyphSlot slot) {
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    unsigned char const mode = slot->bitmap.pixel_mode;
    return mode == FT_PIXEL_MODE_GRAY || mode == FT_PIXEL_MODE_MONO;
}

// Coverage of the slot's bitmap at (x, y) of its own.
u8 coverage(FT_Bitmap const& b, unsigned x, unsigned y) {
    unsigned char const* row = b.buffer + ptrdiff_t(y) * b.pitch;
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        return (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
    }
    return row[x];
}

// A white, transparent ARGB8888 surface; null when it cannot be made.
SDL_Surface* blank(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s != nullptr) {
        SDL_FillRect(s, nullptr, 0x00FFFFFFu);
    }
    return s;
}

// ORs the slot's coverage into the surface's alpha with the bitmap's top-left at (x, y).
void stamp(SDL_Surface* s, FT_Bitmap const& b, int x, int y) {
    for (unsigned r = 0; r < b.rows; ++r) {
        int const ty = y + int(r);
        if (ty < 0 || ty >= s->h) {
            continue;
        }
        auto* row = reinterpret_cast<u32*>(static_cast<u8*>(s->pixels) + ptrdiff_t(ty) * s->pitch);
        for (unsigned c = 0; c < b.width; ++c) {
            int const tx = x + int(c);
            if (tx >= 0 && tx < s->w) {
                row[tx] |= u32(coverage(b, c, r)) << 24;
            }
        }
    }
}

// One glyph on a line's box: the box reaches from the line's top to its descent, widened
// and lengthened to hold the glyph's bitmap; null for an empty glyph. (dx, dy) is where the
// surface's top-left lies from the pen on the line's top.
SDL_Surface* renderGlyph(FontFace const& f, u32 cp, int& dx, int& dy) {
    FT_GlyphSlot slot = load(f, cp);
    if (slot == nullptr || !rendered(slot)) {
        return nullptr;
    }
    FT_Bitmap const& b = slot->bitmap;
    int const left = slot->bitmap_left, top = f.ascent - slot->bitmap_top;
    int const minx = std::min(0, left), maxx = std::max(0, left + int(b.width));
    int const miny = std::min(0, top), maxy = std::max(f.height, top + int(b.rows));
    if (maxx == minx) {
        return nullptr;
    }
    SDL_Surface* s = blank(maxx - minx, maxy - miny);
    if (s == nullptr) {
        return nullptr;
    }
    stamp(s, b, left - minx, top - miny);
    dx = minx;
    dy = 0; // a glyph reaching above the line's top is drawn from its top down
    return s;
}

} // namespace

// Created on the first call and never deleted, so the fonts and cached metrics stay usable during
// static destruction.
SystemFont& SystemFont::get() {
    static SystemFont* font = new SystemFont;
    return *font;
}

SystemFont::SystemFont() {
    primary = openFace(PRIMARY_PATH, POINT_SIZE);
}

FontFace* SystemFont::fallbackAt(Lazy& slot, unsigned dpiX, unsigned dpiY) {
    if (!slot.tried) {
        slot.tried = true;
        slot.font = openFace(FALLBACK_PATH, POINT_SIZE, dpiX, dpiY);
    }
    return slot.font;
}

FontFace* SystemFont::labelFont() {
    if (!label.tried) {
        label.tried = true;
        label.font = openFace(LABEL_PATH, LABEL_SIZE);
        if (label.font == nullptr) {
            label.font = openFace(PRIMARY_PATH, LABEL_SIZE);
        }
    }
    return label.font;
}

GlyphMetrics const& SystemFont::metrics(u32 cp) {
    auto it = cache.find(cp);
    if (it != cache.end()) {
        return it->second;
    }
    GlyphMetrics m;
    if (isIcon(cp)) {
        m.source = GlyphSource::Icon;
        m.advance = ICON_ADVANCE;
    } else if (provides(primary, cp)) {
        m.source = GlyphSource::Primary;
    } else if (provides(fallbackAt(fallback, 0, 0), cp)) {
        m.source = GlyphSource::Fallback;
    }
    if (m.source != GlyphSource::Icon) {
        // A character no font has is measured as the primary font's missing-glyph box.
        FontFace const* f = m.source == GlyphSource::Fallback ? fallback.font : primary;
        if (FT_GlyphSlot slot = f != nullptr ? load(*f, cp) : nullptr) {
            m.advance = ceil26(slot->metrics.horiAdvance);
            m.minx = slot->bitmap_left;
        } else if (f == nullptr) {
            m.advance = NO_FONT_ADVANCE;
        }
    }
    return cache.emplace(cp, m).first->second;
}

bool SystemFont::has(u32 cp) {
    return metrics(cp).source != GlyphSource::Missing;
}

int SystemFont::ascent() const {
    return primary != nullptr ? primary->ascent : 24;
}

SDL_Surface* SystemFont::render(u32 cp, int& dx, int& dy) {
    GlyphMetrics const& m = metrics(cp);
    dx = 0;
    dy = 0;
    if (m.source == GlyphSource::Icon) {
        dx = (ICON_ADVANCE - ICON_SIZE) / 2;
        dy = int(LINE_HEIGHT - ICON_SIZE) / 2;
        return renderIcon(cp, labelFont());
    }
    FontFace const* f = m.source == GlyphSource::Fallback ? fallback.font : primary;
    if (f == nullptr || cp == ' ') {
        return nullptr;
    }
    SDL_Surface* s = renderGlyph(*f, cp, dx, dy);
    // Baselines line up with the primary font's.
    dy += (primary != nullptr ? primary->ascent : 0) - f->ascent;
    return s;
}

SystemFont::Sized& SystemFont::sized(unsigned dpiX, unsigned dpiY) {
    const u64 key = u64(dpiX) << 32 | dpiY;
    auto it = sizes.find(key);
    if (it != sizes.end()) {
        return it->second;
    }
    if (sizes.size() >= MAX_SIZES) {
        for (auto& [k, f] : sizes) {
            closeFace(f.primary);
            closeFace(f.fallback.font);
        }
        sizes.clear();
    }
    Sized f;
    f.primary = openFace(PRIMARY_PATH, POINT_SIZE, dpiX, dpiY);
    return sizes.emplace(key, f).first->second;
}

SDL_Surface* SystemFont::renderAt(u32 cp, unsigned dpiX, unsigned dpiY, int& dx, int& dy) {
    GlyphMetrics const& m = metrics(cp);
    dx = 0;
    dy = 0;
    if (m.source != GlyphSource::Primary && m.source != GlyphSource::Fallback) {
        return nullptr;
    }
    Sized& f = sized(dpiX, dpiY);
    FontFace const* font =
        m.source == GlyphSource::Fallback ? fallbackAt(f.fallback, dpiX, dpiY) : f.primary;
    if (font == nullptr || cp == ' ') {
        return nullptr;
    }
    // As render() places glyphs, in the larger size's pixels.
    SDL_Surface* s = renderGlyph(*font, cp, dx, dy);
    dy += (f.primary != nullptr ? f.primary->ascent : 0) - font->ascent;
    return s;
}

SDL_Surface* renderLine(FontFace& f, char const* utf8) {
    // Pen positions in 26.6, each rounded to a whole pixel; kerned, and nudged by a pixel
    // where hinting moved the sides of two neighbours apart or together.
    struct Placed {
        FT_UInt index;
        int x;
    };
    std::vector<Placed> placed;
    FT_Pos x = 0, advance = 0, rsbBefore = 0;
    FT_UInt before = 0;
    int minx = 0, maxx = 0, miny = 0, maxy = f.height;
    for (char const* p = utf8; *p != '\0';) {
        FT_UInt const index = FT_Get_Char_Index(f.face, decodeUtf8(p));
        if (FT_Load_Glyph(f.face, index, LOAD_FLAGS) != 0) {
            return nullptr;
        }
        FT_GlyphSlot const slot = f.face->glyph;
        x += advance;
        advance = slot->metrics.horiAdvance;
        if (f.kerning && before != 0 && index != 0) {
            FT_Vector kern{};
            FT_Get_Kerning(f.face, before, index, FT_KERNING_UNFITTED, &kern);
            x += kern.x;
        }
        before = index;
        if (!placed.empty()) {
            FT_Pos const d = rsbBefore - slot->lsb_delta;
            x += d > 32 ? -64 : d < -31 ? 64 : 0;
        }
        rsbBefore = slot->rsb_delta;
        x = (x + 32) & -64;
        placed.push_back({index, int(x)});
        int const gx = floor26(x) + slot->bitmap_left, gy = f.ascent - slot->bitmap_top;
        minx = std::min(minx, gx);
        maxx = std::max(maxx, gx + int(slot->bitmap.width));
        miny = std::min(miny, gy);
        maxy = std::max(maxy, gy + int(slot->bitmap.rows));
    }
    maxx = std::max(maxx, floor26(x + advance));
    if (maxx == minx) {
        return nullptr;
    }
    SDL_Surface* s = blank(maxx - minx, maxy - miny);
    if (s == nullptr) {
        return nullptr;
    }
    for (Placed const& g : placed) {
        if (FT_Load_Glyph(f.face, g.index, LOAD_FLAGS) == 0 && rendered(f.face->glyph)) {
            FT_GlyphSlot const slot = f.face->glyph;
            stamp(s, slot->bitmap, floor26(g.x) + slot->bitmap_left - minx,
                  f.ascent - slot->bitmap_top - miny);
        }
    }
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
