// Scripted headless runs of the real binary for the menu and flow tests: input scripts
// built by scan, taps on widgets found by caption, and which screen a frame's draw log shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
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

// A widget to tap, found on the bottom screen of the frame before the touch: a button by
// its caption, a field by the label above it. Captions come from a language key, in
// whichever language the frame shows, or are given as drawn (the language codes).
struct Widget {
    enum Kind { BUTTON, FIELD } kind;
    std::string key;
    std::string literal = "";
    // The caption as this frame shows it (English when it shows none).
    std::string caption(std::vector<std::string> const& log) const {
        if (!literal.empty()) {
            return literal;
        }
        for (std::string const& text : testsupport::captions(key)) {
            if (testsupport::showsCaption(log, text)) {
                return text;
            }
        }
        return testsupport::caption(key);
    }
    // Where it is in this frame's draw log.
    testsupport::DrawnRect box(std::vector<std::string> const& log) const {
        return kind == BUTTON ? testsupport::buttonBox(log, caption(log))
                              : testsupport::fieldBox(log, caption(log));
    }
};

namespace at {
inline Widget const PLAY{Widget::BUTTON, "mainmenu.play"};
inline Widget const EXIT{Widget::BUTTON, "exit"};
inline Widget const RECORDS{Widget::BUTTON, "mainmenu.games"};
inline Widget const ENDLESS{Widget::BUTTON, "modeselect.normal"};
inline Widget const SPRINT{Widget::BUTTON, "modeselect.sprint"};
inline Widget const BACK{Widget::BUTTON, "back"};
inline Widget const TWENTY{Widget::BUTTON, "sprintselect.twenty"};
inline Widget const FORTY{Widget::BUTTON, "sprintselect.forty"};
inline Widget const CUSTOM{Widget::BUTTON, "sprintselect.custom"};
inline Widget const PAUSE_RESTART{Widget::BUTTON, "results.restart"};
inline Widget const RESUME{Widget::BUTTON, "paused.resume"};
inline Widget const PAUSE_MENU{Widget::BUTTON, "menu"};
inline Widget const RESULTS_RESTART{Widget::BUTTON, "results.restart"};
inline Widget const RESULTS_MENU{Widget::BUTTON, "menu"};
inline Widget const SPRINT_TIMES{Widget::BUTTON, "results.sprint.times"};
inline Widget const SPRINT_RESTART{Widget::BUTTON, "results.restart"};
inline Widget const SETTINGS{Widget::BUTTON, "mainmenu.settings"};
inline Widget const LANGUAGES{Widget::BUTTON, "mainmenu.languages"};
// The settings pages, the key binding and the language screens.
inline Widget const SAVE{Widget::BUTTON, "save"};
inline Widget const CANCEL{Widget::BUTTON, "cancel"};
inline Widget const RESET{Widget::BUTTON, "reset"};
inline Widget const DAS{Widget::FIELD, "settings.gameplay.das"};
inline Widget const ARR{Widget::FIELD, "settings.gameplay.arr"};
inline Widget const DROP_TIMER{Widget::FIELD, "settings.gameplay.droptimer"};
inline Widget const CONTROLS{Widget::BUTTON, "settings.gameplay.keybinds"};
inline Widget const TEXTURES{Widget::BUTTON, "settings.visual.usetextures"};
// Binding buttons, under their action's label.
inline Widget const BIND_LEFT{Widget::FIELD, "keybindselect.left"};
inline Widget const BIND_ROTATE_CCW{Widget::FIELD, "keybindselect.rotateccw"};
inline Widget const BIND_HOLD{Widget::FIELD, "keybindselect.hold"};
inline Widget const BIND_ROTATE_CW{Widget::FIELD, "keybindselect.rotatecw"};
inline Widget const BIND_HARD_DROP{Widget::FIELD, "keybindselect.harddrop"};
inline Widget const BIND_RIGHT{Widget::FIELD, "keybindselect.right"};
inline Widget const BIND_SOFT_DROP{Widget::FIELD, "keybindselect.softdrop"};
// A language button, by its code ("de_DE").
inline Widget language(std::string const& code) {
    return {Widget::BUTTON, "", code};
}
} // namespace at

