// Formatting draw commands as draw-log lines.
#include "core/drawlog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/font.h"

namespace platform {

// The two branches must yield identical text, so a draw log reads the same whichever one the C++
// library allows.
std::string formatNumber(float value) {
#if defined(__cpp_lib_to_chars)
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    // std::to_chars writes no terminator, so the string is built from the pointer range. The
    // shortest form of a float needs at most nine digits plus sign, point and exponent, which fits
    // well inside buf.
    return std::string(buf, result.ptr);
#else
    return formatNumberByDigits(value);
#endif
}

// The fewest significant digits that read back as `value` (correctly rounded, so also the
// nearest such number), laid out fixed or scientific, whichever is shorter (fixed on a tie).
std::string formatNumberByDigits(float value) {
    // The longest text written here is the largest float through "%.0f": 39 digits and a
    // terminator.
    char buf[48];
    if (value != value) {
        return std::signbit(value) ? "-nan" : "nan";
    }
    // Subtracting an infinity from itself gives NaN, which is unequal to zero, while a finite
    // value gives zero. Zeros and infinities leave here as "0", "-0", "inf" or "-inf", so the
    // digit search below sees finite nonzero values only.
    if (value == 0.0f || value - value != 0.0f) {
        std::snprintf(buf, sizeof buf, "%g", double(value));
        return buf;
    }
    // Nine significant digits always identify a float, so the loop tests one to eight and falls
    // through to nine untested. For 12.5 the one- and two-digit forms read back as other values,
    // and "1.25e+01" stops it at three.
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, double(value));
        if (std::strtof(buf, nullptr) == value) {
            break;
        }
    }
    // When the loop runs out, buf still holds the eight-digit attempt, so the text is printed
    // again at the final precision.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, double(value));
    // buf: [-]d[.ddd]e±XX
    std::string const text = buf;
    bool const negative = text[0] == '-';
    size_t const e = text.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    // atoi accepts the sign after the 'e'. For -12.5 the text "-1.25e+01" gives digits "125" and
    // exponent 1.
    int const exponent = std::atoi(text.c_str() + e + 1);
    std::string sign = negative ? "-" : "";

    std::string scientific = sign + digits.substr(0, 1);
    if (digits.size() > 1) {
        scientific += "." + digits.substr(1);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += tail;

    std::string fixed = sign;
    int const count = int(digits.size());
    if (exponent < 0) {
        // The first digit sits at decimal place -exponent, so one zero fewer goes before it:
        // digits "123" with exponent -3 become "0.00123".
        fixed += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        // As long either way: the whole number itself, being nearest.
        std::snprintf(buf, sizeof buf, "%.0f", double(std::fabs(value)));
        // Padding the digits with zeros would turn 134217728, whose shortest digits are 13421773,
        // into 134217730. The sign is already in fixed, hence the absolute value above.
        fixed += buf;
    } else {
        fixed += digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
    }
    // 10000 ties with "1e+04" at five characters and stays fixed; 100000 is longer than "1e+05"
    // and becomes scientific.
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::string formatColor(u32 color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", color);
    return buf;
}

namespace {

// Rebuilds the text from the command's range in list.glyphs, then escapes backslash, quote and
// newline so that it stays on one log line. Escaping byte by byte cannot split a character,
// because the bytes of a multi-byte UTF-8 sequence are all 0x80 or above.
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

// Each case assigns the command name first, which replaces out, and then appends fields with a
// leading space. Field order is the log format. An image without a sheet or tint writes "-" there,
// so later fields keep their position.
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
            // The command must be paired with the list that holds it, since glyphBegin indexes
            // that list's glyphs and the screen name comes from it too.
            lines.push_back(formatCommand(*list, c));
        }
    }
    return lines;
}

} // namespace platform
