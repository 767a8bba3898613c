// Whole-file reads: regular files only, opened without blocking, read up to a bound.
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

namespace {

// Lets one path at a time be held back; m guards held, and cv wakes the readers waiting on it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    std::string held; // empty: nothing held
};

// Allocated once and never freed, so reads during static destruction still find a live mutex.
Gate& gate() {
    static Gate* g = new Gate;
    return *g;
}

void passGate(std::string const& path) {
    Gate& g = gate();
    std::unique_lock lock(g.m);
    // The predicate is checked again on every wake-up, and the comparison is on the exact path
    // string, so another spelling of the same file passes.
    g.cv.wait(lock, [&] { return g.held.empty() || g.held != path; });
}

} // namespace

int readRegularFile(std::string const& path, size_t maxBytes, std::vector<char>& out) {
    out.clear();
    passGate(path);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat st {};
    int error = 0;
    // Checking the open descriptor rather than the path ties the answer to the very file that is
    // read below.
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (uint64_t(st.st_size) > maxBytes) {
        error = EFBIG;
    }
    if (error == 0) {
        // The size is a hint: the file may change while it is read, the bound may not.
        out.resize(size_t(st.st_size) < maxBytes ? size_t(st.st_size) + 1 : maxBytes + 1);
        size_t got = 0;
        // The spare byte lets end of file show without growing the buffer: a 10-byte file gets 11
        // bytes, the first read may fill 10, and the next returns 0. Only a full buffer leads to
        // growth or to EFBIG.
        for (;;) {
            if (got == out.size()) {
                if (got > maxBytes) {
                    error = EFBIG;
                    break;
                }
                // Growth roughly doubles but stops at maxBytes + 1, the one extra byte that proves
                // the file is over the bound.
                out.resize(std::min(maxBytes + 1, 2 * got + 4096));
            }
            ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0) {
                break;
            }
            got += size_t(n);
        }
        // Trims the spare space on success and leaves out empty on failure, so a caller never sees
        // partial data.
        out.resize(error == 0 ? got : 0);
    }
    close(fd);
    return error;
}

void holdReads(std::string const& path) {
    std::lock_guard lock(gate().m);
    gate().held = path;
}

void releaseReads() {
    {
        std::lock_guard lock(gate().m);
        gate().held.clear();
    }
    // Notified after the lock is released, so woken readers need not wait for this thread to let
    // go of it.
    gate().cv.notify_all();
}

} // namespace platform
