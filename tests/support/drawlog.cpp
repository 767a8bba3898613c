// Reading a frame back from its draw log: texts, rectangles and images.
#include "support/drawlog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace testsupport {

namespace {

// Parses the lines of a draw log into structs and finds widgets among them. The readers for texts,
// rectangles and images go through the whole log and keep the lines of their kind and target, in
// log order. The widget finders build on these: they look up a caption's text first, then choose
// among the flat boxes with one rule for which boxes fit and another for which fitting box is
// best.
uint32_t parseColour(std::string const& hex) {
    return static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
}

// The quoted text at the end of a "text" line, with \\, \" and \n undone.
std::string unquote(std::string const& line) {
    std::string out;
    // The words before the first quote are the line's other fields; a line without a quote gives
    // an empty text.
    size_t i = line.find('"');
    if (i == std::string::npos) {
        return out;
    }
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the text.
        // One at the very end of the line has nothing to escape and is kept.
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            out += line[i] == 'n' ? '\n' : line[i];
        } else {
            out += line[i];
        }
    }
    return out;
}

// A field's label starts above its box, at most this far left of the box's edge.
constexpr float LABEL_INDENT = 4.0f;

bool captionOf(std::string const& text, std::string const& caption) {
    // The rfind from position 0 is a prefix test: "Sound" matches "Sound: On" but not "Sounds".
    return text == caption || text.rfind(caption + ": ", 0) == 0;
}

// The caption's text, or a failure naming what the frame shows instead.
bool findCaption(std::vector<std::string> const& log, std::string const& caption,
                 std::string const& target, DrawnText& out) {
    std::string shown;
    for (DrawnText const& t : texts(log, target)) {
        if (captionOf(t.text, caption)) {
            out = t;
            return true;
        }
        shown += " \"" + t.text + "\"";
    }
    // This failure does not stop the test, so callers need the false to return their empty box.
    ADD_FAILURE() << "no \"" << caption << "\" on " << target << "; it shows" << shown;
    return false;
}

// The flat box (depth 0) of the widget captioned `caption`: of the boxes `fits` the
// caption's text, the first by `before`.
template <typename Fits, typename Before>
DrawnRect widgetBox(std::vector<std::string> const& log, std::string const& caption,
                    std::string const& target, char const* where, Fits fits, Before before) {
    DrawnText text;
    if (!findCaption(log, caption, target, text)) {
        return {};
    }
    // Points into `boxes`, which therefore stays unchanged until the result is copied out.
    DrawnRect const* best = nullptr;
    std::vector<DrawnRect> const boxes = rects(log, target);
    for (DrawnRect const& r : boxes) {
        // When neither box comes before the other, the one earlier in the log stays.
        if (r.depth == 0 && fits(text, r) && (best == nullptr || before(r, *best))) {
            best = &r;
        }
    }
    if (best == nullptr) {
        ADD_FAILURE() << "no " << where << " \"" << caption << "\" on " << target;
        return {};
    }
    return *best;
}

bool wanted(std::string const& kind, std::string const& expectedKind, std::string const& target,
            std::string const& expectedTarget) {
    return kind == expectedKind && (expectedTarget.empty() || target == expectedTarget);
}

} // namespace

std::ostream& operator<<(std::ostream& out, DrawnRect const& r) {
    // The number base sticks to a stream, so it is set back to decimal for whatever the caller
    // prints next.
    return out << "rect " << r.target << " (" << r.x << ", " << r.y << ", " << r.w << " x " << r.h
               << ", depth " << r.depth << ", 0x" << std::hex << r.colour << std::dec << ")";
}

std::vector<DrawnText> texts(std::vector<std::string> const& log, std::string const& target) {
    std::vector<DrawnText> out;
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind, colour;
        DrawnText t;
        in >> kind >> t.target >> t.x >> t.y >> t.depth >> t.sx >> t.sy >> colour;
        // Lines of other kinds may have failed to parse above; their half-filled struct is dropped
        // here by its kind.
        if (wanted(kind, "text", t.target, target)) {
            t.colour = parseColour(colour);
            // Taken from the raw line, because >> would stop at the first space inside the text.
            t.text = unquote(line);
            out.push_back(t);
        }
    }
    return out;
}

