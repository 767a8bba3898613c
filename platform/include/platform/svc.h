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
// Waits for the object (a mutex: locks it; the holder may lock it again). A negative
// timeout waits forever; a negative result on time-out or for a bad handle.
Result svcWaitSynchronization(Handle handle, s64 timeoutNs);
// Unlocks once; fails when the caller does not hold the mutex.
Result svcReleaseMutex(Handle handle);
// Closes a mutex handle; a closed or zero handle is ignored.
Result svcCloseHandle(Handle handle);

// Priority of the calling thread (only CUR_THREAD_HANDLE is accepted): 0x30 on the main
// thread, the priority given to threadCreate on a created one. Lower numbers run first.
Result svcGetThreadPriority(s32* priority, Handle thread);
