// Log: the process-wide log file "sdmc:/3ds/blokfal/log.log", one flushed line per call;
// ERROR and FATAL lines also go to stderr.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "platform/types.h"
#include "util/single.h"

class Log {
public:
    enum Level { TRACE = 0, DEBUG = 1, INFO = 2, WARN = 3, ERROR = 4, FATAL = 5 };

    // The single log, created at the first call (safe against concurrent first calls).
    static Log& get();

    // Writes `message` as it stands.
    void log(Level messageLevel, char const* sourceFile, int line, char const* message);
    // Writes the message formatted from a printf-style format and its values.
    template <typename... Args>
    void log(Level messageLevel, char const* sourceFile, int line, char const* format,
             Args... args) {
        logFormat(messageLevel, sourceFile, line, format, args...);
    }

    Log(Log const&) = delete;
    Log& operator=(Log const&) = delete;

private:
    friend class SingleOf<Log>;
    Log();
    ~Log();

    void logFormat(Level messageLevel, char const* sourceFile, int line, char const* format, ...)
        __attribute__((format(printf, 5, 6)));
    void writeLine(Level messageLevel, char const* sourceFile, int line, char const* format,
                   va_list* args);

    Handle mutex = 0;
    // Opened for appending: each line is one write at the end, whole even when another
    // copy of the program logs to the same file.
    int file = -1;
    Level level = INFO;
};

// Ends the program with exit status 1 after a FATAL line. The wait set with setFatalWait runs
// first, so that the exit-time destruction never races a thread still at work.
[[noreturn]] void exitFatal();
// What exitFatal waits for (the records store's threads); null for nothing.
void setFatalWait(void (*wait)());

// Every call site passes its own file and line.
#define LOG(level, ...) Log::get().log(Log::level, __FILE__, __LINE__, __VA_ARGS__)
