// Screenshots read back: pixels of a PNG, blending and colour comparison with tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace testsupport {

// RGBA pixels of a PNG file.
class Picture {
public:
    explicit Picture(std::string const& path);
    ~Picture();
    Picture(Picture const&) = delete;
    Picture& operator=(Picture const&) = delete;
    bool ok() const { return surface != nullptr; }
    int width() const;
    int height() const;
    // 0xAABBGGRR, the game's colour layout.
    uint32_t at(int x, int y) const;

private:
    SDL_Surface* surface = nullptr;
};

uint8_t channel(uint32_t colour, int index);
// `over` (with its alpha) blended on the opaque `under`, rounded.
uint32_t blend(uint32_t over, uint32_t under);
// Equal RGB within `tolerance` steps per channel (software and GPU blending differ by one).
::testing::AssertionResult nearColour(uint32_t actual, uint32_t expected, int tolerance = 1);

} // namespace testsupport
