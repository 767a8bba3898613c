// Nanoseconds to system ticks, exact in 64-bit arithmetic.
#pragma once

#include "platform/svc.h"
#include "platform/types.h"

namespace platform {

// floor(ns * SYSCLOCK_ARM11 / 10^9), whole seconds first so that no product leaves 64 bits
// (32-bit targets have no 128-bit integers): the remainder's product stays below 2^58.
constexpr u64 nsToTicks(u64 ns) {
    constexpr u64 NS = 1000000000u;
    return ns / NS * SYSCLOCK_ARM11 + ns % NS * SYSCLOCK_ARM11 / NS;
}

} // namespace platform
