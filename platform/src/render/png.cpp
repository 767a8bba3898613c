// PNG writing: the header, one zlib stream of unfiltered rows and the end, each chunk with
// its CRC. A writer of our own, so the game links zlib alone rather than an image library
// and its decoders. The web build has no zlib and keeps SDL_image's encoder.
#include "render/png.h"

#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <SDL_image.h>
#else
#include <zlib.h>
#endif

namespace platform {

namespace {

// The largest side encoded: far past any canvas, and rows stay well inside zlib's sizes.
constexpr int MAX_SIDE = 1 << 14;

bool fits(int width, int height) {
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE;
}

} // namespace

#if defined(__EMSCRIPTEN__)

namespace {

// An SDL stream that appends what is written to a byte vector.
SDL_RWops* vectorStream(std::vector<char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        return nullptr;
    }
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return Sint64(static_cast<std::vector<char>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
        return Sint64(static_cast<std::vector<char>*>(self->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, void const* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<char>*>(self->hidden.unknown.data1);
        char const* p = static_cast<char const*>(data);
        out->insert(out->end(), p, p + size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

} // namespace

bool encodePng(u8 const* rgba, int width, int height, std::vector<char>& out) {
    out.clear();
    if (!fits(width, height)) {
        return false;
    }
    // SDL only reads these pixels.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<u8*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return false;
    }
    SDL_RWops* stream = vectorStream(out);
    bool const ok = stream != nullptr && IMG_SavePNG_RW(surface, stream, 1) == 0 && !out.empty();
    SDL_FreeSurface(surface);
    return ok;
}

#else

namespace {

void putU32(std::vector<char>& out, u32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(char(u8(v >> shift)));
    }
}

// A chunk: its length, type, data and the CRC of type and data.
void putChunk(std::vector<char>& out, char const (&type)[5], u8 const* data, size_t size) {
    putU32(out, u32(size));
    size_t const start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    auto const* typed = reinterpret_cast<Bytef const*>(out.data() + start);
    putU32(out, u32(crc32(0, typed, uInt(4 + size))));
}

} // namespace

bool encodePng(u8 const* rgba, int width, int height, std::vector<char>& out) {
    out.clear();
    if (!fits(width, height)) {
        return false;
    }
    size_t const row = size_t(width) * 4;
    // Each row behind its filter byte, 0: no filter. The canvas's flat areas compress
    // well without one.
    std::vector<u8> rows(size_t(height) * (row + 1));
    for (int y = 0; y < height; ++y) {
        u8* d = &rows[size_t(y) * (row + 1)];
        d[0] = 0;
        std::memcpy(d + 1, rgba + size_t(y) * row, row);
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<u8> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    static constexpr u8 SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    // Width, height, 8 bits a channel, colour type 6 (RGBA), deflate, adaptive
    // filtering, no interlace.
    u8 header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = u8(u32(width) >> (24 - 8 * i));
        header[4 + i] = u8(u32(height) >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = 6;
    putChunk(out, "IHDR", header, sizeof header);
    putChunk(out, "IDAT", packed.data(), packedSize);
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

#endif

} // namespace platform
