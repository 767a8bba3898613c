// One scripted headless session with a finished sprint and the records table, run by a given
// build of the game: the files it leaves and its draw logs, for comparing runs byte for byte.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/support.h"

namespace recorded {

// Stored before the session: a 20-line record dated 2128-06-11 08:53:20 UTC (a uint 64
// date, past the end of a 32-bit time_t) and a 40-line one from 2023-11-14.
std::string storedRecords();

struct Session {
    testsupport::RunResult result;
    std::map<std::string, std::string> files; // "games.mp", "config.mp", "keybinds.mp", "log.log"
    std::map<long, std::vector<std::string>> drawLogs; // frame -> lines
    std::string screenshot;                            // PNG of the scrolled table
    long table = 0;                                    // first frame that shows the table
    long scrolled = 0; // after one press of down: the record from 2128 selected
};

// The lines of a log file, sorted: the records threads log while the main thread does, so
// their lines may come in another order in another run.
std::vector<std::string> sortedLines(std::string const& log);

// Runs `command` (a blokfal binary, with its emulator if any) on a fresh SD folder under `dir`
// holding storedRecords(): the finished sprint `finished` (rules up to its last drop, its
// result screen from frame `result`, clock at 1000 ms), then the records table from the
// result screen, scrolled down once.
Session play(std::vector<std::string> const& command, testsupport::TempDir const& dir,
             std::string const& finished, long result);

} // namespace recorded
