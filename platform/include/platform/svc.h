// Kernel services: ticks, sleeping, mutexes and thread priorities.
#pragma once

#include "platform/types.h"

// System tick rate: ticks per second and per millisecond.
constexpr u64 SYSCLOCK_ARM11 = 268111856;
constexpr double TICKS_PER_MSEC = 268111.856;

// 64-bit monotonic tick count. Windowed: real time. Headless: a virtual counter that
// moves only at C3D_FrameEnd (1/60 s each) and in svcSleepThread.
u64 svcGetSystemTick();
// Sleeps the calling thread; headless it only advances the virtual clock.
void svcSleepThread(s64 nanoseconds);

// Creates a mutex; initially free unless initiallyLocked. Always succeeds here.
Result svcCreateMutex(Handle* mutex, bool initiallyLocked);
// Waits for the object (a mutex: locks it). A negative timeout waits forever.
Result svcWaitSynchronization(Handle handle, s64 timeoutNs);
Result svcReleaseMutex(Handle handle);
// Closes a mutex handle; a closed or zero handle is ignored.
Result svcCloseHandle(Handle handle);

// Priority of a thread (CUR_THREAD_HANDLE for the caller). Lower numbers run first.
Result svcGetThreadPriority(s32* priority, Handle thread);
