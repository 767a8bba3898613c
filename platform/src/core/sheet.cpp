// Reading .t3x sheets: validated in full before any pixel memory is taken.
#include "core/sheet.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/fs.h"

namespace platform {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool readBytes(FILE* f, void* out, size_t n) {
    return std::fread(out, 1, n, f) == n;
}

u32 le32(const u8* p) {
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
u16 le16(const u8* p) {
    return u16(p[0] | (p[1] << 8));
}

std::atomic<u64> nextSheetId{1};

} // namespace

std::shared_ptr<SheetData> loadSheet(const char* devicePath) {
    if (devicePath == nullptr) {
        return nullptr;
    }
    File f(devFopen(devicePath, "rb"));
    if (!f) {
        return nullptr;
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0) {
        return nullptr;
    }
    long endPos = std::ftell(f.get());
    if (endPos < 0) {
        return nullptr;
    }
    const u64 size = u64(endPos);
    std::rewind(f.get());

    u8 header[12];
    if (!readBytes(f.get(), header, sizeof header) || std::memcmp(header, "BT3X", 4) != 0 ||
        le32(header + 4) != 1) {
        return nullptr;
    }
    const u32 count = le32(header + 8);
    if (count == 0 || count > T3X_MAX_IMAGES) {
        return nullptr;
    }

    // First pass: walk the image headers and check that they add up to the file exactly.
    u64 offset = sizeof header;
    for (u32 i = 0; i < count; ++i) {
        u8 dims[4];
        if (offset + 4 > size || std::fseek(f.get(), long(offset), SEEK_SET) != 0 ||
            !readBytes(f.get(), dims, 4)) {
            return nullptr;
        }
        const u16 w = le16(dims), h = le16(dims + 2);
        if (w == 0 || h == 0 || w > T3X_MAX_SIDE || h > T3X_MAX_SIDE) {
            return nullptr;
        }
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
    if (std::fseek(f.get(), long(sizeof header), SEEK_SET) != 0) {
        return nullptr;
    }
    for (SheetImage& image : sheet->images) {
        u8 dims[4];
        if (!readBytes(f.get(), dims, 4)) {
            return nullptr;
        }
        image.width = le16(dims);
        image.height = le16(dims + 2);
        image.rgba.resize(size_t(image.width) * image.height * 4);
        if (!readBytes(f.get(), image.rgba.data(), image.rgba.size())) {
            return nullptr;
        }
    }
    return sheet;
}

} // namespace platform
