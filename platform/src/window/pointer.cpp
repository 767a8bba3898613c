// The pointer's movement and its cursor, drawn over the picture rather than into a frame.
#include "window/pointer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// An arrow with its tip at the hot spot: '#' outline, '.' fill.
// clang-format off
constexpr const char* CURSOR[] = {
    "#",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#....#####",
    "#..#..#",
    "#.# #..#",
    "##   #..#",
    "      #..#",
    "       ##",
};
// clang-format on
constexpr u32 OUTLINE = 0xFF000000, FILL = 0xFFFFFFFF; // as R G B A bytes in memory

} // namespace

// Keys and stick add up to one step per call. The speed of held keys depends on how many calls in
// a row had a direction; opposite keys cancel to 0 and restart that count.
void Pointer::update(PointerDrive const& drive) {
    float dx = 0, dy = 0;
    if (drive.keyX != 0 || drive.keyY != 0) {
        ++keyScans;
        float const speed = keyScans > KEY_FAST_AFTER ? KEY_FAST_SPEED : KEY_SPEED;
        dx += float(drive.keyX) * speed;
        dy += float(drive.keyY) * speed;
    } else {
        keyScans = 0;
    }
    float const length = std::hypot(drive.stickX, drive.stickY);
    if (length > STICK_DEAD_ZONE) {
        // Past the dead zone the speed grows with the square of the push, for fine aim.
        float const push = std::min(1.0f, (length - STICK_DEAD_ZONE) / (1 - STICK_DEAD_ZONE));
        float const speed = STICK_SPEED * push * push;
        // Dividing by the length leaves only the direction, so a diagonal is no faster. Halfway
        // past the dead zone, push is 0.5 and the speed a quarter of STICK_SPEED.
        dx += drive.stickX / length * speed;
        dy += drive.stickY / length * speed;
    }
    // A tap alone also brings up a hidden pointer, and a movement that reveals it already counts
    // in this same call.
    bool const driven = dx != 0 || dy != 0 || drive.tap;
    if (driven && !shown) {
        shown = true;
        changed = true;
    }
    if (!shown) {
        return;
    }
    float const nx = std::clamp(px + dx, 0.0f, float(SCREEN_W - 1));
    float const ny = std::clamp(py + dy, 0.0f, float(SCREEN_H - 1));
    // Compared in whole pixels and before the new position is stored: going from 10.2 to 10.8 asks
    // for no redraw, yet the fraction is kept, so slow pushes still add up.
    changed = changed || u16(nx) != x() || u16(ny) != y();
    px = nx;
    py = ny;
    tapHeld = drive.tap;
}

void Pointer::hide() {
    // Must read shown before it is cleared; hiding a hidden pointer reports nothing new.
    changed = changed || shown;
    shown = false;
    tapHeld = false;
}

bool Pointer::takeChanged() {
    // Reading clears the flag, so a change is reported to one caller only.
    bool const was = changed;
    changed = false;
    return was;
}

void Pointer::draw(std::vector<u8>& rgba, int width, int originX, int originY) {
    // Forgets the pixels saved by the previous draw, so undraw() has to run first if the same
    // picture is reused.
    under.clear();
    if (!shown || width <= 0) {
        return;
    }
    int const height = int(rgba.size() / 4 / size_t(width));
    for (int row = 0; row < int(std::size(CURSOR)); ++row) {
        int const py0 = originY + int(y()) + row;
        // Clipped to the screen's area as well as the buffer, so the arrow does not spill onto
        // whatever lies beyond that screen.
        if (py0 >= std::min(height, originY + SCREEN_H)) {
            continue;
        }
        for (int col = 0; CURSOR[row][col] != '\0'; ++col) {
            char const c = CURSOR[row][col];
            int const px0 = originX + int(x()) + col;
            if (c == ' ' || px0 >= std::min(width, originX + SCREEN_W)) {
                continue;
            }
            const size_t at = (size_t(py0) * size_t(width) + size_t(px0)) * 4;
            u32 old = 0;
            std::memcpy(&old, &rgba[at], 4);
            // The old pixel is saved before it is overwritten, by byte offset, so undraw() needs a
            // buffer of the same layout.
            under.emplace_back(at, old);
            const u32 colour = c == '#' ? OUTLINE : FILL;
            std::memcpy(&rgba[at], &colour, 4);
        }
    }
}

void Pointer::undraw(std::vector<u8>& rgba) {
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        std::memcpy(&rgba[it->first], &it->second, 4);
    }
    under.clear();
}

// Valid between draw() and undraw(), with the width given to draw(). x1 and y1 are exclusive; when
// nothing is drawn the outputs stay untouched.
bool Pointer::covered(int width, int& x0, int& y0, int& x1, int& y1) const {
    if (under.empty() || width <= 0) {
        return false;
    }
    x0 = y0 = std::numeric_limits<int>::max();
    x1 = y1 = std::numeric_limits<int>::min();
    for (auto const& [at, pixel] : under) {
        // Reverses draw()'s offset: at width 400, offset 3240 is pixel 810, so x = 10 and y = 2.
        int const x = int(at / 4 % size_t(width)), y = int(at / 4 / size_t(width));
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
    return true;
}

} // namespace platform
