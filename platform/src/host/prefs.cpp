// Prefs: reading and rewriting the host's key=value file.
#include "host/prefs.h"

#include "core/files.h"
#include "core/output.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>

namespace host {

namespace {

// The key of a "key=value" line; empty for any other line.
std::string keyOf(std::string const& line) {
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

} // namespace

// Made absolute and normalised by hand: std::filesystem, for this and the SD folder alone,
// mapped a further 200 KB of libstdc++ into every window run.
std::string Prefs::pathFor(std::string const& sdmc) {
    std::string full = sdmc;
    if (full.empty() || full[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) {
            full = std::string(cwd) + "/" + full;
        }
    }
    // Its folders without ".", "..", or empty names; ".." above the root is the root.
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) {
            end = full.size();
        }
        std::string name = full.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    // The folder above the SD folder.
    std::string out = "/";
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        out += names[i] + "/";
    }
    return out + "host.cfg";
}

bool Prefs::load(std::string const& path) {
    // Cleared before the read, so a failed load leaves no entries from an earlier file.
    lines.clear();
    // A regular file only, so that a FIFO there cannot stop the start.
    std::vector<char> bytes;
    if (platform::readRegularFile(path, MAX_BYTES, bytes) != 0) {
        return false; // missing, not ours, or broken: start from nothing
    }
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // CRLF files are accepted; save() then writes them back with plain newlines.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        // For a last line without a newline, end is text.size(), so start passes the size and the
        // loop stops.
        start = end + 1;
    }
    return true;
}

bool Prefs::save(std::string const& path) const {
    std::string text;
    for (std::string const& line : lines) {
        text += line + "\n";
    }
    std::string error;
    return platform::OutputFile::writeWhole(path, text.data(), text.size(), error);
}

std::string Prefs::get(std::string const& key, std::string const& fallback) const {
    for (std::string const& line : lines) {
        if (keyOf(line) == key) {
            // The key ends at the first '=', so a value may hold more of them: "a=b=c" gives "b=c"
            // for "a". With duplicate keys the first line wins, and set() changes that same line.
            return line.substr(key.size() + 1);
        }
    }
    return fallback;
}

int Prefs::getInt(std::string const& key, int min, int max, int fallback) const {
    const std::string s = get(key);
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the ptr test rejects "12x"; ec
    // catches overflow.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || v < min || v > max) {
        return fallback;
    }
    return v;
}

std::vector<std::pair<std::string, std::string>> Prefs::entries(std::string const& prefix) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string const& line : lines) {
        const std::string key = keyOf(line);
        // Lines without a key are skipped here, since an empty prefix would otherwise match them.
        if (!key.empty() && key.starts_with(prefix)) {
            out.emplace_back(key.substr(prefix.size()), line.substr(key.size() + 1));
        }
    }
    return out;
}

bool Prefs::set(std::string const& key, std::string const& value) {
    std::string wanted = key + "=" + value;
    for (std::string& line : lines) {
        if (keyOf(line) == key) {
            // Compared before the move, which leaves `wanted` unspecified.
            bool const changed = line != wanted;
            line = std::move(wanted);
            return changed;
        }
    }
    lines.push_back(std::move(wanted));
    return true;
}

} // namespace host
