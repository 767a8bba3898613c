// 2D drawing: rectangles, sprite-sheet images and text in the system font.
//
// Every call appends a command to the list of the target selected with
// C3D_FrameDrawOn. At C3D_FrameEnd each list is sorted by depth (lower first, equal
// depths in call order) and rendered; that sorted list is what --draw-log writes.
// Colours are 0xAABBGGRR.
#pragma once

#include <cstddef>

#include "platform/c3d.h"
#include "platform/types.h"

// ---- setup ----

// 2D library with room for maxObjects drawing objects per frame (a text takes one per
// glyph); draws beyond that in a frame are dropped and return false.
bool C2D_Init(size_t maxObjects);
void C2D_Fini();
// On the device these set up the GPU for 2D drawing, submit the drawing so far (before a
// switch of target) and size the scene for the target. Here drawing goes straight into the
// selected target's list and the scene is always the screen's size: the three keep the
// call order and do nothing. C2D_Fini likewise.
void C2D_Prepare();
void C2D_Flush();
void C2D_SceneSize(u32 width, u32 height, bool tilt);

C3D_RenderTarget* C2D_CreateScreenTarget(gfxScreen_t screen, gfx3dSide_t side);
// Fills the whole target with color. Outside a frame, the clear is applied at the start
// of the next frame (it is the first command of that frame's list).
void C2D_TargetClear(C3D_RenderTarget* target, u32 color);

// ---- rectangles ----

// A w x h rectangle at (x, y), depth z. It takes a colour per corner, as the device's
// drawing does, but fills the whole rectangle with clr0: the game draws only solid ones.
// False once the layer has stopped.
bool C2D_DrawRectangle(float x, float y, float z, float w, float h, u32 clr0, u32 clr1, u32 clr2,
                       u32 clr3);
inline bool C2D_DrawRectSolid(float x, float y, float z, float w, float h, u32 clr) {
    return C2D_DrawRectangle(x, y, z, w, h, clr, clr, clr, clr);
}

// ---- sprite sheets and images ----

typedef struct C2D_SpriteSheetRecord* C2D_SpriteSheet;

// One image of a sheet. A default (null) image draws nothing.
struct C2D_Image {
    C2D_SpriteSheet sheet;
    u32 index;
    u16 width;
    u16 height;
};

struct C2D_Tint {
    u32 color;
    float blend;
};

// Per-corner tint. Drawn RGB = mix(image RGB, tint RGB, blend); alpha = image alpha
// times tint alpha / 255. The layer uses corner 0 for the whole image.
struct C2D_ImageTint {
    C2D_Tint corners[4];
};

struct C2D_DrawParams {
    struct {
        float x, y, w, h;
    } pos;
    struct {
        float x, y;
    } center;
    float depth;
    float angle;
};

// Loads one of our .t3x sheets ("romfs:/gfx/sprites.t3x"). Null when the file is
// missing or malformed; never crashes.
C2D_SpriteSheet C2D_SpriteSheetLoad(char const* path);
void C2D_SpriteSheetFree(C2D_SpriteSheet sheet);
// Number of images; 0 for a null sheet.
size_t C2D_SpriteSheetCount(C2D_SpriteSheet sheet);
// Image by index; a null sheet or an index out of range gives a null image.
C2D_Image C2D_SpriteSheetGetImage(C2D_SpriteSheet sheet, size_t index);

// Draws the image into params.pos (x, y, w, h); centre and angle must be 0 here.
bool C2D_DrawImage(C2D_Image img, C2D_DrawParams const* params, C2D_ImageTint const* tint);
// Draws at (x, y) at its own size times the scale.
bool C2D_DrawImageAt(C2D_Image img, float x, float y, float depth,
                     C2D_ImageTint const* tint = nullptr, float scaleX = 1.0f, float scaleY = 1.0f);

inline void C2D_PlainImageTint(C2D_ImageTint* tint, u32 color, float blend) {
    for (C2D_Tint& c : tint->corners) {
        c.color = color;
        c.blend = blend;
    }
}

// ---- text in the system font ----
//
// At scale 1 a line is 30 px high. Width = the widest line's sum of glyph advances
// times scaleX; height = 30 x scaleY x number of lines. Glyphs U+E000..U+E07C (the
// console's button symbols) are drawn by the layer as small button icons.

typedef struct C2D_TextBufRecord* C2D_TextBuf;

struct C2D_Text {
    C2D_TextBuf buf;
    size_t begin; // first glyph in buf
    size_t end;   // one past the last glyph
    float width;  // widest line at scale 1
    u32 lines;
};

constexpr u32 C2D_AtBaseline = 1 << 0;
constexpr u32 C2D_WithColor = 1 << 1;

// A buffer with room for maxGlyphs glyphs. Null on allocation failure.
C2D_TextBuf C2D_TextBufNew(size_t maxGlyphs);
// Grows or shrinks the buffer (its glyphs are kept when they fit); returns the buffer to
// use from now on, which may differ from the one passed in.
C2D_TextBuf C2D_TextBufResize(C2D_TextBuf buf, size_t maxGlyphs);
void C2D_TextBufDelete(C2D_TextBuf buf);
// Forgets every glyph parsed into the buffer.
void C2D_TextBufClear(C2D_TextBuf buf);

// Lays out UTF-8 text into the buffer. If the buffer runs out of room, the text holds the
// glyphs that fit and the return value points at the first byte not parsed; otherwise it
// points at the terminating NUL. A line break starts a new line and takes no glyph.
char const* C2D_TextParse(C2D_Text* text, C2D_TextBuf buf, char const* str);
// Prepares the parsed glyphs for drawing (a no-op here, kept for the call order).
void C2D_TextOptimize(C2D_Text const* text);
// Size at the given scale (see above). Either output may be null.
void C2D_TextGetDimensions(C2D_Text const* text, float scaleX, float scaleY, float* outWidth,
                           float* outHeight);
// Draws with the top-left corner at (x, y) (with C2D_AtBaseline: the first line's
// baseline at y). Without C2D_WithColor the colour is black.
void C2D_DrawText(C2D_Text const* text, u32 flags, float x, float y, float z, float scaleX,
                  float scaleY, u32 color = 0xFF000000);
