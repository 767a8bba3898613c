// Reading the game's log file back, one entry per logged message.
#include "support/logfile.h"

#include <regex>

#include "support/support.h"

namespace testsupport {

std::vector<LogEntry> readLog(std::string const& path, size_t from) {
    // "YYYY-MM-DD HH:MM:SS LEVEL source:line: message", the level padded to five.
    static std::regex const head(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (\w+) +(\S+):(\d+): (.*)$)");
    std::vector<LogEntry> entries;
    for (std::string const& text : splitLines(readFile(path))) {
        std::smatch m;
        if (std::regex_match(text, m, head)) {
            entries.push_back({m[1], m[2], std::stoi(m[3]), m[4]});
        } else if (!entries.empty()) {
            entries.back().message += "\n" + text;
        }
    }
    if (from >= entries.size()) {
        return {};
    }
    return std::vector<LogEntry>(entries.begin() + long(from), entries.end());
}

} // namespace testsupport
