// Threads and kernel mutexes: time-outs, abandonment, priorities, mutual exclusion.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "platform/svc.h"
#include "platform/thread.h"
#include "support/support.h"

namespace {

using Clock = std::chrono::steady_clock;
// Time-outs for threadJoin and svcWaitSynchronization are in nanoseconds, so 50 * MS is 50,000,000
// ns, or 0.05 s.
constexpr u64 MS = 1'000'000;

// Shared by a test and its thread while both run, hence the atomics. The test writes open; the
// thread writes priority and done. The -1 matches no expected priority, so a thread that never ran
// shows up.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> done{false};
    std::atomic<s32> priority{-1};
};

// Stores the priority before it waits and sets done only after the gate opens, so done is the
// thread's last access to the gate.
void waitAtGate(void* arg) {
    auto* g = static_cast<Gate*>(arg);
    s32 prio = -1;
    svcGetThreadPriority(&prio, CUR_THREAD_HANDLE);
    g->priority = prio;
    while (!g->open) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g->done = true;
}

TEST(PlatformThread, JoinTimesOutOnARunningThreadAndSucceedsOnceItEnds) {
    Gate gate;
    Thread t = threadCreate(waitAtGate, &gate, 1024, 0x31, -2, false);
    ASSERT_NE(t, nullptr);

    auto start = Clock::now();
    EXPECT_LT(threadJoin(t, 50 * MS), 0);
    // A join that failed at once would pass the check above, so the time is measured too. The
    // bound is 45 ms, not 50, to leave slack between clocks.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_FALSE(gate.done);

    // This must come before the long join: the thread polls until the gate opens, so the join
    // would otherwise run into its 5 s limit.
    gate.open = true;
    EXPECT_EQ(threadJoin(t, 5000 * MS), 0);
    EXPECT_TRUE(gate.done);
    // A finished thread joins at once, however short the time-out.
    EXPECT_EQ(threadJoin(t, 0), 0);
    threadFree(t);
}

// Exits with 0 when the system refuses a thread in a program without room for its stack.
[[noreturn]] void tryAThreadWithoutRoom() {
    // Room for a few small allocations, not for a thread's stack.
    pthread_attr_t attr;
    size_t stack = 0;
    pthread_attr_init(&attr);
    pthread_attr_getstacksize(&attr, &stack);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first number in statm is the program's whole size in pages. The limit is that size plus
    // half a default stack: with 8 MiB stacks, 4 MiB stay free, too little to map another one.
    rlim_t size = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + stack / 2;
    struct rlimit limit = {size, size};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        // Code 2 tells a limit that could not be set from code 1, a thread that was made. Both
        // fail the test.
        _exit(2);
    }
    Gate gate;
    // Opened beforehand, so a thread that is made after all does not wait.
    gate.open = true;
    Thread t = threadCreate(waitAtGate, &gate, 1024, 0x31, -2, false);
    _exit(t == nullptr ? 0 : 1);
}

TEST(PlatformThread, ARefusedThreadGivesNull) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve the address space this test limits";
#endif
#if BLOKFAL_EMULATED
    GTEST_SKIP() << "qemu's user mode keeps address-space limits to itself";
#endif
    // In a program of its own: one that ran threads before keeps their stacks for new ones.
    std::string const style = GTEST_FLAG_GET(death_test_style);
    // This style runs the test program afresh for the child instead of only forking it. The flag
    // is global, so the earlier style is put back below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(tryAThreadWithoutRoom(), ::testing::ExitedWithCode(0), "")
        << "a thread was made, or the refused one ended the program";
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(PlatformThread, NullThreadJoinsAtOnce) {
    EXPECT_EQ(threadJoin(nullptr, 0), 0);
}

TEST(PlatformThread, AbandonedThreadKeepsRunningAfterItsRecordIsFreed) {
    auto* gate = new Gate; // outlives the test if the thread were to hang
    Thread t = threadCreate(waitAtGate, gate, 1024, 0x31, -2, false);
    ASSERT_NE(t, nullptr);
    // The short time-out shows that the thread is still running when its record is freed.
    EXPECT_LT(threadJoin(t, 1 * MS), 0);
    threadFree(t);
    gate->open = true;
    // With the record gone there is nothing left to join, so the end is seen by polling done, up
    // to 5000 times with 1 ms sleeps.
    for (int i = 0; i < 5000 && !gate->done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gate->done);
    delete gate;
}

TEST(PlatformThread, PriorityIsTheMainThreadsOrTheRecordedOne) {
    s32 prio = 0;
    EXPECT_EQ(svcGetThreadPriority(&prio, CUR_THREAD_HANDLE), 0);
    EXPECT_EQ(prio, 0x30);

    Gate gate;
    gate.open = true;
    // The main thread's 0x30 plus 1 gives 0x31, which the new thread must read back through the
    // same CUR_THREAD_HANDLE.
    Thread t = threadCreate(waitAtGate, &gate, 1024, prio + 1, -2, false);
    ASSERT_EQ(threadJoin(t, 5000 * MS), 0);
    EXPECT_EQ(gate.priority, 0x31);
    threadFree(t);
}

struct Counter {
    Handle mutex = 0;
    long value = 0; // guarded by mutex only
};

