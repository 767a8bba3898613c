// Buttons and touch: the latch filled by each scan, or a replay's sample while one is set.
#include "platform/hid.h"

#include "core/device.h"
#include "platform/playback.h"

using platform::Device;

void hidScanInput() {
    Device::get().scanInput();
}
u32 hidKeysDown() {
    const PlaybackSample* fed = playbackGet();
    return fed != nullptr ? fed->down : Device::get().hid.down;
}
u32 hidKeysHeld() {
    const PlaybackSample* fed = playbackGet();
    return fed != nullptr ? fed->held : Device::get().hid.held;
}
u32 hidKeysUp() {
    const PlaybackSample* fed = playbackGet();
    return fed != nullptr ? fed->up : Device::get().hid.up;
}

void hidTouchRead(touchPosition* pos) {
    if (pos == nullptr) {
        return;
    }
    const PlaybackSample* fed = playbackGet();
    *pos = fed != nullptr ? fed->touch : Device::get().hid.touch;
}

void playbackSet(const PlaybackSample* sample) {
    Device::get().playback.store(sample);
}

const PlaybackSample* playbackGet() {
    return Device::get().playback.load();
}
