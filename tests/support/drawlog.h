// Reading a frame back from its draw log: texts, rectangles and images.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct DrawnText {
    std::string target;
    float x = 0, y = 0, depth = 0, sx = 0, sy = 0;
    uint32_t colour = 0;
    std::string text;
};

struct DrawnRect {
    DrawnRect() = default;
    DrawnRect(float x, float y, float w, float h, float depth, uint32_t colour,
              std::string target = "")
        : x(x), y(y), w(w), h(h), depth(depth), colour(colour), target(std::move(target)) {}

    float x = 0, y = 0, w = 0, h = 0, depth = 0;
    uint32_t colour = 0;
    std::string target;
    // Same box, depth and colour, on whichever target.
    bool operator==(DrawnRect const& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h && depth == o.depth &&
               colour == o.colour;
    }
};
std::ostream& operator<<(std::ostream& out, DrawnRect const& r);

struct DrawnImage {
    std::string target, sheet;
    unsigned index = 0;
    float x = 0, y = 0, w = 0, h = 0, depth = 0;
    std::string tint; // "0xAABBGGRR/blend" or "-"
};

// An empty target means both targets.
std::vector<DrawnText> texts(std::vector<std::string> const& log, std::string const& target = "");
std::vector<DrawnRect> rects(std::vector<std::string> const& log, std::string const& target = "");
std::vector<DrawnImage> images(std::vector<std::string> const& log,
                               std::string const& target = "");
// Just the strings of texts().
std::vector<std::string> strings(std::vector<std::string> const& log,
                                 std::string const& target = "");
bool shows(std::vector<std::string> const& log, std::string const& target,
           std::string const& text);
// The lines that start with the command name ("clear", "rect", "image", "text").
std::vector<std::string> lines(std::vector<std::string> const& log, std::string const& kind);

} // namespace testsupport
