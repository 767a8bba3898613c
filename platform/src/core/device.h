// The device's state in one object: the installed host backend, input latch, draw core.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "core/drawcore.h"
#include "core/output.h"
#include "host/backend.h"
#include "platform/hid.h"

namespace platform {

struct HidLatch {
    long scans = 0;
    u32 held = 0, down = 0, up = 0;
    touchPosition touch{0, 0};
};

// Lives for the whole process (never destroyed), so the game's statics can still call
// the layer while they are destroyed: after stop() drawing calls do nothing.
class Device {
public:
    static Device& get();
    // The installed backend; a default headless one until the host installs its own.
    Backend& backend() { return *current; }
    void install(std::unique_ptr<Backend> backend);
    void stop();
    bool stopped() const { return halted.load(); }
    // SIGINT, SIGTERM and window close land here.
    void requestQuit() { quit.store(true); }
    bool quitRequested() const { return quit.load(); }
    std::atomic<bool>& quitFlag() { return quit; }

    void scanInput();
    void endFrame();

    HidLatch hid;
    DrawCore draw;
    Mixer audio;
    // A device mixes the channels; otherwise they move on at the frame ends.
    bool audioLive = false;
    // --sound-log: one line per sound started, "<frame> <channel> <name>"; and the same
    // lines kept for in-process tests.
    void openSoundLog(std::string const& path, bool keepLines);
    // The sound log could not be made or written (said on stderr once, with the reason).
    bool soundLogFailed() const { return soundLogBad; }
    void soundStarted(int channel, char const* name);
    std::vector<std::string> const& soundLines() const { return sounds; }
    // Tests: called at the start of each scan with its number.
    std::function<void(long)> scanHook;
    // A modal wait of the backend (the keypad) polls input without a scan: the hook runs
    // with the last scan's number, which stays as it is.
    void waitingScan() {
        if (scanHook) {
            scanHook(hid.scans);
        }
    }
    long framesEnded = 0;
    Frame const& lastFrame() const { return draw.last(); }

private:
    Device();
    std::unique_ptr<Backend> current;
    std::atomic<bool> halted{false};
    std::atomic<bool> quit{false};
    bool closingPressed = false;
    std::unique_ptr<OutputFile> soundFile;
    bool soundLogBad = false;
    bool keepSounds = false;
    std::vector<std::string> sounds;
};

} // namespace platform
