// Whether a window manager looks after the window: fullscreen is its job, and without one
// SDL's fullscreen leaves a window of the old size drawn as if it filled the screen.
#pragma once

#include <SDL.h>

namespace platform {

// False only on an X server on which no window manager has announced itself.
bool hasWindowManager(SDL_Window* window);

} // namespace platform
