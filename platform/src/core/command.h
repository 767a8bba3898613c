// One frame's draw commands per screen: what the C2D calls record and the renderer draws.
#pragma once

#include <memory>
#include <vector>

#include "core/sheet.h"
#include "platform/gfx.h"
#include "platform/types.h"

namespace platform {

// One laid-out code point of a text, at scale 1. Line breaks are kept (cp '\n') so the
// draw log can give the text back as it was parsed; the renderer skips them.
struct GlyphRef {
    u32 cp;
    float x;
    u32 line;
    bool operator==(GlyphRef const&) const = default;
};

enum class CommandKind : u8 { Clear, Rect, Image, Text };

struct Command {
    CommandKind kind = CommandKind::Rect;
    float x = 0, y = 0, w = 0, h = 0, depth = 0;
    u32 color = 0;
    // Image: the sheet is shared so a freed sheet stays valid until its frame is drawn.
    std::shared_ptr<const SheetData> sheet;
    u32 index = 0;
    bool tinted = false;
    u32 tintColor = 0;
    float tintBlend = 0;
    // Text: scale, flags and a range of the list's glyphs.
    float sx = 1, sy = 1;
    u32 flags = 0;
    u32 glyphBegin = 0, glyphCount = 0;
    bool operator==(Command const&) const = default;
};

// A filled rectangle.
inline Command rectCommand(float x, float y, float w, float h, float depth, u32 color) {
    Command c;
    c.kind = CommandKind::Rect;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.depth = depth;
    c.color = color;
    return c;
}

// The commands of one screen for one frame. Sorted by depth at the frame's end.
struct TargetList {
    gfxScreen_t screen = GFX_TOP;
    std::vector<Command> commands;
    std::vector<GlyphRef> glyphs;
    bool operator==(TargetList const&) const = default;
    // Room for a screen as the game draws it (a full board, its pieces and texts), so the
    // lists kept from frame to frame do not grow in play.
    void reserveTypical() {
        constexpr size_t COMMANDS = 512, GLYPHS = 1024;
        if (commands.capacity() < COMMANDS) {
            commands.reserve(COMMANDS);
        }
        if (glyphs.capacity() < GLYPHS) {
            glyphs.reserve(GLYPHS);
        }
    }
    // True when the list starts with a clear: nothing drawn before it still shows.
    bool coversTarget() const {
        return !commands.empty() && commands.front().kind == CommandKind::Clear;
    }
};

struct Frame {
    TargetList top{GFX_TOP, {}, {}};
    TargetList bottom{GFX_BOTTOM, {}, {}};
    bool operator==(Frame const&) const = default;
};

} // namespace platform
