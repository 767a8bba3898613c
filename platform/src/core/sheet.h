// Sprite sheets in our .t3x container: decoded images kept in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct SheetImage {
    u16 width = 0;
    u16 height = 0;
    std::vector<u8> rgba; // width * height * 4, R G B A, top row first
};

struct SheetData {
    u64 id = 0;       // unique per load; keys the renderer's texture cache
    std::string path; // the device path it was loaded from (the draw log names it)
    std::vector<SheetImage> images;
};

// Parses a whole .t3x file. Null when anything is off: magic, version, counts, sizes,
// a short file or bytes after the last image.
std::shared_ptr<SheetData> parseSheet(u8 const* bytes, size_t size, char const* devicePath);
// Reads and parses a sheet; null too when the file is not a regular one or is larger than
// T3X_MAX_FILE.
std::shared_ptr<SheetData> loadSheet(char const* devicePath);

// Limits of the container, and of the files read (a full-size image is 4 MiB).
constexpr u32 T3X_MAX_IMAGES = 4096;
constexpr u32 T3X_MAX_SIDE = 1024;
constexpr size_t T3X_MAX_FILE = size_t(16) << 20;

} // namespace platform
