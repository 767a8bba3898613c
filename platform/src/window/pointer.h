// The pointer for keyboard and controller players: a cursor on the bottom screen whose
// taps reach the game as ordinary touch samples.
#pragma once

#include <vector>

#include "platform/types.h"

namespace platform {

// What moves the pointer in one scan.
struct PointerDrive {
    int keyX = 0, keyY = 0;       // pointer keys held: -1, 0 or 1 on each axis
    float stickX = 0, stickY = 0; // right stick, -1 to 1 on each axis (raw, before the dead zone)
    bool tap = false;             // the tap key or button is held
};

class Pointer {
public:
    static constexpr int SCREEN_W = 320, SCREEN_H = 240;
    // Keys move this many pixels a scan, faster once held this long.
    static constexpr float KEY_SPEED = 2, KEY_FAST_SPEED = 5;
    static constexpr int KEY_FAST_AFTER = 15;
    // A stick pushed all the way moves this many pixels a scan; less than the dead zone
    // (a fraction of full travel, measured from the centre) does nothing.
    static constexpr float STICK_SPEED = 6;
    static constexpr float STICK_DEAD_ZONE = 0.25f;

    // One scan: moves, and shows the pointer when anything drives it.
    void update(PointerDrive const& drive);
    // The mouse was used: the pointer hides (and stops touching) until driven again.
    void hide();
    bool visible() const { return shown; }
    // Touching the bottom screen at (x(), y()) in this scan.
    bool touching() const { return shown && tapHeld; }
    u16 x() const { return u16(px); }
    u16 y() const { return u16(py); }
    // True once after each change of position or visibility (to redraw the window).
    bool takeChanged();

    // The cursor over an RGBA picture `width` pixels wide whose bottom screen starts at
    // (originX, originY); undraw() puts back what draw() covered.
    void draw(std::vector<u8>& rgba, int width, int originX, int originY);
    void undraw(std::vector<u8>& rgba);
    // The pixels the last draw() covered, ends exclusive; false when it covered none.
    bool covered(int width, int& x0, int& y0, int& x1, int& y1) const;

private:
    float px = SCREEN_W / 2, py = SCREEN_H / 2;
    bool shown = false;
    bool tapHeld = false;
    bool changed = false;
    int keyScans = 0;                          // scans the pointer keys have been held
    std::vector<std::pair<size_t, u32>> under; // offsets and pixels under the cursor
};

} // namespace platform
