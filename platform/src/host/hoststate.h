// What the host set up, shared by its set-up of a run and its test hooks.
#pragma once

#include <string>

#include "headless/headless.h"

namespace host {

// What the host itself set up, so shut-down undoes exactly that.
struct HostState {
    bool running = false;
    bool sdlStarted = false;
    platform::HeadlessBackend* headless = nullptr; // the installed one, for the test hooks
    int initFailure = 2;
    bool outputFailed = false; // the recorded input could not be written
};

// The one state of the process.
HostState& state();

// Sets the folders behind the device paths; the SD folder is created when missing. False,
// with one line on stderr, when it is not a folder or cannot be created. Assets without the
// English texts get a line naming the folder and --romfs, before the game's own fatal error.
bool setFolders(std::string const& sdmc, std::string const& romfs);
// Headless runs read local time as UTC, whatever the machine's zone: the log's time
// stamps and the dates the game shows then depend only on the virtual clock.
void pinTimeZone();

} // namespace host
