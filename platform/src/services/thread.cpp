// Threads: detached POSIX threads, joined through a condition variable so a join can
// time out and an abandoned thread simply runs on.
#include "platform/thread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>

#include <set>

#include "core/results.h"
#include "platform/svc.h"

namespace {

constexpr s32 MAIN_THREAD_PRIORITY = 0x30;

struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
};

} // namespace

struct ThreadRecord {
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

namespace {

thread_local ThreadRecord* currentRecord = nullptr;
thread_local s32 currentPriority = MAIN_THREAD_PRIORITY;

// Records stay reachable until threadFree: the game's threads clear their own handles
// and nobody frees them, and a join may still come for a handle read just before.
struct Registry {
    std::mutex m;
    std::set<ThreadRecord*> records;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

} // namespace

namespace {

struct Start {
    ThreadFunc entry;
    void* arg;
    std::shared_ptr<Shared> shared;
    ThreadRecord* record;
    int prio;
};

void* runThread(void* p) {
    std::unique_ptr<Start> start(static_cast<Start*>(p));
    currentRecord = start->record;
    currentPriority = start->prio;
    start->entry(start->arg);
    currentRecord = nullptr;
    {
        std::lock_guard lock(start->shared->m);
        start->shared->finished = true;
    }
    start->shared->cv.notify_all();
    return nullptr;
}

void forget(ThreadRecord* record) {
    std::lock_guard lock(registry().m);
    registry().records.erase(record);
}

} // namespace

Thread threadCreate(ThreadFunc entry, void* arg, size_t, int prio, int, bool) {
    if (entry == nullptr) {
        return nullptr;
    }
    auto* record = new ThreadRecord;
    {
        std::lock_guard lock(registry().m);
        registry().records.insert(record);
    }
    // Always detached underneath: ending is signalled through `shared`, which outlives
    // the record when the record is freed first.
    auto* start = new Start{entry, arg, record->shared, record, prio};
    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0;
    if (started) {
        started = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                  pthread_create(&thread, &attr, runThread, start) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!started) {
        // The system refused a thread: the caller gets null, as on the device.
        delete start;
        forget(record);
        delete record;
        return nullptr;
    }
    return record;
}

Result threadJoin(Thread thread, u64 timeoutNs) {
    if (thread == nullptr) {
        return 0;
    }
    Shared& s = *thread->shared;
    std::unique_lock lock(s.m);
    // Cap so the deadline cannot overflow the clock.
    const u64 capped = timeoutNs > (u64(1) << 62) ? (u64(1) << 62) : timeoutNs;
    if (!s.cv.wait_for(lock, std::chrono::nanoseconds(capped), [&] { return s.finished; })) {
        return platform::RESULT_TIMEOUT;
    }
    return 0;
}

void threadFree(Thread thread) {
    if (thread == nullptr) {
        return;
    }
    forget(thread);
    delete thread;
}

Thread threadGetCurrent() {
    return currentRecord;
}

Result svcGetThreadPriority(s32* priority, Handle thread) {
    if (priority == nullptr || thread != CUR_THREAD_HANDLE) {
        return platform::RESULT_INVALID;
    }
    *priority = currentPriority;
    return 0;
}