// The read and the write are separate steps, so two threads inside at once would lose a count:
// both read 5 and both write 6. The -1 waits without a time-out.
void addMany(void* arg) {
    auto* c = static_cast<Counter*>(arg);
    for (int i = 0; i < 20000; ++i) {
        svcWaitSynchronization(c->mutex, -1);
        long v = c->value;
        c->value = v + 1;
        svcReleaseMutex(c->mutex);
    }
}

TEST(PlatformMutex, ExcludesConcurrentHolders) {
    Counter c;
    ASSERT_EQ(svcCreateMutex(&c.mutex, false), 0);
    Thread a = threadCreate(addMany, &c, 1024, 0x31, -2, false);
    Thread b = threadCreate(addMany, &c, 1024, 0x31, -2, false);
    // The test's own thread competes as well: 3 times 20000 gives the 60000 expected below.
    addMany(&c);
    ASSERT_EQ(threadJoin(a, 10000 * MS), 0);
    ASSERT_EQ(threadJoin(b, 10000 * MS), 0);
    EXPECT_EQ(c.value, 60000);
    threadFree(a);
    threadFree(b);
    EXPECT_EQ(svcCloseHandle(c.mutex), 0);
}

void tryOnce(void* arg) {
    auto* result = static_cast<std::pair<Handle, Result>*>(arg);
    result->second = svcWaitSynchronization(result->first, 20 * MS);
}

TEST(PlatformMutex, HeldMutexTimesOutForOthersAndOnlyTheOwnerReleases) {
    Handle m = 0;
    // Passing true creates the mutex already held by the calling thread, so the other thread's 20
    // ms wait has to run out.
    ASSERT_EQ(svcCreateMutex(&m, true), 0);
    std::pair<Handle, Result> other{m, 0};
    Thread t = threadCreate(tryOnce, &other, 1024, 0x31, -2, false);
    ASSERT_EQ(threadJoin(t, 5000 * MS), 0);
    threadFree(t);
    EXPECT_LT(other.second, 0);

    EXPECT_EQ(svcReleaseMutex(m), 0);
    EXPECT_LT(svcReleaseMutex(m), 0); // not held any more
    svcCloseHandle(m);
    EXPECT_LT(svcWaitSynchronization(m, 0), 0); // closed
}

// Both results start at 1, which is neither success (0) nor an error (negative), so a result that
// was never written fails either kind of check.
struct Waiter {
    Handle mutex = 0;
    s64 timeoutNs = 0;
    Result wait = 1;
    Result release = 1;
};

// Releases even when the wait failed, which lets a test see what a release by a thread that is not
// the holder returns.
void waitThenRelease(void* arg) {
    auto* w = static_cast<Waiter*>(arg);
    w->wait = svcWaitSynchronization(w->mutex, w->timeoutNs);
    w->release = svcReleaseMutex(w->mutex);
}

TEST(PlatformMutex, TheLongestTimeOutWaitsForTheHolder) {
    Waiter w;
    ASSERT_EQ(svcCreateMutex(&w.mutex, true), 0);
    // About 292 years in nanoseconds. Added to the current time in a signed 64-bit count it would
    // overflow, and a deadline in the past would end the wait at once.
    w.timeoutNs = INT64_MAX;
    Thread t = threadCreate(waitThenRelease, &w, 1024, 0x31, -2, false);
    ASSERT_NE(t, nullptr);
    EXPECT_LT(threadJoin(t, 100 * MS), 0); // still waiting for us
    EXPECT_EQ(svcReleaseMutex(w.mutex), 0);
    ASSERT_EQ(threadJoin(t, 5000 * MS), 0);
    threadFree(t);
    EXPECT_EQ(w.wait, 0);
    EXPECT_EQ(w.release, 0);
    svcCloseHandle(w.mutex);
}

TEST(PlatformMutex, TheHolderLocksAgainAndOthersCannotReleaseIt) {
    Waiter w;
    ASSERT_EQ(svcCreateMutex(&w.mutex, false), 0);
    EXPECT_EQ(svcWaitSynchronization(w.mutex, -1), 0);
    EXPECT_EQ(svcWaitSynchronization(w.mutex, 0), 0); // recursive for its holder
    // timeoutNs is still 0, so this thread tries once without waiting, and its release is then one
    // by a thread that holds nothing.
    Thread t = threadCreate(waitThenRelease, &w, 1024, 0x31, -2, false);
    ASSERT_EQ(threadJoin(t, 5000 * MS), 0);
    threadFree(t);
    EXPECT_LT(w.wait, 0);
    EXPECT_LT(w.release, 0);

    // Two waits succeeded, so two releases are due; the third finds no hold left and fails.
    EXPECT_EQ(svcReleaseMutex(w.mutex), 0);
    EXPECT_EQ(svcReleaseMutex(w.mutex), 0);
    EXPECT_LT(svcReleaseMutex(w.mutex), 0);
    t = threadCreate(waitThenRelease, &w, 1024, 0x31, -2, false);
    ASSERT_EQ(threadJoin(t, 5000 * MS), 0);
    threadFree(t);
    EXPECT_EQ(w.wait, 0); // free once both holds are given back
    EXPECT_EQ(w.release, 0);
    svcCloseHandle(w.mutex);
}

} // namespace
