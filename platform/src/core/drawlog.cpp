// Formatting draw commands as draw-log lines.
#include "core/drawlog.h"

#include <charconv>
#include <cstdio>

#include "core/font.h"

namespace platform {

std::string formatNumber(float value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string formatColor(u32 color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", color);
    return buf;
}

namespace {

std::string quoted(TargetList const& list, Command const& c) {
    std::string text;
    for (u32 i = 0; i < c.glyphCount; ++i) {
        appendUtf8(text, list.glyphs[c.glyphBegin + i].cp);
    }
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '\\') {
            out += "\\\\";
        } else if (ch == '"') {
            out += "\\\"";
        } else if (ch == '\n') {
            out += "\\n";
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

} // namespace

std::string formatCommand(TargetList const& list, Command const& c) {
    char const* target = list.screen == GFX_BOTTOM ? "bottom" : "top";
    std::string out;
    auto add = [&](std::string const& s) {
        out += ' ';
        out += s;
    };
    switch (c.kind) {
    case CommandKind::Clear:
        out = "clear";
        add(target);
        add(formatColor(c.color));
        break;
    case CommandKind::Rect:
        out = "rect";
        add(target);
        add(formatNumber(c.x));
        add(formatNumber(c.y));
        add(formatNumber(c.w));
        add(formatNumber(c.h));
        add(formatNumber(c.depth));
        add(formatColor(c.color));
        break;
    case CommandKind::Image:
        out = "image";
        add(target);
        add(c.sheet ? c.sheet->path : "-");
        add(std::to_string(c.index));
        add(formatNumber(c.x));
        add(formatNumber(c.y));
        add(formatNumber(c.w));
        add(formatNumber(c.h));
        add(formatNumber(c.depth));
        add(c.tinted ? formatColor(c.tintColor) + "/" + formatNumber(c.tintBlend) : "-");
        break;
    case CommandKind::Text:
        out = "text";
        add(target);
        add(formatNumber(c.x));
        add(formatNumber(c.y));
        add(formatNumber(c.depth));
        add(formatNumber(c.sx));
        add(formatNumber(c.sy));
        add(formatColor(c.color));
        add(quoted(list, c));
        break;
    }
    return out;
}

std::vector<std::string> formatFrame(Frame const& frame) {
    std::vector<std::string> lines;
    for (TargetList const* list : {&frame.top, &frame.bottom}) {
        for (Command const& c : list->commands) {
            lines.push_back(formatCommand(*list, c));
        }
    }
    return lines;
}

} // namespace platform
