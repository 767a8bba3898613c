// The desktop host: options, set-up of the device layer, the whole program around the
// game. Only the host executable and the tests include this; the game never does (the
// tests' own hooks are in platform/testhooks.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace host {

struct Options {
    bool headless = false;
    std::string sdmc;  // host folder behind "sdmc:/"; empty = the default data folder
    std::string romfs; // host folder behind "romfs:/"; empty = next to the executable
    int scale = 0;     // window scale 1 to 8; 0 = the remembered one, else the largest that fits
    bool clockSet = false;
    u64 clockMs = 0;       // wall clock at start (headless), when clockSet
    long frames = -1;      // stop after this frame; -1 = no limit
    std::string inputFile; // headless input script; empty = none
    std::vector<std::pair<long, std::string>> screenshots; // frame -> PNG path
    std::vector<std::pair<long, std::string>> drawLogs;    // frame -> text path
    bool showVersion = false;                              // --version given (main prints it)
    bool volumeSet = false;   // --volume given: it wins over the remembered one
    int volume = 70;          // sound volume, 0 to 100 (window)
    std::string soundLog;     // one line per sound started (for tests); empty = none
    std::string verifyReplay; // headless: play this replay file, print and compare its result
    std::string recordInput;  // write the session's input here as an input script
};

// Parses the host options. On success returns true. On --help prints the help and sets
// `exitNow`; on --version sets `exitNow` and `showVersion` (main prints the version); on a
// bad option prints one line naming the problem to stderr, sets `exitNow` and sets
// `exitStatus` to 2.
bool parseOptions(int argc, char** argv, Options& out, bool& exitNow, int& exitStatus);
// Text of --help (lists options and the default keyboard map).
std::string helpText();

// Sets up the layer for a run: folders (the SD folder is created), the input script,
// the window or the headless canvas, SIGINT/SIGTERM. Returns false (with a one-line
// message on stderr) on a bad input script or when no window can be opened.
bool init(Options const& options);
// Ends the run: closes the window. Afterwards drawing calls do nothing and file calls
// keep working (the game's statics are destroyed after this). Safe to call twice.
void shutdown();

// The game's replay check for --verify-replay: the file's bytes and its name; returns the
// exit status.
using VerifyEntry = int (*)(char const* data, size_t size, char const* name);

// The whole host: parses argv, sets up the layer, runs entry() (the game), shuts down.
// Returns the process exit status: the game's own, or 2 for bad options or scripts.
// `version` is what --version prints after "blokfal ". With --verify-replay it runs
// `verify` instead, on an SD folder of its own that is removed afterwards.
int main(int argc, char** argv, char const* version, int (*entry)(), VerifyEntry verify = nullptr);

} // namespace host
