// Log: the process-wide log file; the data directory is created on first use.
#include "util/log.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "commit.h"
#include "platform/fs.h"
#include "platform/svc.h"
#include "util/sds.h"
#include "util/single.h"

namespace {

char const* const LEVEL_NAMES[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

char const* const LOG_PATH = "sdmc:/3ds/blokfal/log.log";

std::atomic<void (*)()> fatalWait{nullptr};

} // namespace

Log& Log::get() {
    // Built anew after a start-over: the data directory, a fresh file and the banner.
    static SingleOf<Log> single;
    return single.get();
}

Log::Log() {
    svcCreateMutex(&mutex, false);

    // The data directory: one level at a time. These lines precede the file and so
    // appear nowhere; creation failures are ignored.
    FS_Archive sdmc = 0;
    if (R_SUCCEEDED(FSUSER_OpenArchive(&sdmc, ARCHIVE_SDMC, fsMakePath(PATH_EMPTY, "")))) {
        struct {
            char const* path;
            char const* message;
        } const dirs[] = {{"/3ds/", "Creating /3ds/"}, {"/3ds/blokfal/", "Creating Blokfal dir"}};
        for (auto const& dir : dirs) {
            Handle handle = 0;
            if (R_SUCCEEDED(
                    FSUSER_OpenDirectory(&handle, sdmc, fsMakePath(PATH_ASCII, dir.path))) &&
                R_SUCCEEDED(FSDIR_Close(handle))) {
                continue;
            }
            log(INFO, __FILE__, __LINE__, dir.message);
            FSUSER_CreateDirectory(sdmc, fsMakePath(PATH_ASCII, dir.path), 0);
        }
        FSUSER_CloseArchive(sdmc);
    }

    // Only ever a regular file: a FIFO or a device there would block or swallow the log.
    file = devOpenAppend(LOG_PATH);
    log(INFO, __FILE__, __LINE__, "Blokfal v%s-%s", BLOKFAL_VERSION, BLOKFAL_COMMIT);
}

Log::~Log() {
    svcCloseHandle(mutex);
    devCloseAppend(file);
}

void Log::log(Level messageLevel, char const* sourceFile, int line, char const* message) {
    writeLine(messageLevel, sourceFile, line, message, nullptr);
}

void Log::logFormat(Level messageLevel, char const* sourceFile, int line, char const* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(messageLevel, sourceFile, line, format, &args);
    va_end(args);
}

void Log::writeLine(Level messageLevel, char const* sourceFile, int line, char const* format,
                    va_list* args) {
    // Whoever runs the program hears of what went wrong even when the card takes no log.
    bool const toStderr = messageLevel >= ERROR;
    if (messageLevel < level || (file < 0 && !toStderr)) {
        return;
    }

    // The clock is read before taking the lock.
    char stamp[32] = "";
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr ||
        strftime(stamp, sizeof stamp, "%F %T", &local) == 0) {
        stamp[0] = '\0';
    }
    sds text = sdscatprintf(sdsempty(), "%s %-5s %s:%d: ", stamp, LEVEL_NAMES[messageLevel],
                            sourceFile, line);
    text = args != nullptr ? sdscatvprintf(text, format, *args) : sdscat(text, format);
    text = sdscat(text, "\n");

    svcWaitSynchronization(mutex, -1);
    if (file >= 0) {
        devAppend(file, text, sdslen(text));
    }
    if (toStderr) {
        fwrite(text, 1, sdslen(text), stderr);
        fflush(stderr);
    }
    svcReleaseMutex(mutex);
    sdsfree(text);
}

void exitFatal() {
    if (void (*wait)() = fatalWait.load()) {
        wait();
    }
    exit(1);
}

void setFatalWait(void (*wait)()) {
    fatalWait.store(wait);
}
