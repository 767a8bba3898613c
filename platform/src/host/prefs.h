// The host's own preferences: "host.cfg" beside the SD folder, one key=value per line.
// Only the window reads and writes it; the game's save files never hold these.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

class Prefs {
public:
    // "host.cfg" in the folder that contains the SD folder `sdmc`.
    static std::string pathFor(std::string const& sdmc);

    // Reads the file (at most MAX_BYTES; a longer file is read as empty). A missing or
    // unreadable file gives no entries; false then.
    bool load(std::string const& path);
    // Writes every line back, unknown keys included: a temporary file renamed over the
    // old one, so a failed write leaves the old file. False when it fails.
    bool save(std::string const& path) const;

    // The value of `key`; `fallback` when absent.
    std::string get(std::string const& key, std::string const& fallback = "") const;
    // A whole number from `min` to `max`; `fallback` when absent or not one.
    int getInt(std::string const& key, int min, int max, int fallback) const;
    // Every entry whose key starts with `prefix`, in file order: the rest of the key and
    // the value.
    std::vector<std::pair<std::string, std::string>> entries(std::string const& prefix) const;
    // Sets `key` (its line keeps its place; a new key goes last). True when that changed
    // the lines, so that a caller writes the file only when it would differ.
    bool set(std::string const& key, std::string const& value);

    static constexpr size_t MAX_BYTES = 64 * 1024;

private:
    std::vector<std::string> lines; // as read, without line ends
};

} // namespace host
