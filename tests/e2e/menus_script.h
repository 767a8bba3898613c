// Scripted headless runs of the real binary for the menu and flow tests: input scripts
// built by scan, the button centres, and which screen a frame's draw log shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/drawlog.h"
#include "support/support.h"

namespace menutest {

using testsupport::DrawnImage;
using testsupport::DrawnRect;
using testsupport::DrawnText;
using testsupport::images;
using testsupport::rects;
using testsupport::strings;
using testsupport::texts;

struct Point {
    int x, y;
};

// Centres of the buttons, on the bottom screen.
namespace at {
constexpr Point PLAY{160, 35};
constexpr Point EXIT{160, 210};
constexpr Point RECORDS{47, 210};
constexpr Point ENDLESS{80, 120};
constexpr Point SPRINT{240, 120};
constexpr Point BACK{160, 210};
constexpr Point TWENTY{80, 65};
constexpr Point FORTY{240, 65};
constexpr Point CUSTOM{160, 135};
constexpr Point PAUSE_RESTART{160, 28};
constexpr Point RESUME{160, 120};
constexpr Point PAUSE_MENU{160, 212};
constexpr Point RESULTS_RESTART{160, 100};
constexpr Point RESULTS_MENU{160, 207};
constexpr Point SPRINT_TIMES{160, 35};
constexpr Point SPRINT_RESTART{160, 120};
constexpr Point SETTINGS{160, 125};
constexpr Point LANGUAGES{267, 210};
// The settings pages, the key binding and the language screens.
constexpr Point SAVE{47, 210};
constexpr Point CANCEL{270, 210};
constexpr Point RESET{159, 210};
constexpr Point DAS{92, 47};
constexpr Point ARR{160, 97};
constexpr Point DROP_TIMER{160, 147};
constexpr Point CONTROLS{242, 50};
constexpr Point TEXTURES{159, 90};
// Binding buttons, column by column (English labels).
constexpr Point BIND_LEFT{50, 27};
constexpr Point BIND_ROTATE_CCW{50, 74};
constexpr Point BIND_HOLD{50, 121};
constexpr Point BIND_ROTATE_CW{50, 168};
constexpr Point BIND_HARD_DROP{140, 27};
constexpr Point BIND_RIGHT{140, 74};
constexpr Point BIND_SOFT_DROP{140, 121};
// Language buttons in code order, five to a column.
inline Point language(int index) {
    return {50 + 90 * (index / 5), 22 + 35 * (index % 5)};
}
} // namespace at

// An input script. Scans count from 1, one per frame; rules go in scan order.
class Script {
public:
    // From this scan on these buttons are held ("" holds nothing).
    Script& hold(long scan, std::string const& keys) {
        lines.push_back(std::to_string(scan) + (keys.empty() ? "" : " " + keys));
        return *this;
    }
    // Held for one scan, released at the next.
    Script& press(long scan, std::string const& keys) {
        return hold(scan, keys).hold(scan + 1, "");
    }
    // Touched at this scan, lifted at the next: the button acts at scan + 1.
    Script& tap(long scan, Point p) {
        lines.push_back(std::to_string(scan) + " touch " + std::to_string(p.x) + " " +
                        std::to_string(p.y));
        return hold(scan + 1, "");
    }
    // Rules written elsewhere (one per line), taken as they are.
    Script& raw(std::string const& text) {
        for (std::string const& line : testsupport::splitLines(text)) {
            lines.push_back(line);
        }
        return *this;
    }
    // The answer to the next software keyboard.
    Script& kbd(std::string const& text) {
        lines.push_back("kbd " + text);
        return *this;
    }
    std::string text() const {
        std::string out;
        for (std::string const& line : lines) {
            out += line + "\n";
        }
        return out;
    }

private:
    std::vector<std::string> lines;
};

struct Outcome {
    int status = -1;
    std::string err;
    std::map<long, std::vector<std::string>> logs;
    bool logged(long frame) const { return logs.count(frame) != 0; }
    std::vector<std::string> const& log(long frame) const {
        static std::vector<std::string> const none;
        auto it = logs.find(frame);
        return it == logs.end() ? none : it->second;
    }
};

// Runs `blokfal --headless` on the SD folder for at most `frames` frames, with a draw log
// for each of `logFrames` and the screenshots asked for (frame, PNG path).
inline Outcome run(std::string const& sd, Script const& script, long frames,
                   std::vector<long> const& logFrames,
                   std::vector<std::pair<long, std::string>> const& shots = {}) {
    testsupport::TempDir io;
    std::string scriptPath = io / "input.txt";
    testsupport::writeFile(scriptPath, script.text());
    std::vector<std::string> args = {"--headless", "--sdmc",   sd,
                                     "--clock-ms", "1000",     "--input",
                                     scriptPath,   "--frames", std::to_string(frames)};
    for (long frame : logFrames) {
        args.push_back("--draw-log");
        args.push_back(std::to_string(frame) + ":" + (io / ("frame" + std::to_string(frame))));
    }
    for (auto const& [frame, path] : shots) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":" + path);
    }
    testsupport::RunResult result = testsupport::runBlokfal(args);
    Outcome out;
    out.status = result.status;
    out.err = result.err;
    for (long frame : logFrames) {
        std::string path = io / ("frame" + std::to_string(frame));
        if (testsupport::fileExists(path)) {
            out.logs[frame] = testsupport::splitLines(testsupport::readFile(path));
        }
    }
    return out;
}

