// Parsing input scripts, one rule per line.
#include "headless/script.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/files.h"
#include "platform/hid.h"

namespace platform {

namespace {

// A day of frames at 60 a second, each with the most scans a key capture may make in one
// (100,000): no run lasts longer, so a rule past it could only keep the run going for ever.
// Where a long is 32 bits, a scan stops at its largest value instead.
constexpr long long DAY_OF_SCANS = 60LL * 60 * 60 * 24 * 100000;
// Comes to 518,400,000,000 with a 64-bit long and 2,147,483,647 with a 32-bit one.
constexpr long MAX_SCAN = DAY_OF_SCANS < LONG_MAX ? long(DAY_OF_SCANS) : LONG_MAX;

// Far above any script a test or a replay needs.
constexpr size_t MAX_SCRIPT_BYTES = size_t(16) << 20;

struct Named {
    char const* name;
    u32 bits;
};

// Serves both directions: buttonByName matches these names exactly, case included, and ruleLine
// writes them in this order. An entry with no bits would be reported as an unknown button.
constexpr Named BUTTONS[] = {
    {"A", KEY_A},
    {"B", KEY_B},
    {"X", KEY_X},
    {"Y", KEY_Y},
    {"L", KEY_L},
    {"R", KEY_R},
    {"ZL", KEY_ZL},
    {"ZR", KEY_ZR},
    {"START", KEY_START},
    {"SELECT", KEY_SELECT},
    {"DUP", KEY_DUP},
    {"DDOWN", KEY_DDOWN},
    {"DLEFT", KEY_DLEFT},
    {"DRIGHT", KEY_DRIGHT},
    {"CPAD_UP", KEY_CPAD_UP},
    {"CPAD_DOWN", KEY_CPAD_DOWN},
    {"CPAD_LEFT", KEY_CPAD_LEFT},
    {"CPAD_RIGHT", KEY_CPAD_RIGHT},
    {"CSTICK_UP", KEY_CSTICK_UP},
    {"CSTICK_DOWN", KEY_CSTICK_DOWN},
    {"CSTICK_LEFT", KEY_CSTICK_LEFT},
    {"CSTICK_RIGHT", KEY_CSTICK_RIGHT},
    {"UP", KEY_UP},
    {"DOWN", KEY_DOWN},
    {"LEFT", KEY_LEFT},
    {"RIGHT", KEY_RIGHT},
};

std::vector<std::string> words(std::string const& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// The whole string must be used up, so "12x" fails, as does a number too large for Int. A leading
// minus is accepted, which lets the callers answer a negative number with a range message of their
// own.
template <typename Int>
bool wholeNumber(std::string const& s, Int& out) {
    if (s.empty() || s[0] == '+') {
        return false;
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

std::string trimRight(std::string s) {
    // Dropping "\r" as well keeps it out of a keyboard answer when the script has CRLF line ends.
    while (!s.empty() && std::strchr(" \t\r\n", s.back()) != nullptr) {
        s.pop_back();
    }
    return s;
}

} // namespace

u32 buttonByName(std::string const& name) {
    for (Named const& b : BUTTONS) {
        if (name == b.name) {
            return b.bits;
        }
    }
    return 0;
}

// Writes a line that parseScript reads back, with touch first because the parser insists on it:
// scan 12 touched at 10, 20 with A held gives "12 touch 10 20 A". With nothing held the line is
// the bare number, which means everything released.
std::string ruleLine(long scan, InputSample const& sample) {
    std::string line = std::to_string(scan);
    if (sample.touched) {
        line += " touch " + std::to_string(sample.x) + " " + std::to_string(sample.y);
    }
    for (Named const& b : BUTTONS) {
        // Single buttons only: the combined UP, DOWN, LEFT and RIGHT name two bits each.
        if ((b.bits & (b.bits - 1)) == 0 && (sample.held & b.bits) != 0) {
            line += std::string(" ") + b.name;
        }
    }
    return line;
}

bool parseScript(std::string const& text, std::string const& name, InputScript& out,
                 std::string& error) {
    // Cleared first, then filled line by line, so after a failure it holds the rules before the
    // bad line; use it only when the result is true.
    out = InputScript{};
    std::istringstream in(text);
    std::string raw;
    long lineNo = 0;
    long lastScan = 0;
    // Returns false so that each check can report and leave in one statement.
    auto fail = [&](std::string const& problem) {
        error = name + ":" + std::to_string(lineNo) + ": " + problem;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // Without a '#' find gives npos and the whole line is kept. The cut applies to kbd lines
        // too, so an answer cannot contain '#'.
        std::string line = raw.substr(0, raw.find('#'));
        std::vector<std::string> w = words(line);
        if (w.empty()) {
            continue;
        }
        if (w[0] == "kbd") {
            // The answer is the rest of the line, as typed (without the comment).
            std::string rest = trimRight(line);
            // The first word is known to be "kbd", so find succeeds. From "  kbd  Ann B  " the
            // trim leaves "  kbd  Ann B", this step "  Ann B" and the next "Ann B"; spaces inside
            // the answer survive.
            rest.erase(0, rest.find("kbd") + 3);
            rest.erase(0, rest.find_first_not_of(" \t"));
            if (rest.find_first_not_of(" \t") == std::string::npos) {
                // A bare "kbd" stands for a keyboard closed without an answer. It still takes its
                // place in the queue, so later answers keep their turn.
                out.answers.push_back({SWKBD_BUTTON_NONE, ""});
            } else {
                out.answers.push_back({SWKBD_BUTTON_CONFIRM, rest});
            }
            continue;
        }
        ScriptRule rule;
        // Read wider than a scan so that a number past the bound is told as such where a long
        // is 32 bits.
        long long scan = 0;
        if (!wholeNumber(w[0], scan)) {
            return fail("expected a scan number or \"kbd\", got \"" + w[0] + "\"");
        }
        if (scan <= 0) {
            return fail("scan " + w[0] + " is not positive");
        }
        if (scan > MAX_SCAN) {
            return fail("scan " + w[0] + " is beyond the end of any run (at most " +
                        std::to_string(MAX_SCAN) + ")");
        }
        rule.scan = long(scan);
        // The backend steps through the rules in order and takes the last one's scan as the end of
        // the script, so they must not go backwards. Equal scans are allowed, and the later line
        // then wins.
        if (rule.scan < lastScan) {
            return fail("scan " + w[0] + " comes after scan " + std::to_string(lastScan));
        }
        size_t i = 1;
        if (i < w.size() && w[i] == "touch") {
            // "12 touch 10" has three words, and 1 + 2 >= 3 rejects it before w[3] is read.
            if (i + 2 >= w.size()) {
                return fail("touch needs x and y");
            }
            long x = 0, y = 0;
            if (!wholeNumber(w[i + 1], x) || !wholeNumber(w[i + 2], y)) {
                return fail("touch position \"" + w[i + 1] + " " + w[i + 2] +
                            "\" is not two whole numbers");
            }
            // Checked while still a long: cast to u16 first, 65537 would wrap to 1 and pass.
            if (x < 0 || x >= 320 || y < 0 || y >= 240) {
                return fail("touch position " + w[i + 1] + " " + w[i + 2] +
                            " is outside the bottom screen (320x240)");
            }
            rule.sample.touched = true;
            rule.sample.x = u16(x);
            rule.sample.y = u16(y);
            i += 3;
        }
        // Each rule gives the complete input from its scan on, not a change to the rule before, so
        // a button held across two rules must be named in both.
        for (; i < w.size(); ++i) {
            if (w[i] == "touch") {
                return fail("touch must come right after the scan number");
            }
            if (w[i] == "TOUCH") {
                return fail("TOUCH is implied by \"touch X Y\"");
            }
            u32 bits = buttonByName(w[i]);
            if (bits == 0) {
                return fail("unknown button \"" + w[i] + "\"");
            }
            rule.sample.held |= bits;
        }
        lastScan = rule.scan;
        out.rules.push_back(rule);
    }
    return true;
}

bool loadScript(std::string const& path, InputScript& out, std::string& error) {
    std::vector<char> bytes;
    int failure = readRegularFile(path, MAX_SCRIPT_BYTES, bytes);
    if (failure != 0) {
        // Two codes get wording of their own, since the system's text for them would not tell the
        // user what is wrong with the script file.
        error = path + ": cannot read: " +
                (failure == EINVAL  ? std::string("not a regular file")
                 : failure == EFBIG ? std::string("larger than 16 MiB")
                                    : std::string(std::strerror(failure)));
        return false;
    }
    return parseScript(std::string(bytes.begin(), bytes.end()), path, out, error);
}

} // namespace platform
