// Fixed-width integer names and result codes used by the device interfaces.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// 0 or positive is success, negative is failure, as on the device.
using Result = s32;
// Kernel object handle (mutexes, threads, the current thread).
using Handle = u32;

#define R_SUCCEEDED(res) ((res) >= 0)
#define R_FAILED(res) ((res) < 0)

// Pseudo-handle naming the calling thread (for svcGetThreadPriority).
constexpr Handle CUR_THREAD_HANDLE = 0xFFFF8000;
