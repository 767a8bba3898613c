// Wall-clock time.
#pragma once

#include "platform/types.h"

// Milliseconds of wall-clock time. Headless: the --clock-ms value plus the virtual
// tick counter's elapsed milliseconds, so a run is reproducible.
u64 osGetTime();

// The C library's time() is served by this layer, as the handheld's system library serves
// its C library: it reads osGetTime() in whole seconds, so a headless run dates its
// records from the virtual clock. Headless runs also read local time as UTC, the
// device having no time zone of its own.
