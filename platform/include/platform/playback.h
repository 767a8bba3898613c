// Playback at the seam: a recorded sample stands in for the scanned input and the clock.
#pragma once

#include "platform/hid.h"
#include "platform/types.h"

// What a recorded game read in one frame: its buttons, its touch sample and, while it was
// built, the wall clock that seeded it.
struct PlaybackSample {
    u32 held = 0;
    u32 down = 0;
    u32 up = 0;
    touchPosition touch{0, 0};
    bool clockSet = false; // osGetTime reports timeMs only when set
    u64 timeMs = 0;
};

// While a sample is set, hidKeysHeld, hidKeysDown, hidKeysUp and hidTouchRead (and
// osGetTime, when the sample sets the clock) report it instead of the last scan; null hands
// the device back. The latch of the last scan is left as it was, so the next scan's presses
// are computed from the real input. Set and cleared on the main thread around a replayed
// game's own update, and seen by that thread only; the sample must stay alive while it is
// set.
void playbackSet(PlaybackSample const* sample);
// The sample set, or null.
PlaybackSample const* playbackGet();
