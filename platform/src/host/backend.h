// The one seam between the device layer and the host: input, time, frames, keyboard.
#pragma once

#include <string>

#include "core/command.h"
#include "platform/swkbd.h"
#include "platform/types.h"

namespace platform {

// What one input scan sees.
struct InputSample {
    u32 held = 0;
    bool touched = false;
    u16 x = 0, y = 0;
};

// What a backend makes of the sound channels.
enum class AudioOutput {
    None,   // no device: the channels move on at the frame ends
    Silent, // a device mixes them, but nothing is heard (SDL's dummy driver)
    Heard,
};

class Mixer;

struct KeyboardAnswer {
    SwkbdButton button = SWKBD_BUTTON_NONE;
    std::string text;
};

// A windowed and a headless implementation; the host installs one at start-up.
class Backend {
public:
    virtual ~Backend() = default;
    // Scan number `scan` (counted from 1).
    virtual InputSample scan(long scan) = 0;
    // Ticks since start-up; callable from any thread.
    virtual u64 ticks() const = 0;
    virtual void sleep(s64 ns) = 0;
    // Wall-clock milliseconds; callable from any thread.
    virtual u64 wallMs() const = 0;
    // False once the run must end (aptMainLoop).
    virtual bool running() = 0;
    // Frame `number` (counted from 1) has ended: its sorted lists.
    virtual void frameEnd(Frame const& frame, long number) = 0;
    // Blocks until the software keyboard closes.
    virtual KeyboardAnswer keyboard(SwkbdState const& state) = 0;
    // A sheet was freed: drop its textures.
    virtual void forgetSheet(u64 sheetId) { (void)sheetId; }
    // The audio service starts: play `mixer` through a device if there is one. The mixer
    // outlives the backend.
    virtual AudioOutput openAudio(Mixer& mixer) {
        (void)mixer;
        return AudioOutput::None;
    }
    // The audio service stops: the mixer is not called any more once this returns.
    virtual void closeAudio() {}
    // Host shut-down: let go of the window and renderer; calls after this are harmless.
    virtual void close() {}
    // Whether the first frame waits for the background loads (see startupWaitsForLoads).
    virtual bool waitsForLoads() const { return true; }
    // The keyboard and controller players' pointer on the bottom screen: its position,
    // and whether it shows (never, without a window).
    virtual bool pointerAt(u16& x, u16& y) const {
        x = y = 0;
        return false;
    }
};

} // namespace platform
