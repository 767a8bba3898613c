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

    // A new window: the device is to open once its first picture is shown.
    void start();
    // The game's sound service starts, before the first picture: the answer SDL's driver
    // choice promises (silent for its dummy and disk drivers), and the device plays `mixer`
    // once it is open.
    AudioOutput open(Mixer& mixer);
    // A picture is on the screen: the device opens now if it is still to open, off the
    // path to the first picture. One that cannot open is said on stderr, and the channels
    // then move on at the frame ends as without a device.
    void pictureShown();
    // The service stops: silence again, and the mixer is not called any more.
    void close();
    // At each frame's end: the device pauses while the mixer has nothing to play (no
    // silence mixed), and plays again in the frame a sound is queued, from its start.
    void follow();
    // The run ends: the device falls silent and is left open, since closing it waits for its
    // thread's next wake-up; the process's end (or the next window's start) closes it.
    void shutdown();
    // The mute key: flips it, applies it and remembers it.
    void toggleMute();
    // Whether the device is open and paused (false without one).
    bool paused() const;
    // Whether the device is open.
    bool opened() const { return device != 0; }

    // What the callback reads: the mixer (none: silence) and the device's rate.
    struct Feed {
        std::atomic<Mixer*> mixer{nullptr};
        int rate = 0;
    };
    // SDL's audio callback, `user` a Feed: the mixer's output, nothing allocated.
    static void callback(void* user, Uint8* stream, int len);

private:
    // SDL's audio (once a process) and the device, left paused.
    void openDevice();
    void pause(bool on);
    void applyGain();

    AudioSettings settings;
    Feed feed;
    Mixer* target = nullptr; // for the gain, also without a device
    AudioOutput output = AudioOutput::None;
    bool toOpen = false;   // started, the device not tried yet
    bool stranded = false; // the service was promised a device that did not open
    SDL_AudioDeviceID device = 0;
    bool isPaused = true;
};

} // namespace platform
