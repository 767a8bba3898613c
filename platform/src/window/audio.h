// The window's sound: one SDL audio device fed by the mixer, the volume and the mute key.
#pragma once

#include <SDL.h>

#include <string>
#include <utility>

#include "host/backend.h"

namespace platform {

class Mixer;

struct AudioSettings {
    int volume = 70;       // 0 to 100
    bool muted = false;    // the mute key's state
    std::string prefsPath; // where the mute key's state is remembered; empty = nowhere
};

class WindowAudio {
public:
    explicit WindowAudio(AudioSettings settings) : settings(std::move(settings)) {}
    ~WindowAudio() { close(); }
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;

    // Opens the device and starts mixing `mixer` into it.
    AudioOutput open(Mixer& mixer);
    // Stops the device; the mixer is not called any more.
    void close();
    // The mute key: flips it, applies it and remembers it.
    void toggleMute();

    // What the callback reads: the mixer and the device's rate.
    struct Feed {
        Mixer* mixer = nullptr;
        int rate = 0;
    };
    // SDL's audio callback, `user` a Feed: the mixer's output, nothing allocated.
    static void callback(void* user, Uint8* stream, int len);

private:
    void applyGain();

    AudioSettings settings;
    Feed feed;
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};

} // namespace platform
