// Reading the screens back from a draw log: their texts, images and rectangles.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {

// Turns the lines of a draw log back into structs whose fields a test can compare. texts(),
// rects() and images() each walk the whole log, read every line as if it were of their own kind,
// and keep it only when its first word and its target match. strings() and shows() are built on
// texts(), so they follow the same filter. Results stay in log order, and a log without a match
// gives an empty vector.
struct DrawnText {
    std::string target;
    float x = 0, y = 0, depth = 0, sx = 0, sy = 0;
    uint32_t colour = 0;
    std::string text;
};

struct DrawnRect {
    std::string target;
    float x = 0, y = 0, w = 0, h = 0, depth = 0;
    uint32_t colour = 0;
};

// The tint is kept as the word found in the log, so a value that is not a number survives for
// comparison.
struct DrawnImage {
    std::string target, sheet;
    unsigned index = 0;
    float x = 0, y = 0, w = 0, h = 0, depth = 0;
    std::string tint;
};

// Base 16 takes the digits with or without a 0x prefix: "0xFF000000" and "FF000000" give the same
// value. Text that does not start with a number gives 0, not an error.
inline uint32_t parseColour(std::string const& hex) {
    return static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
}

// The quoted text at the end of a "text" line, with \\, \" and \n undone.
inline std::string unquote(std::string const& line) {
    std::string out;
    size_t i = line.find('"');
    if (i == std::string::npos) {
        return out;
    }
    // Ends at the first quote that is not escaped, or at the end of the line if there is none.
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        // Stepping over the backslash first keeps an escaped quote from ending the loop. A
        // backslash that is the line's last character has nothing to escape and is copied as it
        // is.
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            out += line[i] == 'n' ? '\n' : line[i];
        } else {
            out += line[i];
        }
    }
    return out;
}

// "text" lines of one target ("top" or "bottom"), in render order.
inline std::vector<DrawnText> texts(std::vector<std::string> const& log,
                                    std::string const& target) {
    std::vector<DrawnText> out;
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind, colour;
        DrawnText t;
        in >> kind >> t.target >> t.x >> t.y >> t.depth >> t.sx >> t.sy >> colour;
        // A line of another kind may stop the stream halfway and leave default values in t, which
        // is harmless because it is dropped here. The text itself is taken from the whole line by
        // unquote(), since >> would cut it at its first blank.
        if (kind == "text" && t.target == target) {
            t.colour = parseColour(colour);
            t.text = unquote(line);
            out.push_back(t);
        }
    }
    return out;
}

// Just the strings of texts().
inline std::vector<std::string> strings(std::vector<std::string> const& log,
                                        std::string const& target) {
    std::vector<std::string> out;
    for (DrawnText const& t : texts(log, target)) {
        out.push_back(t.text);
    }
    return out;
}

// The whole string must be equal: "Time" does not match a drawn "Time: 25.500s".
inline bool shows(std::vector<std::string> const& log, std::string const& target,
                  std::string const& text) {
    for (DrawnText const& t : texts(log, target)) {
        if (t.text == text) {
            return true;
        }
    }
    return false;
}

inline std::vector<DrawnRect> rects(std::vector<std::string> const& log,
                                    std::string const& target) {
    std::vector<DrawnRect> out;
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind, colour;
        DrawnRect r;
        in >> kind >> r.target >> r.x >> r.y >> r.w >> r.h >> r.depth >> colour;
        if (kind == "rect" && r.target == target) {
            r.colour = parseColour(colour);
            out.push_back(r);
        }
    }
    return out;
}

inline std::vector<DrawnImage> images(std::vector<std::string> const& log,
                                      std::string const& target) {
    std::vector<DrawnImage> out;
    // The sheet and the tint are read as single words, so neither may contain a blank, or the
    // fields after it would shift.
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind;
        DrawnImage i;
        in >> kind >> i.target >> i.sheet >> i.index >> i.x >> i.y >> i.w >> i.h >> i.depth >>
            i.tint;
        if (kind == "image" && i.target == target) {
            out.push_back(i);
        }
    }
    return out;
}

} // namespace menutest
