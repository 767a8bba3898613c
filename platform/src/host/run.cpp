// The host's run: the whole program around the game's entry, and the replay check.
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/device.h"
#include "core/files.h"
#include "host/hoststate.h"
#include "platform/host.h"

namespace host {

namespace {

constexpr size_t MAX_REPLAY_BYTES = 16u << 20;

std::string& verifyFolder() {
    static std::string* folder = new std::string;
    return *folder;
}

void removeVerifyFolder() {
    std::error_code ec;
    std::filesystem::remove_all(verifyFolder(), ec);
}

bool readReplayFile(std::string const& path, std::string& bytes) {
    std::vector<char> read;
    int const failure = platform::readRegularFile(path, MAX_REPLAY_BYTES, read);
    if (failure == EFBIG) {
        std::fprintf(stderr, "blokfal: %s: not a replay: larger than any replay\n", path.c_str());
        return false;
    }
    if (failure != 0) {
        std::fprintf(stderr, "blokfal: %s: cannot read: %s\n", path.c_str(),
                     failure == EINVAL ? "not a regular file" : std::strerror(failure));
        return false;
    }
    bytes.assign(read.begin(), read.end());
    return true;
}

constexpr char const* VERIFY_PREFIX = "blokfal-verify-";
// Inside each check's folder, locked while the check runs.
constexpr char const* VERIFY_LOCK = "running.lock";

// Takes the lock of a check's folder without waiting; -1 when another check holds it.
int lockVerifyFolder(std::filesystem::path const& folder) {
    int fd = open((folder / VERIFY_LOCK).c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The folders of checks that a kill ended, which nobody else removes: those whose lock is
// free, and not just made (a check locks its folder right after making it).
void removeStaleVerifyFolders(std::filesystem::path const& temp) {
    constexpr time_t SETTLED_S = 10;
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    // The real clock (the game's time() may be a virtual one).
    timespec realNow{};
    clock_gettime(CLOCK_REALTIME, &realNow);
    time_t const now = realNow.tv_sec;
    for (auto const& entry : std::filesystem::directory_iterator(temp, ec)) {
        std::string const name = entry.path().filename().string();
        struct stat st {};
        if (name.rfind(VERIFY_PREFIX, 0) != 0 || lstat(entry.path().c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || now - st.st_mtime < SETTLED_S) {
            continue;
        }
        int lock = lockVerifyFolder(entry.path());
        if (lock >= 0) {
            stale.push_back(entry.path());
            close(lock);
        }
    }
    for (std::filesystem::path const& folder : stale) {
        std::filesystem::remove_all(folder, ec);
    }
}

// Plays the replay with the game on a fresh SD folder of its own, so that the player's
// folder is never written; the folder goes when the program ends, after the game, or at the
// next check's start when a kill ended this one.
int verifyMain(Options options, VerifyEntry verify) {
    std::string bytes;
    if (verify == nullptr || !readReplayFile(options.verifyReplay, bytes)) {
        return 2;
    }
    std::error_code ec;
    std::filesystem::path const temp = std::filesystem::temp_directory_path(ec);
    removeStaleVerifyFolders(temp);
    std::string pattern = (temp / (std::string(VERIFY_PREFIX) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "blokfal: cannot make a folder for the check: %s\n",
                     std::strerror(errno));
        return 2;
    }
    // Held until the process ends, however it ends.
    if (lockVerifyFolder(pattern) < 0) {
        std::fprintf(stderr, "blokfal: cannot lock the folder for the check: %s\n",
                     std::strerror(errno));
        std::filesystem::remove_all(pattern, ec);
        return 2;
    }
    verifyFolder() = pattern;
    std::atexit(removeVerifyFolder);
    options.sdmc = pattern;
    if (!init(options)) {
        return state().initFailure;
    }
    int const status = verify(bytes.data(), bytes.size(), options.verifyReplay.c_str());
    shutdown();
    return status;
}

} // namespace

int main(int argc, char** argv, char const* version, int (*entry)(), VerifyEntry verify) {
#if defined(__GLIBC__)
    // One heap for every thread: the records and audio threads' own arenas would each keep
    // pages of their own resident; the main thread allocates nothing in a steady frame, so
    // it seldom waits on the lock.
    mallopt(M_ARENA_MAX, 1);
#endif
    Options options;
    bool exitNow = false;
    int status = 0;
    if (!parseOptions(argc, argv, options, exitNow, status)) {
        return status; // the problem is on stderr already
    }
    if (exitNow) {
        if (status == 0 && options.showVersion) {
            std::printf("blokfal %s\n", version);
        }
        return status;
    }
    if (!options.verifyReplay.empty()) {
        return verifyMain(options, verify);
    }
    if (!init(options)) {
        return state().initFailure;
    }
    status = entry();
    if (state().headless != nullptr && state().headless->finish() != 0) {
        status = 2;
    }
    shutdown();
    // An output that could not be written whole (said on stderr) fails the run.
    if (platform::Device::get().soundLogFailed() || state().outputFailed) {
        status = 2;
    }
    return status;
}

} // namespace host
