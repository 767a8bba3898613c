// The windowed backend: one SDL window with both screens, keyboard, controllers, mouse.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "window/audio.h"

namespace platform {

// Opens the window at `scale` (needs SDL's video and game controller subsystems).
// Null with `error` set when no window can be opened. `audio`: the sound's volume and mute.
std::unique_ptr<Backend> makeWindowBackend(int scale, u64 wallMsAtStart, std::string& error,
                                           AudioSettings audio = {});

} // namespace platform
