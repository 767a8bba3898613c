// The desktop host: options, set-up of the device layer, and hooks for tests.
// Only the host executable and the tests include this; the game never does.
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
    int scale = 2;
    bool clockSet = false;
    u64 clockMs = 0;       // wall clock at start (headless), when clockSet
    long frames = -1;      // stop after this frame; -1 = no limit
    std::string inputFile; // headless input script; empty = none
    std::vector<std::pair<long, std::string>> screenshots; // frame -> PNG path
    std::vector<std::pair<long, std::string>> drawLogs;    // frame -> text path
};

// Parses the host options. On success returns true. On --help/--version sets `exitNow`
// and prints; on a bad option prints one line naming the problem to stderr and sets
// `exitStatus` to 2.
bool parseOptions(int argc, char** argv, Options& out, bool& exitNow, int& exitStatus);
// Text of --help (lists options and the default keyboard map).
std::string helpText();

// Sets up the layer for a run: folders, the input script, window or headless frame
// buffers. Returns false (with a one-line message on stderr) on bad input scripts etc.
bool init(const Options& options);
// Ends the run: closes the window, writes pending outputs.
void shutdown();

// The whole host: parses argv, sets up the layer, runs entry() (the game), shuts down.
// Returns the process exit status: the game's own, or 2 for bad options or scripts.
// `version` is what --version prints after "blokfal ".
int main(int argc, char** argv, const char* version, int (*entry)());

// ---- hooks for in-process tests (headless only) ----

// Headless set-up with the given folders and no script; virtual clock at clockMs.
void initForTest(const std::string& sdmc, const std::string& romfs, u64 clockMs = 0);
// What the next hidScanInput latches: held buttons and an optional touch.
void setNextScan(u32 held, bool touched = false, u16 x = 0, u16 y = 0);
// Queues an answer for the next software keyboard; `cancel` closes it without text.
void pushKeyboardAnswer(const std::string& text, bool cancel = false);

// The draw log lines of the most recently ended frame, in render order.
std::vector<std::string> lastFrameLog();
// Frames ended so far.
long framesEnded();
// Writes a PNG (400 x 480, both screens at scale 1) of the most recently ended frame.
bool writeScreenshot(const std::string& path);

} // namespace host
