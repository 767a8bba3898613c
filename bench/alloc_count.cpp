// The counting allocator: the malloc family of this executable stands in front of the C
// library's own (which it calls through its __libc_ names), so every heap allocation in
// the process is seen, whether it comes from operator new, SDL, sds or msgpack-c.
#include "alloc_count.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<uint64_t> callCount{0};
std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};

void* counted(void* p) {
    callCount.fetch_add(1, std::memory_order_relaxed);
    if (p != nullptr) {
        const int64_t now =
            live.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
            int64_t(malloc_usable_size(p));
        int64_t high = peak.load(std::memory_order_relaxed);
        while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void released(void* p) {
    if (p != nullptr) {
        live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    }
}

} // namespace

namespace alloccount {

uint64_t calls() {
    return callCount.load();
}
int64_t liveBytes() {
    return live.load();
}
int64_t peakBytes() {
    return peak.load();
}
void resetPeak() {
    peak.store(live.load());
}

} // namespace alloccount

extern "C" {

void* malloc(size_t size) noexcept {
    return counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) noexcept {
    return counted(__libc_calloc(count, size));
}

void* realloc(void* p, size_t size) noexcept {
    released(p);
    void* q = __libc_realloc(p, size);
    if (q == nullptr && size != 0 && p != nullptr) {
        // Failed: the old block is still held.
        live.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
        callCount.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    return counted(q);
}

void free(void* p) noexcept {
    released(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) noexcept {
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    void* p = counted(__libc_memalign(alignment, size));
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

} // extern "C"
