// Ticks, sleeping and the wall clock, all from the installed backend.
#include <ctime>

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

// Replaces the C library's own for the whole program (the game calls std::time). Declared
// by <ctime>, so with a 64-bit time_t on 32-bit targets this defines that variant; its
// noexcept is whatever that C library declares.
extern "C" std::time_t time(std::time_t* out) noexcept(noexcept(::time(nullptr))) {
    const std::time_t now = std::time_t(osGetTime() / 1000);
    if (out != nullptr) {
        *out = now;
    }
    return now;
}
