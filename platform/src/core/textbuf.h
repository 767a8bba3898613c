// The records behind the C2D handles: text buffers and sprite sheets.
#pragma once

#include <memory>
#include <vector>

#include "core/command.h"
#include "core/sheet.h"
#include "platform/c2d.h"

struct C2D_TextBufRecord {
    size_t capacity = 0; // glyphs it may hold (line breaks are free)
    size_t glyphs = 0;   // glyphs held
    std::vector<platform::GlyphRef> entries;
};

struct C2D_SpriteSheetRecord {
    std::shared_ptr<platform::SheetData> data;
};

namespace platform {

inline SheetData const* sheetData(C2D_SpriteSheet sheet) {
    return sheet->data.get();
}
inline std::shared_ptr<const SheetData> sheetShared(C2D_SpriteSheet sheet) {
    return sheet->data;
}
inline std::vector<GlyphRef> const& textEntries(C2D_TextBuf buf) {
    return buf->entries;
}

} // namespace platform
