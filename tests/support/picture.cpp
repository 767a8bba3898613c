// Screenshots read back: pixels of a PNG, blending and colour comparison with tolerance.
#include "support/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {

// Loads an image into one fixed pixel layout and does per-channel arithmetic on colours in that
// layout, where channel 0 is red and channel 3 alpha. If loading or converting fails the surface
// stays null, so ok() must hold before a size or pixel is asked for.
Picture::Picture(std::string const& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded != nullptr) {
        surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
    }
}

Picture::~Picture() {
    SDL_FreeSurface(surface);
}

int Picture::width() const {
    return surface->w;
}
int Picture::height() const {
    return surface->h;
}

uint32_t Picture::at(int x, int y) const {
    // The pitch counts bytes, so the row is found on a byte pointer; x and y must lie inside the
    // picture.
    auto* row = static_cast<uint8_t const*>(surface->pixels) + y * surface->pitch;
    uint32_t c;
    std::memcpy(&c, row + x * 4, 4);
    return c;
}

uint8_t channel(uint32_t colour, int index) {
    return (colour >> (8 * index)) & 0xFF;
}

uint32_t blend(uint32_t over, uint32_t under) {
    unsigned const a = channel(over, 3);
    uint32_t out = 0xFF000000;
    for (int i = 0; i < 3; i++) {
        // Adding 127 rounds to nearest: 100 at alpha 127 over 0 is 12700 / 255 = 49.8, which gives
        // 50 instead of 49.
        unsigned const v = (channel(over, i) * a + channel(under, i) * (255 - a) + 127) / 255;
        out |= v << (8 * i);
    }
    return out;
}

::testing::AssertionResult nearColour(uint32_t actual, uint32_t expected, int tolerance) {
    for (int i = 0; i < 3; i++) {
        if (std::abs(int(channel(actual, i)) - int(channel(expected, i))) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X is not 0x%08X (±%d)", actual, expected,
                          tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
