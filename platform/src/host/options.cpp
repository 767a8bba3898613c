// The host's command line: parsing, and the --help text with the keyboard map.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace host {

namespace {

// Reads a whole decimal number and refuses a sign, so a result is never negative and callers such
// as --volume need no lower bound. The digits must reach the end of the string: "12x" fails, as
// does an empty string or a number too large for long long.
bool number(std::string const& s, long long& out) {
    if (s.empty() || s[0] == '+' || s[0] == '-') {
        return false;
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool endsWithPng(std::string const& s) {
    // Five characters are the least that leave something in front of ".png". The ending is
    // compared in lower case, so "shot.PNG" passes too.
    if (s.size() < 5) {
        return false;
    }
    std::string ext = s.substr(s.size() - 4);
    for (char& c : ext) {
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return ext == ".png";
}

// "N:FILE" with a frame N from 1 (and with `png`, a FILE ending in .png).
bool frameAndPath(std::string const& value, bool png,
                  std::vector<std::pair<long, std::string>>& to) {
    // The first colon splits the value, so the path may hold more of them: "3:a:b.png" is frame 3
    // and "a:b.png". Frame 0 and an empty path are refused, and nothing is added to the list
    // unless every check passes.
    size_t const colon = value.find(':');
    long long n = 0;
    if (colon == std::string::npos || !number(value.substr(0, colon), n) || n <= 0 ||
        colon + 1 >= value.size() || (png && !endsWithPng(value))) {
        return false;
    }
    to.emplace_back(long(n), value.substr(colon + 1));
    return true;
}

// The runs an option belongs to: a run with a window, a headless one, the replay check.
enum Runs : unsigned { WINDOW = 1, HEADLESS = 2, VERIFY = 4 };

// One row of the table that drives parsing, the usage lines and the help alike, so a new option
// needs only a new row here. A row whose `runs` is 0 belongs to no run and must be the only
// argument. `repeats` just adds "..." in usage(); whether a second value adds or overwrites is up
// to `take`, so a second --scale replaces the first.
struct Option {
    char const* name;
    char const* value; // what follows it in the help ("DIR"); null for a flag
    unsigned runs;
    bool repeats;      // may be given more than once, each adding one
    char const* wants; // what the value must be, for the message when it is not
    // Takes the value (a flag's is empty); false when it is not what the option wants.
    bool (*take)(Options& out, std::string const& value);
    char const* help; // its lines in --help, "\n" between them
};

// Every option, in the order --help lists them. --help and --version stand alone.
Option const OPTIONS[] = {
    {"--sdmc", "DIR", WINDOW | HEADLESS, false, "a folder",
     [](Options& o, std::string const& v) { return !(o.sdmc = v).empty(); },
     "folder behind sdmc:/ (default $XDG_DATA_HOME/blokfal/sdmc,\n"
     "else ~/.local/share/blokfal/sdmc)"},
    {"--romfs", "DIR", WINDOW | HEADLESS | VERIFY, false, "a folder",
     [](Options& o, std::string const& v) { return !(o.romfs = v).empty(); },
     "folder behind romfs:/ (default: romfs next to the program,\n"
     "else the installed data folder)"},
    {"--scale", "N", WINDOW, false, "a whole number from 1 to 8",
     [](Options& o, std::string const& v) {
         long long n = 0;
         // The range is checked on the long long before it is narrowed to int. 0 is no valid
         // scale, so it doubles as the mark of a refused value: "9" stores 0 and returns false.
         o.scale = number(v, n) && n >= 1 && n <= 8 ? int(n) : 0;
         return o.scale != 0;
     },
     "window scale, 1 to 8 (default: the last one used, else\n"
     "the largest that fits the desktop, whole or not; one\n"
     "too large for it opens at the largest that fits)"},
    {"--volume", "N", WINDOW, false, "a whole number from 0 to 100",
     [](Options& o, std::string const& v) {
         long long n = 0;
         // volumeSet is what tells a given volume from the default. Without it the start-up could
         // not know whether to use the remembered volume or to replace it.
         o.volumeSet = number(v, n) && n <= 100;
         o.volume = o.volumeSet ? int(n) : o.volume;
         return o.volumeSet;
     },
     "sound volume, 0 to 100 (default 70; remembered with the\n"
     "mute key in host.cfg beside the SD folder)"},
    {"--headless", nullptr, HEADLESS | VERIFY, false, "",
     [](Options& o, std::string const&) { return o.headless = true; },
     "no window and no waiting: a virtual clock, 1/60 s a frame"},
    {"--input", "FILE", HEADLESS, false, "a file",
     [](Options& o, std::string const& v) { return !(o.inputFile = v).empty(); },
     "headless input script (one rule per line, # comments):\n"
     "  <scan> <BUTTON>...              hold buttons from that scan on\n"
     "  <scan> touch <x> <y> [<BUTTON>...]  touch the bottom screen\n"
     "  kbd <text>                      next software keyboard answer\n"
     "                                  (kbd alone cancels)\n"
     "buttons: A B X Y L R ZL ZR START SELECT DUP DDOWN DLEFT DRIGHT\n"
     "CPAD_UP CPAD_DOWN CPAD_LEFT CPAD_RIGHT CSTICK_UP CSTICK_DOWN\n"
     "CSTICK_LEFT CSTICK_RIGHT UP DOWN LEFT RIGHT"},
    {"--frames", "N", HEADLESS, false, "a whole number from 1",
     [](Options& o, std::string const& v) {
         long long n = 0;
         // A valid frame count is at least 1, so -1 can stand for a refused one.
         o.frames = number(v, n) && n >= 1 ? long(n) : -1;
         return o.frames > 0;
     },
     "end the headless run after frame N; without it the run ends\n"
     "one frame after the script's last rule took effect, and\n"
     "after frame 1 when there is no script"},
    {"--clock-ms", "MS", HEADLESS, false, "milliseconds (a whole number)",
     [](Options& o, std::string const& v) {
         long long n = 0;
         // 0 is a valid start time, so clockSet, not the value, says whether the option was given.
         // Without it the run starts from the real clock.
         o.clockSet = number(v, n);
         o.clockMs = o.clockSet ? u64(n) : 0;
         return o.clockSet;
     },
     "wall clock at start in milliseconds (default: the real clock)"},
    {"--screenshot", "N:FILE.png", HEADLESS, true, "N:FILE.png with a frame N from 1",
     [](Options& o, std::string const& v) { return frameAndPath(v, true, o.screenshots); },
     "after frame N, a PNG of both screens (400x480)"},
    {"--draw-log", "N:FILE", HEADLESS, true, "N:FILE with a frame N from 1",
     [](Options& o, std::string const& v) { return frameAndPath(v, false, o.drawLogs); },
     "the draw commands of frame N, one line each"},
    {"--sound-log", "FILE", WINDOW | HEADLESS, false, "a file",
     [](Options& o, std::string const& v) { return !(o.soundLog = v).empty(); },
     "one line per sound started: <frame> <channel> <name>"},
    {"--verify-replay", "FILE", VERIFY, false, "a file",
     [](Options& o, std::string const& v) { return !(o.verifyReplay = v).empty(); },
     "play a replay file without a window, print its time, pieces\n"
     "and pps; status 0 when they are its record's, 1 when not,\n"
     "2 when the file is no replay; the SD folder is not touched"},
    {"--record-input", "FILE", WINDOW | HEADLESS, false, "a file",
     [](Options& o, std::string const& v) { return !(o.recordInput = v).empty(); },
     "write this session's input as an input script, with the\n"
     "clock it started from; the game's clock then counts 1/60 s\n"
     "a frame, so that --headless --input FILE --clock-ms MS runs\n"
     "the session again (window and headless)"},
    {"--help", nullptr, 0, false, "", [](Options&, std::string const&) { return true; },
     "this text"},
    {"--version", nullptr, 0, false, "",
     [](Options& o, std::string const&) { return o.showVersion = true; }, "the version"},
};

// Names must match in full; shortened ones are not found. The pointer leads into the static table,
// so parseOptions can keep it for its later check.
Option const* find(std::string const& name) {
    for (Option const& option : OPTIONS) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

std::string synopsis(Option const& option) {
    std::string out = option.name;
    if (option.value != nullptr) {
        out += std::string(" ") + option.value;
    }
    return out;
}

// One usage line: `head`, then every option of `runs` but those in `skip`, in brackets,
// wrapped under the first.
std::string usage(std::string const& head, unsigned runs, std::vector<char const*> const& skip) {
    // lineStart is where the current line begins in `out`, so out.size() - lineStart is the width
    // used so far. "  blokfal" takes 9 columns; a space and "[--sdmc DIR]" bring it to 22. An item
    // that ends exactly at WIDTH still fits.
    constexpr size_t WIDTH = 88;
    std::string out = "  " + head;
    size_t lineStart = 0;
    for (Option const& option : OPTIONS) {
        bool skipped = false;
        for (char const* name : skip) {
            // Made a std::string so that the text is compared, not the two pointers.
            skipped = skipped || std::string(name) == option.name;
        }
        // --help and --version have no run bits, so they drop out here and helpText() gives them a
        // line of their own.
        if ((option.runs & runs) == 0 || skipped) {
            continue;
        }
        std::string const item = "[" + synopsis(option) + "]" + (option.repeats ? "..." : "");
        if (out.size() - lineStart + 1 + item.size() > WIDTH) {
            out += "\n";
            // Set before the indent is added, so the ten spaces count towards the width of the new
            // line.
            lineStart = out.size();
            out += "          ";
        } else {
            out += " ";
        }
        out += item;
    }
    return out + "\n";
}

// A fixed text that helpText() puts at the end. Nothing here derives it from the key bindings, so
// a change to a default key has to be made here as well.
constexpr char const* KEYBOARD =
    "Keyboard:\n"
    "  arrows      D-pad\n"
    "  X           B (rotate clockwise, back)\n"
    "  Z           Y (rotate counter-clockwise)\n"
    "  C           A (hold, confirm)\n"
    "  Enter       A (confirm in the menus)\n"
    "  V           X\n"
    "  Space       circle pad up (hard drop)\n"
    "  A / S       L / R\n"
    "  Q / W       ZL / ZR\n"
    "  Escape      START (pause, resume; leaves from the main menu)\n"
    "  Backspace   B (back in the menus)\n"
    "  Tab         SELECT (restart a sprint)\n"
    "  I J K L     move the pointer on the bottom screen\n"
    "  U           tap with the pointer\n"
    "  F10         the next layout: stacked, or the playfield first (wide screens)\n"
    "  F11         fullscreen on and off (also Alt+Enter)\n"
    "  M           mute or unmute the sound\n"
    "  mouse       touch on the bottom screen (left button); hides the pointer\n"
    "Any key can stand for other buttons: a line key.NAME=BUTTON in host.cfg (SDL's key\n"
    "name, the script's button names joined by +; key.NAME= for none), e.g.\n"
    "key.Up=B and key.Space=DUP.\n"
    "Game controllers, by the face buttons' positions (whatever their labels): the\n"
    "right one A, the bottom one B, the top one X, the left one Y; shoulders L / R,\n"
    "triggers ZL / ZR, D-pad, Start START, Back SELECT; left stick circle pad, right\n"
    "stick C-stick and the pointer, a click of the right stick taps (with the left\n"
    "stick's click held: the next layout). Controllers can be plugged in at any time;\n"
    "mappings for ones SDL does not know go in gamecontrollerdb.txt beside host.cfg.\n"
    "\n"
    "The window's scale, layout, fullscreen state, sound and key lines are kept in\n"
    "host.cfg, in the folder that holds the SD folder.\n";

} // namespace

std::string helpText() {
    std::string out = "Usage:\n";
    // The options skipped in the two headless lines already stand in their heads and would
    // otherwise appear twice.
    out += usage("blokfal", WINDOW, {});
    out += usage("blokfal --headless", HEADLESS, {"--headless"});
    out +=
        usage("blokfal --headless --verify-replay FILE", VERIFY, {"--headless", "--verify-replay"});
    out += "  blokfal --help | --version\n\nOptions:\n";
    for (Option const& option : OPTIONS) {
        std::string first = "  " + synopsis(option);
        // Help text starts at column 26, or two spaces after a longer name. "  --scale N" is 11
        // characters and is padded to 26, while "  --screenshot N:FILE.png" is 25 and becomes 27,
        // so its text starts one column further right.
        first.resize(std::max<size_t>(first.size() + 2, 26), ' ');
        std::string const help = option.help;
        size_t at = 0;
        while (at <= help.size()) {
            // The last line has no "\n", so find() gives npos and min() turns that into the end of
            // the text. `at` then becomes size + 1, which ends the loop.
            size_t const end = std::min(help.find('\n', at), help.size());
            out += (at == 0 ? first : std::string(26, ' ')) + help.substr(at, end - at) + "\n";
            at = end + 1;
        }
    }
    return out + "\n" + KEYBOARD;
}

// Works in two passes: the first reads and stores each argument, the second checks that the
// options fit the kind of run. True with exitNow unset means start the run; true with exitNow set
// means --help or --version was given, with status 0; false means an error was printed, with
// status 2. After an error `out` may be partly filled.
bool parseOptions(int argc, char** argv, Options& out, bool& exitNow, int& exitStatus) {
    out = Options{};
    exitNow = false;
    exitStatus = 0;
    // Returns false so that each error can leave the parser in a single return statement.
    auto fail = [&](std::string const& message) {
        std::fprintf(stderr, "blokfal: %s\n", message.c_str());
        exitNow = true;
        exitStatus = 2;
        return false;
    };
    // Kept for the second pass, since --headless may come after the options that need it:
    // "--frames 5 --headless" is as good as the other order.
    std::vector<Option const*> given;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--romfs=a=b" gives the value "a=b". Arguments without the
        // leading "--" are left whole.
        size_t const eq = name.starts_with("--") ? name.find('=') : std::string::npos;
        if (eq != std::string::npos) {
            // The value has to be copied out before resize() cuts it off the name.
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        Option const* option = find(name);
        if (option == nullptr) {
            return fail(name.starts_with("-") ? "unknown option " + name
                                              : "unexpected argument \"" + name + "\"");
        }
        // An argc of 2 is the program's name and this option, so both "--help --scale 2" and
        // "--scale 2 --help" are refused.
        if (option->runs == 0 && argc != 2) {
            return fail(name + " stands alone");
        }
        // inlineValue is tested rather than the value, so "--headless=" is refused too although
        // nothing follows the sign.
        if (option->value == nullptr && inlineValue) {
            return fail(name + " takes no value");
        }
        if (option->value != nullptr && !inlineValue) {
            if (i + 1 >= argc) {
                return fail(name + " needs a value");
            }
            // The next argument is taken whatever it looks like, even when it starts with "--".
            // Moving `i` on keeps it from being read as an option itself.
            value = argv[++i];
        }
        // take() both checks and stores. For "--scale 9" the message reads: --scale wants a whole
        // number from 1 to 8, got "9".
        if (!option->take(out, value)) {
            return fail(name + " wants " + option->wants + ", got \"" + value + "\"");
        }
        given.push_back(option);
    }
    // Looking at the first option is enough: one that stands alone got past the argc check only as
    // the sole argument.
    if (!given.empty() && given.front()->runs == 0) {
        // Only the help is printed here; for --version, showVersion is set and the printing is
        // left to the caller.
        if (std::string(given.front()->name) == "--help") {
            std::fputs(helpText().c_str(), stdout);
        }
        exitNow = true;
        return true;
    }
    // Which run this is, and whether every option given belongs to it.
    unsigned const run = !out.headless ? WINDOW : out.verifyReplay.empty() ? HEADLESS : VERIFY;
    // With "--headless --volume 50" the run is HEADLESS (2) and --volume has only WINDOW (1), so
    // the bits do not meet and the option is refused.
    for (Option const* option : given) {
        if ((option->runs & run) != 0) {
            continue;
        }
        std::string const name = option->name;
        // An option without the WINDOW bit belongs to one or both of the other runs, and each of
        // those needs --headless. This also catches --verify-replay given without it.
        if (run == WINDOW) {
            return fail(name + " needs --headless");
        }
        // Only window options get this far, since a given --verify-replay would have made the run
        // VERIFY.
        if (run == HEADLESS) {
            return fail(name + " is for the window; a headless run has none");
        }
        return fail("--verify-replay plays the file's own input on a folder of its own: no " +
                    name);
    }
    return true;
}

} // namespace host
