// The windowed backend: one SDL window with both screens, keyboard, controllers, mouse.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "window/audio.h"

namespace platform {

struct WindowConfig {
    int scale = 0;         // 1 to 8; 0 = the remembered scale, else the largest that fits
    std::string prefsPath; // host.cfg (scale, layout, fullscreen, keys); empty = none
};

// Opens the window (needs SDL's video and game controller subsystems). Null with `error`
// set when no window can be opened. Closing it writes the scale, layout and fullscreen
// state to the preferences file when they changed. `audio`: the sound's volume and mute.
std::unique_ptr<Backend> makeWindowBackend(WindowConfig const& config, u64 wallMsAtStart,
                                           std::string& error, AudioSettings audio = {});

} // namespace platform
