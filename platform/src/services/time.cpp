// Ticks, sleeping and the wall clock, all from the installed backend.
#include "core/device.h"
#include "platform/os.h"
#include "platform/svc.h"

u64 svcGetSystemTick() {
    return platform::Device::get().backend().ticks();
}

void svcSleepThread(s64 nanoseconds) {
    platform::Device::get().backend().sleep(nanoseconds);
}

u64 osGetTime() {
    return platform::Device::get().backend().wallMs();
}
