// The renderer: draws sorted command lists onto a 400x480 RGBA canvas (top screen above
// the bottom one, which is centred under it) with exact straight-alpha blending. The
// window shows this canvas and screenshots save it, so both always agree.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/command.h"

namespace platform {

constexpr int CANVAS_W = 400;
constexpr int CANVAS_H = 480;
constexpr int BOTTOM_X = 40;
constexpr int BOTTOM_Y = 240;

class Canvas {
public:
    Canvas();
    void draw(TargetList const& list);
    // R, G, B, A bytes, rows top first; starts transparent black.
    std::vector<u8> const& pixels() const { return rgba; }
    std::vector<u8>& pixels() { return rgba; }
    // Rows [rowBegin, rowEnd) composed over opaque black, as the window shows them, into
    // `out` (R, G, B, 255; CANVAS_W pixels a row).
    void composeRows(u8* out, int rowBegin, int rowEnd) const;
    // PNG of the canvas composed over opaque black, as the window shows it.
    bool savePng(std::string const& path) const;
    // The PNG's bytes; false when it could not be encoded.
    bool encodePng(std::vector<char>& out) const;

private:
    struct Bitmap {
        int w = 0, h = 0, dx = 0, dy = 0;
        std::vector<u8> alpha;
    };
    struct Area {
        int x, y, w, h; // a screen's place on the canvas
    };
    Bitmap const& glyph(u32 cp);
    // The glyph rasterised at the size it is drawn, for text scales above 1; an empty
    // bitmap when there is none (icons): then the 25-point one is magnified.
    Bitmap const& glyphAt(u32 cp, unsigned dpiX, unsigned dpiY);
    void blend(int x, int y, u8 r, u8 g, u8 b, u8 a);
    void fill(Area const& area, Command const& c);
    void image(Area const& area, Command const& c);
    void text(Area const& area, TargetList const& list, Command const& c);

    std::vector<u8> rgba;
    std::unordered_map<u32, Bitmap> glyphs; // button glyphs also by prompt set
    std::vector<u8> texels; // one tinted source row of an image, R, G, B, A; kept for reuse
    std::unordered_map<u64, Bitmap> sizedGlyphs; // by code point and size
};

} // namespace platform
