// Start-up at the seam: the backend decides whether the first frame waits.
#include "platform/startup.h"

#include "core/device.h"

bool startupWaitsForLoads() {
    return platform::Device::get().backend().waitsForLoads();
}
