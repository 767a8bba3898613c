// The system font: DejaVu Sans with Droid Sans Fallback, plus the button icons.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/command.h"
#include "platform/types.h"

struct SDL_Surface;

namespace platform {

// A font file opened at one size (FreeType's face with its line metrics).
struct FontFace;

enum class GlyphSource : u8 { Missing, Primary, Fallback, Icon };

struct GlyphMetrics {
    GlyphSource source = GlyphSource::Missing;
    int advance = 0;
    int minx = 0;
};

// Opened on first use and kept for the whole process (text is measured before the host
// starts and after it stops). Main thread only.
class SystemFont {
public:
    static SystemFont& get();
    static constexpr float LINE_HEIGHT = 30;
    static constexpr int ICON_ADVANCE = 26;
    static constexpr int ICON_SIZE = 24;
    static constexpr u32 ICON_FIRST = 0xE000;
    static constexpr u32 ICON_LAST = 0xE07C;

    GlyphMetrics const& metrics(u32 cp);
    // A font glyph or a button icon.
    bool has(u32 cp);
    // Pixels from a line's top to its baseline at scale 1.
    int ascent() const;
    // The glyph in white on transparent (ARGB8888), or null for nothing to draw. The
    // surface's top-left lies at (pen + dx, line top + dy). The caller frees it.
    SDL_Surface* render(u32 cp, int& dx, int& dy);
    // For text drawn larger than scale 1: a font glyph rasterised at `dpiX` × `dpiY` (72
    // is the 25-point size itself), offsets in those pixels; null for icons and for
    // nothing to draw. Metrics never come from these sizes. The caller frees it.
    SDL_Surface* renderAt(u32 cp, unsigned dpiX, unsigned dpiY, int& dx, int& dy);

private:
    // A font opened when it is first asked for: the fallback face alone holds a few
    // hundred kilobytes of tables, and most texts never need it.
    struct Lazy {
        FontFace* font = nullptr;
        bool tried = false;
    };
    struct Sized {
        FontFace* primary = nullptr;
        Lazy fallback;
    };
    Sized& sized(unsigned dpiX, unsigned dpiY);
    // 0 × 0: the 25-point size itself.
    static FontFace* fallbackAt(Lazy& slot, unsigned dpiX, unsigned dpiY);
    FontFace* labelFont();
    SystemFont();
    FontFace* primary = nullptr;
    Lazy fallback;
    Lazy label; // icon captions
    std::unordered_map<u32, GlyphMetrics> cache;
    std::unordered_map<u64, Sized> sizes; // by dpiX << 32 | dpiY; a few at most
};

// Lays out UTF-8 at scale 1 (for the layer's own dialogs); returns the widest line.
float layoutText(std::string_view utf8, std::vector<GlyphRef>& out);

// Decodes one code point and advances p; a malformed sequence gives U+FFFD for one byte.
u32 decodeUtf8(char const*& p);
void appendUtf8(std::string& out, u32 cp);

// A line of UTF-8 in white on transparent (ARGB8888), kerned, its glyphs' tops from the
// line's top; null for nothing to draw. The caller frees it.
SDL_Surface* renderLine(FontFace& face, char const* utf8);

// White button icon for a code point of U+E000..U+E07C (ARGB8888, ICON_SIZE square).
SDL_Surface* renderIcon(u32 cp, FontFace* label);

} // namespace platform
