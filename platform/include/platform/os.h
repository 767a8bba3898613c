// Wall-clock time.
#pragma once

#include "platform/types.h"

// Milliseconds of wall-clock time. Headless: the --clock-ms value plus the virtual
// tick counter's elapsed milliseconds, so a run is reproducible.
u64 osGetTime();
