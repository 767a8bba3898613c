// Reading .t3x sheets: validated in full before any pixel memory is taken.
#include "core/sheet.h"

#include <atomic>
#include <cstring>

#include "platform/fs.h"

namespace platform {

namespace {

// Turns the bytes of a .t3x file into a SheetData, or null. loadSheet reads the file within the
// size limit and passes it to parseSheet, which walks the image headers once to prove that they
// fill the file exactly, then walks them again to copy pixels with no further checks. Numbers are
// put together byte by byte as little-endian, so alignment and the host's byte order do not
// matter.
u32 le32(u8 const* p) {
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
u16 le16(u8 const* p) {
    return u16(p[0] | (p[1] << 8));
}

std::atomic<u64> nextSheetId{1};

} // namespace

std::shared_ptr<SheetData> parseSheet(u8 const* bytes, size_t size, char const* devicePath) {
    // The size test comes first because the other two read within these 12 bytes.
    if (size < 12 || std::memcmp(bytes, "BT3X", 4) != 0 || le32(bytes + 4) != 1) {
        return nullptr;
    }
    const u32 count = le32(bytes + 8);
    if (count == 0 || count > T3X_MAX_IMAGES) {
        return nullptr;
    }

    // First pass: walk the image headers and check that they add up to the file exactly.
    u64 offset = 12;
    for (u32 i = 0; i < count; ++i) {
        if (offset + 4 > size) {
            return nullptr;
        }
        const u16 w = le16(bytes + offset), h = le16(bytes + offset + 2);
        if (w == 0 || h == 0 || w > T3X_MAX_SIDE || h > T3X_MAX_SIDE) {
            return nullptr;
        }
        // One 2 by 3 image takes 4 + 24 = 28 bytes, so a file holding just that is 12 + 28 = 40
        // bytes long.
        offset += 4 + u64(w) * h * 4;
        if (offset > size) {
            return nullptr;
        }
    }
    if (offset != size) {
        return nullptr;
    }

    // Second pass: the pixels.
    auto sheet = std::make_shared<SheetData>();
    sheet->id = nextSheetId++;
    sheet->path = devicePath;
    sheet->images.resize(count);
    offset = 12;
    for (SheetImage& image : sheet->images) {
        image.width = le16(bytes + offset);
        image.height = le16(bytes + offset + 2);
        offset += 4;
        const size_t n = size_t(image.width) * image.height * 4;
        image.rgba.assign(bytes + offset, bytes + offset + n);
        offset += n;
    }
    return sheet;
}

std::shared_ptr<SheetData> loadSheet(char const* devicePath) {
    if (devicePath == nullptr) {
        return nullptr;
    }
    std::vector<char> bytes;
    if (devReadFile(devicePath, T3X_MAX_FILE, bytes) != 0) {
        return nullptr;
    }
    return parseSheet(reinterpret_cast<u8 const*>(bytes.data()), bytes.size(), devicePath);
}

} // namespace platform
