// Device path mapping: "romfs:/" and "sdmc:/" onto the host folders, never outside them.
#include "core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

namespace {

// True when a component of `rest` is "..".
bool escapes(std::string_view rest) {
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        if (rest.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string join(std::string const& root, std::string_view rest) {
    std::string out = root;
    while (!out.empty() && out.back() == '/') {
        out.pop_back();
    }
    out += '/';
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    out += rest;
    return out;
}

bool isDir(std::string const& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

Folders& Folders::get() {
    // Never destroyed: the game's statics use files after the host has shut down.
    static Folders* folders = new Folders;
    return *folders;
}

Folders::Folders() : sdmcDir(defaultSdmc()), romfsDir(defaultRomfs()) {}

void Folders::set(std::string sdmcDirIn, std::string romfsDirIn) {
    sdmcDir = std::move(sdmcDirIn);
    romfsDir = std::move(romfsDirIn);
}

HostPath Folders::resolve(std::string_view devicePath) const {
    HostPath out;
    DeviceFs fs = DeviceFs::None;
    std::string_view rest;
    if (devicePath.starts_with("romfs:/")) {
        fs = DeviceFs::Romfs;
        rest = devicePath.substr(6);
    } else if (devicePath.starts_with("sdmc:/")) {
        fs = DeviceFs::Sdmc;
        rest = devicePath.substr(5);
    } else {
        return out;
    }
    if (escapes(rest)) {
        return out;
    }
    out.fs = fs;
    out.path = join(fs == DeviceFs::Romfs ? romfsDir : sdmcDir, rest);
    return out;
}

std::string Folders::resolveSdmcArchive(std::string_view archivePath) const {
    if (escapes(archivePath)) {
        return {};
    }
    return join(sdmcDir, archivePath);
}

std::string Folders::defaultSdmc() {
    char const* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/blokfal/sdmc";
    }
    char const* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/share/blokfal/sdmc";
}

std::string Folders::defaultRomfs() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, size_t(n));
        dir.erase(dir.find_last_of('/') + 1);
        // The build tree keeps the assets beside the program; an install (whatever its
        // prefix, and wherever it was moved to) keeps them in ../share.
        for (char const* rel : {"romfs", "../share/blokfal/romfs"}) {
            if (isDir(dir + rel)) {
                return dir + rel;
            }
        }
    }
    return BLOKFAL_INSTALLED_ROMFS;
}

} // namespace platform
