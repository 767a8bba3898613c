// Kernel-style handles: small integers naming mutexes and open directories.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/types.h"

namespace platform {

// A recursive mutex that knows its owner, so a release by another thread is refused.
class KernelMutex {
public:
    void lock();
    bool tryLockFor(s64 timeoutNs);
    bool unlock(); // false when the caller does not hold it

private:
    std::mutex m;
    std::condition_variable cv;
    std::thread::id owner;
    u32 depth = 0;
};

struct KernelObject {
    enum class Kind { Mutex, Directory } kind;
    std::unique_ptr<KernelMutex> mutex; // Kind::Mutex
};

// Thread-safe. Handles are never reused within a run.
class Handles {
public:
    static Handles& get();
    Handle add(std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> find(Handle handle);
    bool close(Handle handle);

private:
    std::mutex m;
    std::map<Handle, std::shared_ptr<KernelObject>> objects;
    Handle next = 0x100;
};

} // namespace platform
