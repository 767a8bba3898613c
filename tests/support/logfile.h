// Reading the game's log file back, one entry per logged message.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct LogEntry {
    std::string level;  // "INFO", "WARN", …
    std::string source; // "src/config.cpp"
    int line = 0;
    std::string message;
};

// The entries of a log file, from entry `from` on. A message holding line breaks spans
// several lines of the file; they are joined back with "\n".
std::vector<LogEntry> readLog(std::string const& path, size_t from = 0);

} // namespace testsupport
