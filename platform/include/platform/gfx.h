// The two screens.
#pragma once

enum gfxScreen_t { GFX_TOP = 0, GFX_BOTTOM = 1 };
enum gfx3dSide_t { GFX_LEFT = 0, GFX_RIGHT = 1 };

// The device brings its screens up and down here. In this layer the window or the headless
// canvas already stands from the host's start-up until its shut-down, so both only keep
// the device's call order and do nothing.
void gfxInitDefault();
void gfxExit();