// One stored sprint, as the records file holds it.
struct StoredSprint {
    double time;
    uint32_t date;
    double pps;
    uint16_t lines;
};

// The records file for these sprints: an array of maps "time", "date", "pps" and, unless
// it is 20, "lines".
inline std::string gamesFile(std::vector<StoredSprint> const& sprints) {
    auto str = [](std::string const& key) { return std::string(1, char(0xa0 | key.size())) + key; };
    auto f64 = [](double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        std::string out(1, char(0xcb));
        for (int i = 7; i >= 0; --i) {
            out += char(bits >> (8 * i));
        }
        return out;
    };
    std::string out(1, char(0x90 | sprints.size()));
    for (StoredSprint const& s : sprints) {
        out += char(s.lines == 20 ? 0x83 : 0x84);
        out += str("time") + f64(s.time);
        out += str("date") + char(0xce);
        for (int i = 3; i >= 0; --i) {
            out += char(s.date >> (8 * i));
        }
        out += str("pps") + f64(s.pps);
        if (s.lines != 20) {
            out += str("lines") + char(0xcd) + char(s.lines >> 8) + char(s.lines);
        }
    }
    return out;
}

inline bool startsWith(std::string const& text, std::string const& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Block cells drawn inside the playfield (x 145 to 255): images or flat cells.
inline int boardBlocks(std::vector<std::string> const& log) {
    int count = 0;
    for (DrawnImage const& i : images(log, "top")) {
        count += i.sheet == "romfs:/gfx/sprites.t3x" && i.x >= 145 && i.x < 255;
    }
    for (DrawnRect const& r : rects(log, "top")) {
        count += r.depth == 0.5f && r.w == 11 && r.h == 11 && r.x >= 145 && r.x < 255;
    }
    return count;
}

// Which screen a frame shows, told by its English texts: "mainmenu", "modeselect",
// "sprintselect", "sprinttimes", "gameplay", "visual", "keybinds", "languageselect",
// "paused", "results", "sprintresults", "sprint" (running, with its progress text), "game"
// (a game without bottom text), or "none".
inline std::string screen(std::vector<std::string> const& log) {
    std::vector<std::string> top = strings(log, "top");
    std::vector<std::string> bottom = strings(log, "bottom");
    auto any = [](std::vector<std::string> const& texts, auto&& test) {
        for (std::string const& t : texts) {
            if (test(t)) {
                return true;
            }
        }
        return false;
    };
    auto is = [&](char const* text) {
        return any(top, [&](std::string const& t) { return t == text; });
    };
    if (is("Paused")) {
        return "paused";
    }
    if (is("Game Over")) {
        return "results";
    }
    if (any(top, [](std::string const& t) { return startsWith(t, "Time: "); })) {
        return "sprintresults";
    }
    if (is("Game Mode")) {
        return "modeselect";
    }
    if (is("Sprint Length")) {
        return "sprintselect";
    }
    if (is("Records") || is("No sprint records yet")) {
        return "sprinttimes";
    }
    if (is("Gameplay")) {
        return "gameplay";
    }
    if (is("Visuals")) {
        return "visual";
    }
    if (is("Controls")) {
        return "keybinds";
    }
    if (is("Choose a Language")) {
        return "languageselect";
    }
    if (any(top, [](std::string const& t) { return startsWith(t, "v1.6.9-"); })) {
        return "mainmenu";
    }
    if (any(bottom, [](std::string const& t) { return startsWith(t, "Lines: "); })) {
        return "sprint";
    }
    if (top.empty() && bottom.empty() && boardBlocks(log) > 0) {
        return "game";
    }
    return "none";
}

} // namespace menutest
