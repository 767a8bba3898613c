// The window's sound: one SDL audio device fed by the mixer, the volume and the mute key.
#pragma once

#include <SDL.h>

#include <atomic>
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
    ~WindowAudio() { shutdown(); }
    WindowAudio(WindowAudio const&) = delete;
    WindowAudio& operator=(WindowAudio const&) = delete;

    // Opens the device, playing silence: with the window, so that finding a device (which
    // can take a while) is over before the game starts.
    void start();
    // The game's sound service starts: the device plays `mixer` from now on.
    AudioOutput open(Mixer& mixer);
    // The service stops: silence again, and the mixer is not called any more.
    void close();
    // Closes the device.
    void shutdown();
    // The mute key: flips it, applies it and remembers it.
    void toggleMute();

    // What the callback reads: the mixer (none: silence) and the device's rate.
    struct Feed {
        std::atomic<Mixer*> mixer{nullptr};
        int rate = 0;
    };
    // SDL's audio callback, `user` a Feed: the mixer's output, nothing allocated.
    static void callback(void* user, Uint8* stream, int len);

private:
    void applyGain();

    AudioSettings settings;
    Feed feed;
    Mixer* target = nullptr; // for the gain, also without a device
    AudioOutput output = AudioOutput::None;
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};

} // namespace platform
