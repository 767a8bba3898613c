// Sprite sheets, images and text in the system font.
#include "platform/c2d.h"

#include <algorithm>

#include "core/device.h"
#include "core/font.h"
#include "core/textbuf.h"

using platform::Device;
using platform::SystemFont;

// ---- sprite sheets and images ----

C2D_SpriteSheet C2D_SpriteSheetLoad(char const* path) {
    std::shared_ptr<platform::SheetData> data = platform::loadSheet(path);
    if (!data) {
        return nullptr;
    }
    return new C2D_SpriteSheetRecord{std::move(data)};
}

// The backend is told first because the sheet's id is read through the record, which is gone after
// the delete. Images taken from the sheet hold its bare pointer, so they must not be used once it
// is freed.
void C2D_SpriteSheetFree(C2D_SpriteSheet sheet) {
    if (sheet == nullptr) {
        return;
    }
    Device::get().backend().forgetSheet(sheet->data->id);
    delete sheet;
}

size_t C2D_SpriteSheetCount(C2D_SpriteSheet sheet) {
    return sheet == nullptr ? 0 : sheet->data->images.size();
}

// A null sheet or an index past the end gives an image with a null sheet and zero size instead of
// failing. A valid image borrows the sheet and does not keep it alive.
C2D_Image C2D_SpriteSheetGetImage(C2D_SpriteSheet sheet, size_t index) {
    if (sheet == nullptr || index >= sheet->data->images.size()) {
        return C2D_Image{nullptr, 0, 0, 0};
    }
    platform::SheetImage const& image = sheet->data->images[index];
    return C2D_Image{sheet, u32(index), image.width, image.height};
}

bool C2D_DrawImage(C2D_Image img, C2D_DrawParams const* params, C2D_ImageTint const* tint) {
    Device& device = Device::get();
    if (device.stopped() || params == nullptr) {
        return false;
    }
    return device.draw.image(img, *params, tint);
}

bool C2D_DrawImageAt(C2D_Image img, float x, float y, float depth, C2D_ImageTint const* tint,
                     float scaleX, float scaleY) {
    C2D_DrawParams params{};
    // The scales become a destination size in pixels: a 32 by 16 image at scales 2 and 0.5 is
    // drawn 64 by 8. The other parameters stay zero.
    params.pos = {x, y, img.width * scaleX, img.height * scaleY};
    params.depth = depth;
    return C2D_DrawImage(img, &params, tint);
}

// ---- text ----

C2D_TextBuf C2D_TextBufNew(size_t maxGlyphs) {
    auto* buf = new C2D_TextBufRecord;
    buf->capacity = maxGlyphs;
    return buf;
}

// Growing changes the limit alone. Shrinking also cuts entries, so a text parsed earlier may have
// an end index past what is left and needs parsing again.
C2D_TextBuf C2D_TextBufResize(C2D_TextBuf buf, size_t maxGlyphs) {
    if (buf == nullptr) {
        return C2D_TextBufNew(maxGlyphs);
    }
    buf->capacity = maxGlyphs;
    if (buf->glyphs > maxGlyphs) {
        // Keep the first maxGlyphs glyphs and the line breaks among them.
        size_t kept = 0, i = 0;
        // Line breaks are kept without being counted, so the cut falls just before the first glyph
        // too many. With a limit of 2, "a\nb\nc" keeps four entries: a, a break, b and a break.
        for (; i < buf->entries.size(); ++i) {
            if (buf->entries[i].cp != '\n') {
                if (kept == maxGlyphs) {
                    break;
                }
                ++kept;
            }
        }
        buf->entries.resize(i);
        buf->glyphs = kept;
    }
    return buf;
}

void C2D_TextBufDelete(C2D_TextBuf buf) {
    delete buf;
}

void C2D_TextBufClear(C2D_TextBuf buf) {
    if (buf != nullptr) {
        buf->entries.clear();
        buf->glyphs = 0;
    }
}

// Appends the string to the shared buffer and records in the text the range of entries that
// belongs to it, so one buffer can hold many texts. The return value points at the first character
// not taken, or at the terminator when everything fitted.
char const* C2D_TextParse(C2D_Text* text, C2D_TextBuf buf, char const* str) {
    if (text == nullptr) {
        return str;
    }
    *text = C2D_Text{buf, 0, 0, 0, 1};
    if (buf == nullptr || str == nullptr) {
        return str;
    }
    SystemFont& font = SystemFont::get();
    text->begin = buf->entries.size();
    float pen = 0, widest = 0;
    u32 line = 0;
    char const* p = str;
    while (*p != '\0') {
        char const* at = p;
        u32 cp = platform::decodeUtf8(p);
        if (cp == '\n') {
            buf->entries.push_back({cp, pen, line});
            ++line;
            pen = 0;
            continue;
        }
        // Decoding has already moved p past this character, so it is set back for the caller to
        // resume there. With room for 2 glyphs, "ab\nc" stores a, b and the break, and returns a
        // pointer to c.
        if (buf->glyphs >= buf->capacity) {
            p = at;
            break;
        }
        // The pen is stored before the advance is added, so each entry holds its own left edge, in
        // unscaled font units.
        buf->entries.push_back({cp, pen, line});
        ++buf->glyphs;
        pen += float(font.metrics(cp).advance);
        widest = std::max(widest, pen);
    }
    text->end = buf->entries.size();
    text->width = widest;
    text->lines = line + 1;
    return p;
}

void C2D_TextOptimize(C2D_Text const*) {}

void C2D_TextGetDimensions(C2D_Text const* text, float scaleX, float scaleY, float* outWidth,
                           float* outHeight) {
    float w = 0, h = 0;
    if (text != nullptr && text->buf != nullptr) {
        w = text->width * scaleX;
        // Every line counts in full, even an empty one: three lines at scale 0.5 are 1.5 line
        // heights tall.
        h = SystemFont::LINE_HEIGHT * scaleY * float(text->lines);
    }
    if (outWidth != nullptr) {
        *outWidth = w;
    }
    if (outHeight != nullptr) {
        *outHeight = h;
    }
}

void C2D_DrawText(C2D_Text const* text, u32 flags, float x, float y, float z, float scaleX,
                  float scaleY, u32 color) {
    Device& device = Device::get();
    if (device.stopped() || text == nullptr) {
        return;
    }
    device.draw.text(*text, flags, x, y, z, scaleX, scaleY, color);
}
