// t3xpack: packs PNG images, in argument order, into one .t3x sprite-sheet container.
//
// Container layout, all integers little-endian:
//   "BT3X"  u32 version (1)  u32 image count N (1..4096)
//   N times: u16 width, u16 height (each 1..1024), width*height RGBA pixels
//            (bytes R, G, B, A; row-major, top row first; not premultiplied)
// Nothing follows the last image. The output is written to OUT.tmp and renamed
// into place, so a failed run never leaves a half-written sheet behind.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t VERSION = 1;
constexpr int MAX_IMAGES = 4096;
constexpr int MAX_SIDE = 1024;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

int fail(std::string const& message) {
    std::fprintf(stderr, "t3xpack: %s\n", message.c_str());
    return 1;
}

void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// Loads a PNG as tightly packed R,G,B,A bytes; on failure returns false with a message.
bool loadImage(char const* path, Image& image, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) {
        error = std::string("cannot read ") + path + ": " + IMG_GetError();
        return false;
    }
    // RGBA32 is the packed format whose bytes in memory are R, G, B, A on any host
    // (ABGR8888 on little-endian ones, as SDL names packed formats by value).
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!surface) {
        error = std::string("cannot convert ") + path + ": " + SDL_GetError();
        return false;
    }
    bool ok = true;
    if (surface->w < 1 || surface->w > MAX_SIDE || surface->h < 1 || surface->h > MAX_SIDE) {
        error = std::string(path) + ": size " + std::to_string(surface->w) + "x" +
                std::to_string(surface->h) + " is outside 1..1024";
        ok = false;
    } else if (SDL_LockSurface(surface) != 0) {
        error = std::string("cannot lock ") + path + ": " + SDL_GetError();
        ok = false;
    } else {
        image.width = surface->w;
        image.height = surface->h;
        const std::size_t rowBytes = static_cast<std::size_t>(surface->w) * 4;
        image.rgba.resize(rowBytes * static_cast<std::size_t>(surface->h));
        auto const* pixels = static_cast<std::uint8_t const*>(surface->pixels);
        for (int y = 0; y < surface->h; ++y) {
            std::uint8_t const* row = pixels + static_cast<std::size_t>(y) * surface->pitch;
            std::memcpy(image.rgba.data() + y * rowBytes, row, rowBytes);
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return ok;
}

bool writeFile(std::string const& path, std::vector<std::uint8_t> const& bytes,
               std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool const written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int const writeErrno = errno;
    bool const closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: t3xpack OUT.t3x IN0.png [IN1.png ...]\n");
        return 2;
    }
    int const count = argc - 2;
    if (count > MAX_IMAGES) {
        return fail(std::to_string(count) + " images given, at most 4096 fit in a sheet");
    }

    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'B', 'T', '3', 'X'});
    putU32(out, VERSION);
    putU32(out, static_cast<std::uint32_t>(count));

    std::string error;
    for (int i = 2; i < argc; ++i) {
        Image image;
        if (!loadImage(argv[i], image, error)) {
            return fail(error);
        }
        putU16(out, static_cast<std::uint32_t>(image.width));
        putU16(out, static_cast<std::uint32_t>(image.height));
        out.insert(out.end(), image.rgba.begin(), image.rgba.end());
    }

    const std::string target = argv[1];
    const std::string temporary = target + ".tmp";
    if (!writeFile(temporary, out, error)) {
        return fail(error);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + target + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return fail(error);
    }
    return 0;
}
