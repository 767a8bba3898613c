// Kernel-style handles and the owner-aware recursive mutex behind them.
#include "core/handles.h"

#include <chrono>

namespace platform {

void KernelMutex::lock() {
    std::unique_lock lock(m);
    auto const me = std::this_thread::get_id();
    cv.wait(lock, [&] { return depth == 0 || owner == me; });
    owner = me;
    ++depth;
}

bool KernelMutex::tryLockFor(s64 timeoutNs) {
    std::unique_lock lock(m);
    auto const me = std::this_thread::get_id();
    // Cap so the deadline cannot overflow the clock (a wrapped one would time out at once).
    const s64 capped = timeoutNs > (s64(1) << 62) ? (s64(1) << 62) : timeoutNs;
    if (!cv.wait_for(lock, std::chrono::nanoseconds(capped),
                     [&] { return depth == 0 || owner == me; })) {
        return false;
    }
    owner = me;
    ++depth;
    return true;
}

bool KernelMutex::unlock() {
    std::unique_lock lock(m);
    if (depth == 0 || owner != std::this_thread::get_id()) {
        return false;
    }
    if (--depth == 0) {
        owner = {};
        lock.unlock();
        cv.notify_one();
    }
    return true;
}

Handles& Handles::get() {
    // Never destroyed: the log's mutex is used during static destruction.
    static Handles* handles = new Handles;
    return *handles;
}

Handle Handles::add(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(m);
    Handle h = next++;
    objects.emplace(h, std::move(object));
    return h;
}

std::shared_ptr<KernelObject> Handles::find(Handle handle) {
    std::lock_guard lock(m);
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second;
}

bool Handles::close(Handle handle) {
    std::lock_guard lock(m);
    return objects.erase(handle) != 0;
}

} // namespace platform
