// SaveFile: replacing a save durably through a temporary beside it, and moving a bad one aside.
#include "config/savefile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "config/mpack.h"
#include "platform/fs.h"
#include "util/log.h"

namespace {

constexpr unsigned TEMPORARIES = 3;
// Names tried for a bad copy: far more than a card ever collects, and a bound on the search.
constexpr unsigned BAD_COPIES = 1000;

// The n-th name tried: "<path><suffix>", then "<path><suffix>.1", …
String numbered(char const* path, char const* suffix, unsigned n) {
    return n == 0 ? String(sdscatfmt(sdsempty(), "%s%s", path, suffix))
                  : String(sdscatfmt(sdsempty(), "%s%s.%u", path, suffix, n));
}

// The folder of a device path, with its slash.
String folderOf(char const* path) {
    std::string text(path);
    return String(StringView(text.data(), text.rfind('/') + 1));
}

// A new temporary beside the file, opened for writing: whatever a crash or anything else
// left under that name is removed first; a name that cannot be cleared is passed over.
// Under the lock the name is the file's own (no other copy writes one now); without it, one
// with this run's number in it, so that two copies never clear each other's.
FILE* openTemporary(char const* path, bool locked, String& name) {
    String const suffix =
        locked ? String(".tmp") : String(sdscatfmt(sdsempty(), ".%u.tmp", devRunTag()));
    for (unsigned n = 0; n < TEMPORARIES; ++n) {
        name = numbered(path, suffix.c_str(), n);
        FILE* file = devFopenWrite(name.c_str(), "wbx");
        if (file == nullptr && errno == EEXIST && devRemove(name.c_str()) == 0) {
            file = devFopenWrite(name.c_str(), "wbx");
        }
        if (file != nullptr) {
            return file;
        }
    }
    return nullptr;
}

} // namespace

SaveFile::SaveFile(char const* path) : name(path) {}

bool SaveFile::replace(SaveLock const& lock, char const* data, size_t size) {
    if (held.load()) {
        return false;
    }
    String temporary;
    FILE* file = openTemporary(path(), lock.held(), temporary);
    if (file == nullptr) {
        return false;
    }
    bool written = size == 0 || fwrite(data, 1, size, file) == size;
    written = devSyncFile(file) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written || devRename(temporary.c_str(), path()) != 0) {
        devRemove(temporary.c_str());
        return false;
    }
    // The rename is on the storage only once the folder is.
    devSyncDir(folderOf(path()).c_str());
    return true;
}

bool SaveFile::save(SaveLock const& lock, char const* what, mpack_writer_t& writer,
                    char const* sourceFile, int line) {
    Log& log = Log::get();
    mpack_error_t error = writer.finish();
    if (error != mpack_ok) {
        log.log(Log::ERROR, sourceFile, line, "Failed to encode %s, error code %u", what,
                unsigned(error));
        return false;
    }
    if (!replace(lock, writer.data(), writer.size())) {
        log.log(Log::ERROR, sourceFile, line, "Failed to write %s", path());
        return false;
    }
    log.log(Log::INFO, sourceFile, line, "Saved %s", what);
    return true;
}

bool SaveFile::keepBad(char const* what) {
    for (unsigned n = 0; n < BAD_COPIES; ++n) {
        String bad = numbered(path(), ".bad", n);
        if (devKeepAs(path(), bad.c_str()) == 0) {
            LOG(INFO, "Kept %s as %s", what, bad.c_str());
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    held.store(true);
    LOG(ERROR, "Failed to keep %s aside; it will not be overwritten", path());
    return false;
}
