// Threads: real threads behind the device's create/join/free calls.
#pragma once

#include "platform/types.h"

typedef struct ThreadRecord* Thread;
typedef void (*ThreadFunc)(void* arg);

// Starts entry(arg) on a new thread. stackSize and coreId are accepted for the device's
// sake (the host thread gets a sane stack); prio is recorded. Null on failure.
Thread threadCreate(ThreadFunc entry, void* arg, size_t stackSize, int prio, int coreId,
                    bool detached);
// Waits at most timeoutNs for the thread to end; returns 0 when it has ended, a
// negative result on time-out. Returns 0 at once for a null or finished thread.
// A thread that is still running after the time-out keeps running.
Result threadJoin(Thread thread, u64 timeoutNs);
// Releases the record of a thread that has ended (or detaches a running one).
void threadFree(Thread thread);
// The calling thread's record, or null for the main thread.
Thread threadGetCurrent();
