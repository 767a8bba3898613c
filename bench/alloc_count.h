// Heap use of the benchmark process: every malloc-family call is counted (operator new
// goes through malloc), with the bytes live and their peak.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloccount {

// Calls to malloc, calloc, realloc and the aligned forms since the process started, on
// any thread.
uint64_t calls();
// Bytes held now (as the allocator rounds them), and the most held since resetPeak().
int64_t liveBytes();
int64_t peakBytes();
void resetPeak();

} // namespace alloccount
