// The host folders behind the device file systems, and the mapping of device paths.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class DeviceFs { None, Romfs, Sdmc };

struct HostPath {
    DeviceFs fs = DeviceFs::None; // None: not a device path, or one that escapes its folder
    std::string path;
};

// Set once at start-up (host::init) and read from any thread afterwards. Outlives
// everything, so file calls keep working during static destruction.
class Folders {
public:
    static Folders& get();
    void set(std::string sdmcDir, std::string romfsDir);
    std::string const& sdmc() const { return sdmcDir; }
    std::string const& romfs() const { return romfsDir; }

    // "romfs:/a/b" or "sdmc:/a/b" to the host path; rejects other schemes and "..".
    HostPath resolve(std::string_view devicePath) const;
    // A path inside the SD archive ("/3ds/blokfal") to the host path; empty on "..".
    std::string resolveSdmcArchive(std::string_view archivePath) const;

    // $XDG_DATA_HOME/blokfal/sdmc, else ~/.local/share/blokfal/sdmc.
    static std::string defaultSdmc();
    // <dir of executable>/romfs when it exists, else the installed data folder.
    static std::string defaultRomfs();

private:
    Folders();
    std::string sdmcDir;
    std::string romfsDir;
};

} // namespace platform
