// The host's run: the whole program around the game's entry, and the replay check.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// Plays the replay with the game on a fresh SD folder of its own, so that the player's
// folder is never written; the folder goes when the program ends, after the game.
int verifyMain(Options options, VerifyEntry verify) {
    std::string bytes;
    if (verify == nullptr || !readReplayFile(options.verifyReplay, bytes)) {
        return 2;
    }
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "blokfal-verify-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "blokfal: cannot make a folder for the check: %s\n",
                     std::strerror(errno));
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
    return status;
}

} // namespace host
