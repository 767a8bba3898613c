// The device's state: swapping backends at start-up and shut-down, scans, frame ends.
#include "core/device.h"

#include "headless/headless.h"

namespace platform {

Device& Device::get() {
    static Device* device = new Device;
    return *device;
}

namespace {

// Until the host installs its backend: no input, a still clock, no end.
std::unique_ptr<Backend> defaultBackend() {
    HeadlessConfig config;
    config.test = true;
    return std::make_unique<HeadlessBackend>(std::move(config));
}

} // namespace

Device::Device() : current(defaultBackend()) {}

void Device::install(std::unique_ptr<Backend> backend) {
    if (current) {
        current->closeAudio();
        current->close();
    }
    audio.resetAll();
    audioLive = false;
    current = std::move(backend);
    hid = HidLatch{};
    draw = DrawCore{};
    framesEnded = 0;
    halted.store(false);
    quit.store(false);
    closingPressed = false;
}

void Device::openSoundLog(std::string const& path, bool keepLines) {
    soundFile.reset();
    soundLogBad = false;
    if (!path.empty()) {
        soundFile = std::make_unique<OutputFile>();
        if (!soundFile->open(path, true)) {
            std::fprintf(stderr, "blokfal: cannot write the sound log %s: %s\n", path.c_str(),
                         soundFile->error().c_str());
            soundFile.reset();
            soundLogBad = true;
        }
    }
    keepSounds = keepLines;
    sounds.clear();
}

void Device::soundStarted(int channel, char const* name) {
    if (soundFile == nullptr && !keepSounds) {
        return;
    }
    // Sounds start while a frame is being built: the one after the last that ended.
    const std::string line =
        std::to_string(framesEnded + 1) + " " + std::to_string(channel) + " " + name;
    if (soundFile != nullptr && !soundFile->write(line + "\n")) {
        std::fprintf(stderr, "blokfal: cannot write the sound log: %s\n",
                     soundFile->error().c_str());
        soundFile.reset();
        soundLogBad = true;
    }
    if (keepSounds) {
        sounds.push_back(line);
    }
}

void Device::stop() {
    if (halted.exchange(true)) {
        return;
    }
    current->closeAudio();
    audio.resetAll();
    audioLive = false;
    current->close();
    if (soundFile != nullptr && !soundFile->commit()) {
        std::fprintf(stderr, "blokfal: cannot write the sound log: %s\n",
                     soundFile->error().c_str());
        soundLogBad = true;
    }
    soundFile.reset();
}

void Device::scanInput() {
    ++hid.scans;
    if (scanHook) {
        scanHook(hid.scans);
    }
    bool const closing = quit.load() || !current->running();
    InputSample s = current->scan(hid.scans);
    if (closing) {
        // The system is closing the application: one START press ends a loop that
        // waits for a key (the key capture), then nothing is held. A START still held
        // is let go first, so that the press is a new one.
        bool const press = !closingPressed && (hid.held & KEY_START) == 0;
        s = press ? InputSample{KEY_START} : InputSample{};
        closingPressed = closingPressed || press;
    }
    u32 now = s.held & ~u32(KEY_TOUCH);
    if (s.touched) {
        now |= KEY_TOUCH;
    }
    u32 before = hid.held;
    hid.held = now;
    hid.down = now & ~before;
    hid.up = before & ~now;
    hid.touch = s.touched ? touchPosition{s.x, s.y} : touchPosition{0, 0};
}

void Device::endFrame() {
    if (halted.load()) {
        return;
    }
    if (!audioLive) {
        audio.moveOnAFrame();
    }
    Frame const& ended = draw.endFrame();
    ++framesEnded;
    current->frameEnd(ended, framesEnded);
}

} // namespace platform