std::vector<DrawnRect> rects(std::vector<std::string> const& log, std::string const& target) {
    std::vector<DrawnRect> out;
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind, colour;
        DrawnRect r;
        in >> kind >> r.target >> r.x >> r.y >> r.w >> r.h >> r.depth >> colour;
        if (wanted(kind, "rect", r.target, target)) {
            // Read as a word first and then parsed in base 16, which also accepts a leading 0x.
            r.colour = parseColour(colour);
            out.push_back(r);
        }
    }
    return out;
}

std::vector<DrawnImage> images(std::vector<std::string> const& log, std::string const& target) {
    std::vector<DrawnImage> out;
    for (std::string const& line : log) {
        std::istringstream in(line);
        std::string kind;
        DrawnImage i;
        in >> kind >> i.target >> i.sheet >> i.index >> i.x >> i.y >> i.w >> i.h >> i.depth >>
            i.tint;
        if (wanted(kind, "image", i.target, target)) {
            out.push_back(i);
        }
    }
    return out;
}

std::vector<std::string> strings(std::vector<std::string> const& log, std::string const& target) {
    std::vector<std::string> out;
    for (DrawnText const& t : texts(log, target)) {
        out.push_back(t.text);
    }
    return out;
}

bool shows(std::vector<std::string> const& log, std::string const& target,
           std::string const& text) {
    for (DrawnText const& t : texts(log, target)) {
        if (t.text == text) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> lines(std::vector<std::string> const& log, std::string const& kind) {
    std::vector<std::string> out;
    for (std::string const& line : log) {
        // The added space makes the match cover the whole command name, not just its first
        // letters.
        if (line.rfind(kind + " ", 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

bool showsCaption(std::vector<std::string> const& log, std::string const& caption,
                  std::string const& target) {
    for (DrawnText const& t : texts(log, target)) {
        if (captionOf(t.text, caption)) {
            return true;
        }
    }
    return false;
}

DrawnRect buttonBox(std::vector<std::string> const& log, std::string const& caption,
                    std::string const& target) {
    // Tests the caption's own position, not its extent; the left and top edges count as inside,
    // the right and bottom ones do not.
    auto holds = [](DrawnText const& t, DrawnRect const& r) {
        return r.x <= t.x && t.x < r.x + r.w && r.y <= t.y && t.y < r.y + r.h;
    };
    // Boxes can nest: a caption in an 80 x 20 button on a 300 x 200 panel fits both, and 1600
    // against 60000 picks the button.
    auto smaller = [](DrawnRect const& a, DrawnRect const& b) { return a.w * a.h < b.w * b.h; };
    return widgetBox(log, caption, target, "box around", holds, smaller);
}

DrawnRect fieldBox(std::vector<std::string> const& log, std::string const& label,
                   std::string const& target) {
    // For a label at x = 20 the box must start at 24 or less and end past 24, which rules out
    // boxes beside the label's column.
    auto below = [](DrawnText const& t, DrawnRect const& r) {
        return r.y > t.y && r.x <= t.x + LABEL_INDENT && r.x + r.w > t.x + LABEL_INDENT;
    };
    // Each candidate lies below the label already, so the smallest y is the nearest.
    auto higher = [](DrawnRect const& a, DrawnRect const& b) { return a.y < b.y; };
    return widgetBox(log, label, target, "field below", below, higher);
}

Touch centre(DrawnRect const& box) {
    // The casts drop the fraction: x = 10 and w = 25 give 22.
    return {static_cast<int>(box.x + box.w / 2), static_cast<int>(box.y + box.h / 2)};
}

} // namespace testsupport
