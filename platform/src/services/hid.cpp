// Buttons and touch: the latch filled by each scan, or a replay's sample while one is set.
#include "platform/hid.h"

#include "core/device.h"
#include "platform/playback.h"

using platform::Device;

namespace {

// Seen only by the thread that set it (the main thread, around a replayed game): the
// records threads, which log while a replay plays, keep the real clock.
thread_local PlaybackSample const* fed = nullptr;

} // namespace

void hidScanInput() {
    Device::get().scanInput();
}
u32 hidKeysDown() {
    return fed != nullptr ? fed->down : Device::get().hid.down;
}
u32 hidKeysHeld() {
    return fed != nullptr ? fed->held : Device::get().hid.held;
}
u32 hidKeysUp() {
    return fed != nullptr ? fed->up : Device::get().hid.up;
}

void hidTouchRead(touchPosition* pos) {
    if (pos == nullptr) {
        return;
    }
    *pos = fed != nullptr ? fed->touch : Device::get().hid.touch;
}

void playbackSet(PlaybackSample const* sample) {
    fed = sample;
}

PlaybackSample const* playbackGet() {
    return fed;
}
