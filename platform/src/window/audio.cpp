// WindowAudio: the SDL audio device, its callback, and the host's volume and mute.
#include "window/audio.h"

#include <cstdio>
#include <cstring>

#include "audio/mixer.h"
#include "host/prefs.h"

namespace platform {

namespace {

// About 10 ms a block at 48 kHz: short enough that a sound starts with its frame.
constexpr Uint16 BLOCK_SAMPLES = 512;

// SDL's audio is started once a process and never stopped, as its video: stopping ALSA's
// waits up to 100 ms for its hot-plug thread. A device a window left open at its end is
// closed when the next one opens.
struct ProcessAudio {
    bool started = false;
    SDL_AudioDeviceID left = 0;
};

ProcessAudio& processAudio() {
    static ProcessAudio audio;
    return audio;
}

// SDL's dummy and disk drivers play to nothing a player hears.
AudioOutput outputOf(char const* driver) {
    bool const silent = driver != nullptr && (SDL_strcasecmp(driver, "dummy") == 0 ||
                                              SDL_strcasecmp(driver, "disk") == 0);
    return silent ? AudioOutput::Silent : AudioOutput::Heard;
}

} // namespace

void WindowAudio::callback(void* user, Uint8* stream, int len) {
    Feed const* feed = static_cast<Feed const*>(user);
    Mixer* mixer = feed->mixer.load(std::memory_order_acquire);
    if (mixer == nullptr) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    mixer->mix(reinterpret_cast<s16*>(stream), len / int(sizeof(s16)), feed->rate);
}

void WindowAudio::start() {
    shutdown();
    // SDL converts to whatever the hardware wants, so the rate is ours.
    feed.rate = OUTPUT_RATE;
    // Starting SDL's audio and opening a device can take tens of milliseconds with a
    // sound server: they wait for the first picture.
    toOpen = true;
}

void WindowAudio::pictureShown() {
    if (!toOpen) {
        return;
    }
    toOpen = false;
    // On the main thread: SDL's subsystems are not started safely beside its event loop.
    openDevice();
    if (device == 0) {
        output = AudioOutput::None;
        stranded = target != nullptr;
        return;
    }
    if (target != nullptr) {
        feed.mixer.store(target, std::memory_order_release);
        follow();
    }
}

void WindowAudio::openDevice() {
    ProcessAudio& process = processAudio();
    if (process.left != 0) {
        SDL_CloseAudioDevice(process.left);
        process.left = 0;
    }
    if (!process.started) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "blokfal: no audio device (%s)\n", SDL_GetError());
            return;
        }
        process.started = true;
    }
    SDL_AudioSpec want{};
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = BLOCK_SAMPLES;
    want.callback = callback;
    want.userdata = &feed;
    SDL_AudioSpec have{};
    // Opened paused: nothing is mixed before the first sound.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "blokfal: no audio device (%s)\n", SDL_GetError());
        return;
    }
    output = outputOf(SDL_GetCurrentAudioDriver());
    SDL_LockAudioDevice(device); // paused, as pause() leaves it
}

AudioOutput WindowAudio::open(Mixer& mixer) {
    target = &mixer;
    stranded = false;
    applyGain();
    feed.mixer.store(device != 0 ? &mixer : nullptr, std::memory_order_release);
    if (toOpen) {
        return outputOf(SDL_GetHint(SDL_HINT_AUDIODRIVER)); // the driver asked for
    }
    return device != 0 ? output : AudioOutput::None;
}

void WindowAudio::pause(bool on) {
    if (device == 0 || on == isPaused) {
        return;
    }
    // A paused device's thread still wakes for every block to play silence; holding its
    // lock stops it on the lock instead. Taken while no callback runs, so once paused the
    // callback is not called again; let go once it may run again, so that the first block
    // after the wait is the sound's.
    if (on) {
        SDL_PauseAudioDevice(device, 1);
        SDL_LockAudioDevice(device);
    } else {
        SDL_PauseAudioDevice(device, 0);
        SDL_UnlockAudioDevice(device);
    }
    isPaused = on;
}

void WindowAudio::close() {
    pause(true);
    feed.mixer.store(nullptr, std::memory_order_release);
    target = nullptr;
    stranded = false;
}

void WindowAudio::follow() {
    if (target == nullptr) {
        return;
    }
    if (device != 0) {
        pause(target->quiet());
    } else if (stranded) {
        target->moveOnAFrame();
    }
}

bool WindowAudio::paused() const {
    return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED;
}

void WindowAudio::shutdown() {
    close();
    toOpen = false;
    if (device != 0) {
        // Its thread must be able to end when the device is closed.
        SDL_UnlockAudioDevice(device);
        processAudio().left = device;
        device = 0;
    }
    isPaused = true;
    output = AudioOutput::None;
}

void WindowAudio::applyGain() {
    if (target != nullptr) {
        target->setMaster(settings.muted ? 0.0f : float(settings.volume) / 100.0f);
    }
}

void WindowAudio::toggleMute() {
    settings.muted = !settings.muted;
    applyGain();
    if (settings.prefsPath.empty()) {
        return;
    }
    host::Prefs prefs;
    prefs.load(settings.prefsPath);
    prefs.set("muted", settings.muted ? "1" : "0");
    if (!prefs.save(settings.prefsPath)) {
        std::fprintf(stderr, "blokfal: cannot write %s\n", settings.prefsPath.c_str());
    }
}

} // namespace platform
