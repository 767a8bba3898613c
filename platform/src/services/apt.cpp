// The main loop's question to the system: may the application keep running?
#include "platform/apt.h"

#include "core/device.h"

bool aptMainLoop() {
    platform::Device& device = platform::Device::get();
    if (device.stopped() || device.quitRequested()) {
        return false;
    }
    return device.backend().running();
}
