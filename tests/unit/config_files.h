// Helpers for the save-file tests: bytes written as hex, MessagePack strings, log messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/bytes.h"
#include "support/logfile.h"
#include "support/support.h"

namespace savefiles {

using testsupport::hex;

// A fixstr (under 32 bytes): its length byte, then the bytes.
inline std::string str(std::string_view text) {
    return std::string(1, char(0xa0 | text.size())) + std::string(text);
}

// The default settings file, as the game writes it.
inline std::string defaultConfigFile() {
    return hex("85 a3 64 61 73 cc c8 a3 61 72 72 00 a9 64 72 6f 70 54 69 6d 65 72 05 ab 75 73 65 "
               "54 65 78 74 75 72 65 73 c3 a8 6c 61 6e 67 75 61 67 65 a5 65 6e 5f 55 53");
}

// The default key bindings file: the seven pairs in action order.
inline std::string defaultKeybindsFile() {
    return hex("87 00 ce 20 00 00 20 01 ce 10 00 00 10 02 02 03 cd 08 00 04 ce 80 00 00 80 05 ce "
               "40 00 00 40 06 cd 04 01");
}

// Non-empty folders under every name a save may take for its temporary, which cannot be
// cleared away: the save's write fails.
inline void blockTemporaries(std::string const& path) {
    for (char const* suffix : {".tmp", ".tmp.1", ".tmp.2"}) {
        testsupport::makeDirs(path + suffix + "/inside/");
    }
}

using LogLine = testsupport::LogEntry;

// The entries of a log file, from entry `from` on.
inline std::vector<LogLine> logLines(std::string const& path, size_t from = 0) {
    return testsupport::readLog(path, from);
}

// The messages of one level, in order.
inline std::vector<std::string> messages(std::vector<LogLine> const& lines,
                                         std::string_view level) {
    std::vector<std::string> out;
    for (LogLine const& line : lines) {
        if (line.level == level) {
            out.push_back(line.message);
        }
    }
    return out;
}

inline bool hasMessage(std::vector<LogLine> const& lines, std::string_view message) {
    for (LogLine const& line : lines) {
        if (line.message == message) {
            return true;
        }
    }
    return false;
}

// A save-file test: the file under test and the log lines of its own source file.
class SaveFileTest : public testsupport::DeviceTest {
protected:
    SaveFileTest(std::string fileName, std::string sourceFile)
        : fileName(std::move(fileName)), sourceFile(std::move(sourceFile)) {}
    std::string path() const { return dataFile(fileName); }
    // Log lines from line `from` on that the store's own source file wrote.
    std::vector<LogLine> ownLines(size_t from = 0) const {
        std::vector<LogLine> own;
        for (auto& line : logLines(dataFile("log.log"), from)) {
            if (line.source.rfind(sourceFile, 0) == 0) {
                own.push_back(line);
            }
        }
        return own;
    }
    size_t logLength() const { return logLines(dataFile("log.log")).size(); }

private:
    std::string fileName;
    std::string sourceFile;
};

} // namespace savefiles
