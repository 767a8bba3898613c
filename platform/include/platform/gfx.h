// The two screens.
#pragma once

enum gfxScreen_t { GFX_TOP = 0, GFX_BOTTOM = 1 };
enum gfx3dSide_t { GFX_LEFT = 0, GFX_RIGHT = 1 };

// Brings up / shuts down the screens (the window, or the headless frame buffers).
void gfxInitDefault();
void gfxExit();
