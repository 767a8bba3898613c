// OutputFile: the host's files, written whole through a temporary of their own.
#include "core/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Names tried for the temporary before giving up (each taken by a run that ended badly).
constexpr int TEMPORARIES = 100;

} // namespace

// commit() sets fd to -1, so this acts only on an output that was left open. A live one is closed
// but kept, since it already carries its final name.
OutputFile::~OutputFile() {
    if (fd >= 0) {
        close(fd);
        if (!renamed) {
            unlink(temporary.c_str());
        }
    }
}

bool OutputFile::open(std::string const& path, bool live) {
    target = path;
    std::string const base = path + "." + std::to_string(getpid());
    for (int n = 0; n < TEMPORARIES; ++n) {
        // For path "save" and process 123 the names run "save.123.tmp", "save.123.1.tmp",
        // "save.123.2.tmp" and so on.
        temporary = base + (n == 0 ? "" : "." + std::to_string(n)) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth another try; other errors end the loop with errno intact for
        // the reason below.
        if (fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd < 0 || (live && std::rename(temporary.c_str(), target.c_str()) != 0)) {
        // Read before close and unlink, either of which may change errno.
        reason = std::strerror(errno);
        if (fd >= 0) {
            close(fd);
            unlink(temporary.c_str());
            fd = -1;
        }
        return false;
    }
    renamed = live;
    return true;
}

void OutputFile::fail() {
    // Later failures are often consequences of the first, so its reason is kept.
    if (!failed) {
        reason = std::strerror(errno);
    }
    failed = true;
}

bool OutputFile::write(char const* data, size_t size) {
    if (fd < 0 || failed) {
        return false;
    }
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write of zero bytes sets no errno, and fail() needs one to name a reason.
                errno = ENOSPC;
            }
            fail();
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::commit() {
    if (fd < 0) {
        return false;
    }
    if (!failed && fsync(fd) != 0) {
        fail();
    }
    if (close(fd) != 0 && !failed) {
        fail();
    }
    fd = -1;
    // Comes after fsync and close, so the file is replaced only once the data has been flushed
    // without error.
    if (!failed && !renamed && std::rename(temporary.c_str(), target.c_str()) != 0) {
        fail();
    }
    if (failed && !renamed) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool OutputFile::writeWhole(std::string const& path, char const* data, size_t size,
                            std::string& error) {
    OutputFile out;
    bool const ok = out.open(path) && out.write(data, size) && out.commit();
    error = out.error();
    return ok;
}

} // namespace platform
