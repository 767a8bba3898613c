// FrameInput: what one frame of play reads of the device, as a value.
#pragma once

#include <cstdint>

#include "platform/hid.h"

struct FrameInput {
    uint32_t down = 0; // newly pressed this frame
    uint32_t held = 0;
    uint32_t up = 0; // let go this frame
    touchPosition touch{0, 0};
    double dt = 0; // seconds since the frame before

    // The scanned device, read once at the frame's start, with the frame's time.
    static FrameInput read(double dt);
};
