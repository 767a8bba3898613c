// Controller mappings: a bounded read, and only the lines SDL would keep on this system, so
// that its parse (slow on long files) sees no more than it must.
#include "host/mappings.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/files.h"

namespace host {

std::string readMappings(std::string const& path, std::string& problem) {
    problem.clear();
    std::vector<char> bytes;
    int const error = platform::readRegularFile(path, MAX_MAPPINGS_BYTES, bytes);
    if (error == ENOENT) {
        return {};
    }
    if (error != 0) {
        problem = path + (error == EFBIG    ? ": larger than 1 MiB, ignored"
                          : error == EINVAL ? ": not a regular file, ignored"
                                            : ": cannot be read (" +
                                                  std::string(std::strerror(error)) + "), ignored");
        return {};
    }
    std::string out;
    std::string_view text(bytes.data(), bytes.size());
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        size_t const platform = line.find("platform:");
        if (platform != std::string_view::npos &&
            line.substr(platform + 9, 5) != std::string_view("Linux")) {
            continue;
        }
        out.append(line);
        out.push_back('\n');
    }
    return out;
}

} // namespace host
