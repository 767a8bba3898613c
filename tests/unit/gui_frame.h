// Helpers for the GUI toolkit's tests: a frame drawn by hand, and one input scan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/testhooks.h"

namespace guitest {

// One frame in which only `draw` draws, on the bottom target; returns its draw log.
inline std::vector<std::string> drawFrame(std::function<void()> const& draw) {
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    C3D_FrameDrawOn(Game::get().getBottom());
    draw();
    C3D_FrameEnd(0);
    return host::lastFrameLog();
}

// Latches one input scan: a touch at (x, y), or none.
inline void scanTouch(bool touched, uint16_t x = 0, uint16_t y = 0) {
    host::setNextScan(0, touched, x, y);
    hidScanInput();
}

} // namespace guitest
