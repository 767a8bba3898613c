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
std::vector<DrawnImage> images(std::vector<std::string> const& log, std::string const& target = "");
// Just the strings of texts().
std::vector<std::string> strings(std::vector<std::string> const& log,
                                 std::string const& target = "");
bool shows(std::vector<std::string> const& log, std::string const& target, std::string const& text);
// The lines that start with the command name ("clear", "rect", "image", "text").
std::vector<std::string> lines(std::vector<std::string> const& log, std::string const& kind);

// Widgets found by their captions, so that a test does not repeat where a screen puts
// them. Each fails the test and returns an empty box when the frame shows no such widget.
// Whether the frame shows the caption on `target` (as itself or as a toggle's).
bool showsCaption(std::vector<std::string> const& log, std::string const& caption,
                  std::string const& target = "bottom");
// The button whose caption text is `caption` (a toggle's "caption: state" counts too): the
// smallest flat box (depth 0) around the caption.
DrawnRect buttonBox(std::vector<std::string> const& log, std::string const& caption,
                    std::string const& target = "bottom");
// The field labelled `label` above it: the nearest flat box below the label's top, starting
// at most a few pixels right of the label's left edge and reaching past it.
DrawnRect fieldBox(std::vector<std::string> const& log, std::string const& label,
                   std::string const& target = "bottom");
// Where a tap on the box lands: its centre, in whole pixels.
struct Touch {
    int x = 0, y = 0;
};
Touch centre(DrawnRect const& box);

} // namespace testsupport