// An input script. Scans count from 1, one per frame; rules go in scan order.
class Script {
public:
    // From this scan on these buttons are held ("" holds nothing).
    Script& hold(long scan, std::string const& keys) {
        rules.push_back({std::to_string(scan) + (keys.empty() ? "" : " " + keys)});
        return *this;
    }
    // Held for one scan, released at the next.
    Script& press(long scan, std::string const& keys) {
        return hold(scan, keys).hold(scan + 1, "");
    }
    // Touched at this scan, lifted at the next: the button acts at scan + 1.
    Script& tap(long scan, Point p) {
        rules.push_back({touch(scan, p)});
        return hold(scan + 1, "");
    }
    // The same on a widget, wherever the frame before the touch shows it (see run()).
    Script& tap(long scan, Widget const& widget) {
        rules.push_back({"", scan, widget});
        return hold(scan + 1, "");
    }
    // Rules written elsewhere (one per line), taken as they are.
    Script& raw(std::string const& text) {
        for (std::string const& line : testsupport::splitLines(text)) {
            rules.push_back({line});
        }
        return *this;
    }
    // The answer to the next software keyboard.
    Script& kbd(std::string const& text) {
        rules.push_back({"kbd " + text});
        return *this;
    }
    std::string text() const {
        std::string out;
        for (Rule const& rule : rules) {
            out += rule.line + "\n";
        }
        return out;
    }

    // The first tap on a widget not yet placed, or -1; its scan goes to `scan`.
    int unplaced(long& scan) const {
        for (size_t i = 0; i < rules.size(); ++i) {
            if (rules[i].widget) {
                scan = rules[i].scan;
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The rules before rule `i`, the widgets among them placed.
    Script before(int i) const {
        Script out;
        out.rules.assign(rules.begin(), rules.begin() + i);
        return out;
    }
    // Places the tap of rule `i` on the widget as `log` shows it.
    void place(int i, std::vector<std::string> const& log) {
        Rule& rule = rules[i];
        testsupport::Touch at = testsupport::centre(rule.widget->box(log));
        rule.line = touch(rule.scan, {at.x, at.y});
        rule.widget.reset();
    }

private:
    struct Rule {
        std::string line;
        long scan = 0;
        std::optional<Widget> widget = std::nullopt;
    };
    static std::string touch(long scan, Point p) {
        return std::to_string(scan) + " touch " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    std::vector<Rule> rules;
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
// for each of `logFrames`, the screenshots asked for (frame, PNG path) and any further
// options. Taps on widgets must be placed (see run()).
inline Outcome runScript(std::string const& sd, Script const& script, long frames,
                         std::vector<long> const& logFrames,
                         std::vector<std::pair<long, std::string>> const& shots = {},
                         std::vector<std::string> const& extra = {}) {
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
    args.insert(args.end(), extra.begin(), extra.end());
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

// The script with every tap on a widget placed, in scan order, from the frame before its
// touch: a run of the script up to there, on a copy of the SD folder so that the real run
// starts from the folder as it is.
inline Script placed(std::string const& sd, Script const& script) {
    Script out = script;
    long scan = 0;
    for (int i = out.unplaced(scan); i >= 0; i = out.unplaced(scan)) {
        testsupport::TempDir copy;
        std::filesystem::copy(sd, copy.path(), std::filesystem::copy_options::recursive);
        long shown = scan - 1;
        Outcome before = runScript(copy.path(), out.before(i), shown, {shown});
        out.place(i, before.log(shown));
    }
    return out;
}

// Runs the script, its taps placed.
inline Outcome run(std::string const& sd, Script const& script, long frames,
                   std::vector<long> const& logFrames,
                   std::vector<std::pair<long, std::string>> const& shots = {},
                   std::vector<std::string> const& extra = {}) {
    return runScript(sd, placed(sd, script), frames, logFrames, shots, extra);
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

// The box the menus' highlight surrounds on the bottom screen, if one is drawn.
inline std::optional<DrawnRect> highlighted(std::vector<std::string> const& log) {
    constexpr uint32_t HIGHLIGHT = 0xFF20C0FF;
    constexpr float GAP = 4.0f; // the frame's distance from the widget's box, and its width
    std::optional<DrawnRect> top, side;
    for (DrawnRect const& r : rects(log, "bottom")) {
        if (r.colour == HIGHLIGHT && r.h == 2.0f && (!top || r.y < top->y)) {
            top = r;
        }
        if (r.colour == HIGHLIGHT && r.w == 2.0f && r.h > 2.0f) {
            side = r;
        }
    }
    if (!top || !side) {
        return std::nullopt;
    }
    return DrawnRect(top->x + GAP, top->y + GAP, top->w - 2 * GAP, side->h - GAP, 0, HIGHLIGHT);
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
