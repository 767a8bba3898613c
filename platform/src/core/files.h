// Whole-file reads that can neither hang nor exhaust memory: regular files only, bounded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Reads the host file `path` into `out` when it is a regular file (symlinks followed) of at
// most maxBytes bytes. It is opened without blocking, so a FIFO or a device is refused at
// once. Returns 0, or an errno value: EINVAL for anything but a regular file, EFBIG for one
// larger than maxBytes, otherwise the system's.
int readRegularFile(std::string const& path, size_t maxBytes, std::vector<char>& out);

// For tests: reads of this host path wait until releaseReads(), as storage that stalls.
void holdReads(std::string const& path);
void releaseReads();

} // namespace platform
