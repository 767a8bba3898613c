// ReplayPace: how many recorded frames a replay's viewer plays in each of its frames:
// none while paused, one at a time, or at half, single, double or four times the pace.
#pragma once

#include <cstdint>

#include "platform/hid.h"

class ReplayPace {
public:
    // A pauses and resumes; right plays one frame and pauses; up and down take the next
    // faster or slower pace.
    static constexpr uint32_t PAUSE = KEY_A;
    static constexpr uint32_t STEP = KEY_RIGHT;
    static constexpr uint32_t FASTER = KEY_UP;
    static constexpr uint32_t SLOWER = KEY_DOWN;

    // One frame, with the buttons newly pressed in it: the recorded frames to play now.
    unsigned update(uint32_t down);
    bool paused() const { return isPaused; }
    // The pace as the viewer shows it: "½×", "1×", "2×" or "4×".
    char const* name() const;

private:
    unsigned pace = 1; // of ½, 1, 2 and 4
    unsigned owed = 0; // half frames not yet played
    bool isPaused = false;
};
