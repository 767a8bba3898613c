// Buttons and touch: the latch filled by each scan.
#include "platform/hid.h"

#include "core/device.h"

using platform::Device;

void hidScanInput() {
    Device::get().scanInput();
}
u32 hidKeysDown() {
    return Device::get().hid.down;
}
u32 hidKeysHeld() {
    return Device::get().hid.held;
}
u32 hidKeysUp() {
    return Device::get().hid.up;
}

void hidTouchRead(touchPosition* pos) {
    if (pos == nullptr) {
        return;
    }
    *pos = Device::get().hid.touch;
}
