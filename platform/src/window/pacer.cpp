// Pacer: one frame each 1/60 s, a still screen's frames spaced out.
#include "window/pacer.h"

#include <algorithm>

namespace platform {

Pacer::Clock::time_point Pacer::next(Clock::time_point now, bool active) {
    stillFor = active ? 0 : std::min(stillFor + 1, STILL_FRAMES);
    Clock::duration const step = spaced() ? SPACED_FRAMES * FRAME : FRAME;
    due += step;
    if (due + FRAME < now || due > now + step + FRAME) {
        due = now; // fell behind (or the first frame): start over from here
    }
    return due;
}

void Pacer::woken(Clock::time_point now) {
    due = now;
    stillFor = 0;
}

} // namespace platform
