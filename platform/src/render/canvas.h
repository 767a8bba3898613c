// The renderer: draws sorted command lists onto a 400x480 RGBA canvas (top screen above
// the bottom one, which is centred under it) with exact straight-alpha blending. The
// window shows this canvas and screenshots save it, so both always agree.
#pragma once

#include <array>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/command.h"

namespace platform {

constexpr int CANVAS_W = 400;
constexpr int CANVAS_H = 480;
constexpr int BOTTOM_X = 40;
constexpr int BOTTOM_Y = 240;

// A rectangle of pixels, ends exclusive.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(Box const&) const = default;
};

class Canvas {
public:
    struct Area {
        int x, y, w, h; // a screen's place on the canvas
    };

    Canvas();
    // Draws the whole list.
    void draw(TargetList const& list);
    // The same pixels as draw(), repainting only where the list differs from the one last
    // drawn on its screen: the boxes of the commands that changed (of a text that changed
    // only in some glyphs, those glyphs'), with everything that overlaps them redrawn in
    // order inside them.
    void update(TargetList const& list);
    // Canvas boxes painted since the last forgetChanged() (a bounded list: past its size,
    // boxes merge).
    std::span<Box const> changed() const { return {changedBoxes.data(), changedCount}; }
    void forgetChanged() { changedCount = 0; }
    // The pixels were put back from outside: the next update of each screen repaints it.
    void forget() { known = {}; }
    // What selects the glyphs a code point is drawn with (the button prompts' set): a new
    // value drops every rasterised glyph and run, and the next update repaints all.
    void setGlyphSet(u32 set);
    // R, G, B, A bytes, rows top first; starts transparent black. Writing to them is for
    // overlays that put the pixels back (the pointer) or a whole restore.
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
    // One glyph of a run: its pixels (in its screen) and their coverage, rows of its width.
    struct Piece {
        Box box;
        size_t offset;
        // What decides its coverage (with the run's scale): the same values give the same
        // bytes, which a changed text copies from its last run.
        u32 cp;
        float gx, gy, kx, ky;
    };
    // A text command's coverage as drawn at its place, so an unchanged label is copied
    // rather than sampled again. Its colour is applied when it is blended.
    struct Run {
        u64 key = 0;
        u64 used = 0; // 0: a free slot
        gfxScreen_t screen = GFX_TOP;
        float x = 0, y = 0, sx = 0, sy = 0;
        u32 flags = 0;
        std::vector<GlyphRef> glyphs;
        std::vector<Piece> pieces;
        std::vector<u8> coverage;
        Box bounds;
    };
    static constexpr size_t MAX_RUNS = 128;
    static constexpr size_t MAX_RUN_BYTES = size_t(2) << 20; // coverage kept at most
    static constexpr size_t MAX_BOXES = 8;                   // repainted boxes per screen

    // Where a glyph of a text goes: its bitmap, its top-left corner and scale, and the
    // pixels it may touch (empty when none).
    struct Placed {
        Bitmap const* bitmap = nullptr;
        u64 source = 0; // which bitmap: the code point, and the size it was rasterised at
        float gx = 0, gy = 0, kx = 0, ky = 0;
        Box box;
    };
    // A glyph's coverage as sampled at a place: a clock's digits come back to the same
    // places, and are copied from here rather than sampled again.
    struct Sample {
        u64 used = 0; // 0: a free slot
        Placed at;    // without its bitmap, which the bitmaps' cache may free
        std::vector<u8> coverage;
    };
    static constexpr size_t MAX_SAMPLES = 64;
    static constexpr size_t MAX_SAMPLE_BYTES = 4096; // larger glyphs are not kept

    Bitmap const& glyph(u32 cp);
    // The glyph rasterised at the size it is drawn, for text scales above 1; an empty
    // bitmap when there is none (icons): then the 25-point one is magnified.
    Bitmap const& glyphAt(u32 cp, unsigned dpiX, unsigned dpiY);
    // The canvas pixel at (x, y).
    u8* pixelAt(int x, int y);
    void clear(Area const& area, Command const& c, Box const& clip);
    void fill(Area const& area, Command const& c, Box const& clip);
    void image(Area const& area, Command const& c, Box const& clip);
    void text(Area const& area, TargetList const& list, Command const& c, Box const& clip);
    // The commands' pixels inside `clip` (screen coordinates); with each command's bounds
    // given, those outside it are passed over.
    void drawInside(Area const& area, TargetList const& list, Box const& clip,
                    std::vector<Box> const* commandBoxes);
    // The pixels a command may touch, in its screen.
    Box bounds(Area const& area, TargetList const& list, Command const& c);
    Run const& run(Area const& area, TargetList const& list, Command const& c);
    Placed place(Area const& area, Command const& c, GlyphRef const& ref);
    // The kept coverage of a glyph placed so, or null.
    Sample* sampled(Placed const& placed);
    void keepSample(Placed const& placed, u8 const* coverage, size_t bytes);
    // Into `into`, copying the glyphs that `before` has at the same places.
    void rasterise(Area const& area, TargetList const& list, Command const& c, Run& into,
                   Run const* before);
    void noteChanged(Box const& box);
    // Each command's bounds, in order.
    void boxesOf(Area const& area, TargetList const& list, std::vector<Box>& out);

    std::vector<u8> rgba;
    std::unordered_map<u32, Bitmap> glyphs; // button glyphs also by prompt set
    std::vector<u8> texels; // one tinted source row of an image, R, G, B, A; kept for reuse
    std::unordered_map<u64, Bitmap> sizedGlyphs; // by code point and size
    u32 glyphSet = 0;
    std::array<Run, MAX_RUNS> runs;
    std::array<Sample, MAX_SAMPLES> samples;
    u64 sampleClock = 0;
    Run replaced; // the run a changed text took the place of, while it is rasterised
    u64 runClock = 0;
    u64 drawStart = 0;   // the clock when the draw under way began
    size_t runBytes = 0; // coverage capacity held by the runs
    // The list last drawn on each screen (top, bottom), while it still says what is there.
    std::array<TargetList, 2> drawn{TargetList{GFX_TOP, {}, {}}, TargetList{GFX_BOTTOM, {}, {}}};
    std::array<bool, 2> known{};
    std::array<std::vector<Box>, 2> drawnBoxes; // the bounds of each command in `drawn`
    std::array<std::vector<Box>, 2> spareBoxes; // the next update's, per screen
    std::array<Box, MAX_BOXES> boxes{};         // one update's boxes, in its screen
    size_t boxCount = 0;
    std::array<Box, 2 * MAX_BOXES> changedBoxes{};
    size_t changedCount = 0;
};

} // namespace platform
