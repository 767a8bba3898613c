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
    // SDL converts to whatever the hardware wants, so the rate is ours, known before
    // the device's thread starts.
    feed.rate = OUTPUT_RATE;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "blokfal: no audio device (%s)\n", SDL_GetError());
        return;
    }
    subsystem = true;
    SDL_AudioSpec want{};
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = BLOCK_SAMPLES;
    want.callback = callback;
    want.userdata = &feed;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "blokfal: no audio device (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
        return;
    }
    SDL_PauseAudioDevice(device, 0);
    char const* driver = SDL_GetCurrentAudioDriver();
    bool const silent = driver != nullptr &&
                        (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
    output = silent ? AudioOutput::Silent : AudioOutput::Heard;
}

AudioOutput WindowAudio::open(Mixer& mixer) {
    target = &mixer;
    applyGain();
    feed.mixer.store(device != 0 ? &mixer : nullptr, std::memory_order_release);
    return device != 0 ? output : AudioOutput::None;
}

void WindowAudio::close() {
    if (device != 0) {
        // Taken while no callback runs: once this returns the mixer is let go.
        SDL_LockAudioDevice(device);
        feed.mixer.store(nullptr, std::memory_order_release);
        SDL_UnlockAudioDevice(device);
    }
    feed.mixer.store(nullptr, std::memory_order_release);
    target = nullptr;
}

void WindowAudio::shutdown() {
    close();
    if (device != 0) {
        SDL_CloseAudioDevice(device); // waits for a callback in progress
        device = 0;
    }
    if (subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
    }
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
