// The host's command line: parsing, and the --help text with the keyboard map.
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/host.h"

namespace host {

namespace {

bool number(std::string const& s, long long& out) {
    if (s.empty() || s[0] == '+' || s[0] == '-') {
        return false;
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool endsWithPng(std::string const& s) {
    if (s.size() < 5) {
        return false;
    }
    std::string ext = s.substr(s.size() - 4);
    for (char& c : ext) {
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return ext == ".png";
}

} // namespace

std::string helpText() {
    return "Usage:\n"
           "  blokfal [--sdmc DIR] [--romfs DIR] [--scale N] [--volume N] [--sound-log FILE]\n"
           "          [--record-input FILE]\n"
           "  blokfal --headless [--input FILE] [--frames N] [--clock-ms MS]\n"
           "          [--screenshot N:FILE.png]... [--draw-log N:FILE]... [--sound-log FILE]\n"
           "          [--record-input FILE] [--sdmc DIR] [--romfs DIR]\n"
           "  blokfal --headless --verify-replay FILE\n"
           "  blokfal --help | --version\n"
           "\n"
           "Options:\n"
           "  --sdmc DIR              folder behind sdmc:/ (default $XDG_DATA_HOME/blokfal/sdmc,\n"
           "                          else ~/.local/share/blokfal/sdmc)\n"
           "  --romfs DIR             folder behind romfs:/ (default: romfs next to the program,\n"
           "                          else the installed data folder)\n"
           "  --scale N               window scale, 1 to 8 (default: the last one used, else\n"
           "                          the largest that fits the desktop, whole or not; one\n"
           "                          too large for it opens at the largest that fits)\n"
           "  --volume N              sound volume, 0 to 100 (default 70; remembered with the\n"
           "                          mute key in host.cfg beside the SD folder)\n"
           "  --headless              no window and no waiting: a virtual clock, 1/60 s a frame\n"
           "  --input FILE            headless input script (one rule per line, # comments):\n"
           "                            <scan> <BUTTON>...              hold buttons from that "
           "scan on\n"
           "                            <scan> touch <x> <y> [<BUTTON>...]  touch the bottom "
           "screen\n"
           "                            kbd <text>                      next software keyboard "
           "answer\n"
           "                                                            (kbd alone cancels)\n"
           "                          buttons: A B X Y L R ZL ZR START SELECT DUP DDOWN DLEFT "
           "DRIGHT\n"
           "                          CPAD_UP CPAD_DOWN CPAD_LEFT CPAD_RIGHT CSTICK_UP "
           "CSTICK_DOWN\n"
           "                          CSTICK_LEFT CSTICK_RIGHT UP DOWN LEFT RIGHT\n"
           "  --frames N              end the headless run after frame N; without it the run "
           "ends\n"
           "                          one frame after the script's last rule took effect, and\n"
           "                          after frame 1 when there is no script\n"
           "  --clock-ms MS           wall clock at start in milliseconds (default: the real "
           "clock)\n"
           "  --screenshot N:FILE.png after frame N, a PNG of both screens (400x480)\n"
           "  --draw-log N:FILE       the draw commands of frame N, one line each\n"
           "  --sound-log FILE        one line per sound started: <frame> <channel> <name>\n"
           "  --verify-replay FILE    play a replay file without a window, print its time, pieces\n"
           "                          and pps; status 0 when they are its record's, 1 when not,\n"
           "                          2 when the file is no replay; the SD folder is not touched\n"
           "  --record-input FILE     write this session's input as an input script, with the\n"
           "                          clock it started from; the game's clock then counts 1/60 s\n"
           "                          a frame, so that --headless --input FILE --clock-ms MS runs\n"
           "                          the session again (window and headless)\n"
           "  --help                  this text\n"
           "  --version               the version\n"
           "\n"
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
}

bool parseOptions(int argc, char** argv, Options& out, bool& exitNow, int& exitStatus) {
    out = Options{};
    exitNow = false;
    exitStatus = 0;
    bool scaleGiven = false;
    std::string windowOnly;
    std::string headlessOnly;
    auto fail = [&](std::string const& message) {
        std::fprintf(stderr, "blokfal: %s\n", message.c_str());
        exitNow = true;
        exitStatus = 2;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.starts_with("--")) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        auto needValue = [&]() {
            if (inlineValue) {
                return true;
            }
            if (i + 1 >= argc) {
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto frameAndPath = [&](std::vector<std::pair<long, std::string>>& list, bool png) {
            size_t colon = value.find(':');
            long long n = 0;
            if (colon == std::string::npos || !number(value.substr(0, colon), n) || n <= 0 ||
                colon + 1 >= value.size() || (png && !endsWithPng(value))) {
                return fail(arg + " wants " + (png ? "N:FILE.png" : "N:FILE") +
                            " with a frame N from 1, got \"" + value + "\"");
            }
            list.emplace_back(long(n), value.substr(colon + 1));
            return true;
        };
        if (arg == "--help") {
            if (inlineValue) {
                return fail("--help takes no value");
            }
            std::fputs(helpText().c_str(), stdout);
            exitNow = true;
            return true;
        }
        if (arg == "--version") {
            if (inlineValue) {
                return fail("--version takes no value");
            }
            out.showVersion = true;
            exitNow = true;
            return true;
        }
        if (arg == "--headless") {
            if (inlineValue) {
                return fail("--headless takes no value");
            }
            out.headless = true;
            continue;
        }
        bool const known = arg == "--sdmc" || arg == "--romfs" || arg == "--scale" ||
                           arg == "--clock-ms" || arg == "--frames" || arg == "--input" ||
                           arg == "--screenshot" || arg == "--draw-log" || arg == "--volume" ||
                           arg == "--sound-log" || arg == "--verify-replay" ||
                           arg == "--record-input";
        if (!known) {
            if (arg.starts_with("-")) {
                return fail("unknown option " + arg);
            }
            return fail("unexpected argument \"" + arg + "\"");
        }
        if (!needValue()) {
            return fail(arg + " needs a value");
        }
        long long n = 0;
        if (arg == "--sdmc" || arg == "--romfs") {
            if (value.empty()) {
                return fail(arg + " needs a folder");
            }
            (arg == "--sdmc" ? out.sdmc : out.romfs) = value;
        } else if (arg == "--scale") {
            if (!number(value, n) || n < 1 || n > 8) {
                return fail("--scale wants a whole number from 1 to 8, got \"" + value + "\"");
            }
            out.scale = int(n);
            scaleGiven = true;
        } else if (arg == "--volume") {
            if (!number(value, n) || n > 100) {
                return fail("--volume wants a whole number from 0 to 100, got \"" + value + "\"");
            }
            out.volume = int(n);
            out.volumeSet = true;
            windowOnly = arg;
        } else if (arg == "--sound-log") {
            if (value.empty()) {
                return fail("--sound-log needs a file");
            }
            out.soundLog = value;
        } else if (arg == "--clock-ms") {
            if (!number(value, n)) {
                return fail("--clock-ms wants milliseconds (a whole number), got \"" + value +
                            "\"");
            }
            out.clockSet = true;
            out.clockMs = u64(n);
            headlessOnly = arg;
        } else if (arg == "--frames") {
            if (!number(value, n) || n < 1) {
                return fail("--frames wants a whole number from 1, got \"" + value + "\"");
            }
            out.frames = long(n);
            headlessOnly = arg;
        } else if (arg == "--input") {
            if (value.empty()) {
                return fail("--input needs a file");
            }
            out.inputFile = value;
            headlessOnly = arg;
        } else if (arg == "--screenshot") {
            if (!frameAndPath(out.screenshots, true)) {
                return false;
            }
            headlessOnly = arg;
        } else if (arg == "--verify-replay" || arg == "--record-input") {
            if (value.empty()) {
                return fail(arg + " needs a file");
            }
            (arg == "--verify-replay" ? out.verifyReplay : out.recordInput) = value;
            if (arg == "--verify-replay") {
                headlessOnly = arg;
            }
        } else if (arg == "--draw-log") {
            if (!frameAndPath(out.drawLogs, false)) {
                return false;
            }
            headlessOnly = arg;
        }
    }
    if (!out.headless && !headlessOnly.empty()) {
        return fail(headlessOnly + " needs --headless");
    }
    if (!out.verifyReplay.empty() && (!out.inputFile.empty() || !out.recordInput.empty())) {
        return fail("--verify-replay plays the file's own input: no --input or --record-input");
    }
    if (out.headless && scaleGiven) {
        return fail("--scale is for the window; headless runs have none");
    }
    if (out.headless && !windowOnly.empty()) {
        return fail(windowOnly + " is for the window; headless runs are silent");
    }
    return true;
}

} // namespace host
