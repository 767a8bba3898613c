// The headless clock: ticks move only at frame ends and sleeps; the C library's calendar
// time follows it.
#include <cstdlib>
#include <ctime>

#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/os.h"
#include "platform/svc.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

class PlatformClock : public ::testing::Test {
protected:
    void SetUp() override { host::initForTest(sd.path(), testsupport::buildRomfs(), 1000); }
    static void frame() {
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameEnd(0);
    }
    testsupport::TempDir sd;
};

TEST_F(PlatformClock, StartsAtZeroAndScansDoNotMoveIt) {
    EXPECT_EQ(svcGetSystemTick(), 0u);
    hidScanInput();
    hidScanInput();
    EXPECT_EQ(svcGetSystemTick(), 0u);
    EXPECT_EQ(osGetTime(), 1000u);
}

TEST_F(PlatformClock, FirstFrameTimeIsZeroThenASixtiethWithinATick) {
    // The game's loop: remember the tick, then each frame scan and take the difference.
    u64 last = svcGetSystemTick();
    for (int i = 0; i < 200; ++i) {
        hidScanInput();
        u64 now = svcGetSystemTick();
        double dt = double(now - last) / TICKS_PER_MSEC / 1000.0;
        last = now;
        if (i == 0) {
            EXPECT_EQ(dt, 0.0);
        } else {
            EXPECT_NEAR(dt, 1.0 / 60.0, 1.0 / double(SYSCLOCK_ARM11)) << "frame " << i + 1;
        }
        frame();
    }
}

TEST_F(PlatformClock, TicksFollowFramesAndSleepsExactly) {
    frame();
    EXPECT_EQ(svcGetSystemTick(), 4468530u); // floor(268111856 / 60)
    frame();
    EXPECT_EQ(svcGetSystemTick(), 8937061u); // floor(2 * 268111856 / 60)
    svcSleepThread(500000);
    EXPECT_EQ(svcGetSystemTick(), 8937061u + 134055u);
    svcSleepThread(500000);
    // Sleeps add up before flooring: floor(1e6 ns) = 268111 ticks, not 2 x 134055.
    EXPECT_EQ(svcGetSystemTick(), 8937061u + 268111u);
    svcSleepThread(-5);
    EXPECT_EQ(svcGetSystemTick(), 8937061u + 268111u);
}

TEST_F(PlatformClock, WallClockAddsElapsedMilliseconds) {
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    EXPECT_EQ(svcGetSystemTick(), SYSCLOCK_ARM11);
    EXPECT_EQ(osGetTime(), 2000u);
    frame(); // 16.67 ms more, floored
    EXPECT_EQ(osGetTime(), 2016u);
    svcSleepThread(3'500'000'000);
    EXPECT_EQ(osGetTime(), 5516u);
}

TEST_F(PlatformClock, LongSleepsStayExact) {
    // 100.5 s: past the 68.7 s at which ns * ticks-per-second leaves 64 bits.
    svcSleepThread(100'500'000'000);
    EXPECT_EQ(svcGetSystemTick(), 100 * SYSCLOCK_ARM11 + SYSCLOCK_ARM11 / 2);
    EXPECT_EQ(osGetTime(), 1000u + 100'500u);
}

// The calendar time the game reads comes from the virtual clock, in whole seconds, and
// local time is UTC whatever the machine's zone.
TEST(PlatformCalendar, TimeFollowsTheVirtualClock) {
    testsupport::TempDir sd;
    setenv("TZ", "XYZ-5", 1); // five hours east of UTC, had it stayed
    tzset();
    // 2040-02-29 23:59:59.500 UTC: past 2038, where a 32-bit time_t ends.
    host::initForTest(sd.path(), testsupport::buildRomfs(), 2'214'172'799'500ull);
    std::time_t out = 0;
    EXPECT_EQ(std::time(&out), std::time_t(2'214'172'799));
    EXPECT_EQ(out, std::time_t(2'214'172'799));
    for (int i = 0; i < 30; ++i) { // half a second: into the next day
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        C3D_FrameEnd(0);
    }
    std::time_t const now = std::time(nullptr);
    EXPECT_EQ(now, std::time_t(2'214'172'800));
    struct tm local {};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    char text[32];
    ASSERT_GT(std::strftime(text, sizeof text, "%F %T", &local), 0u);
    EXPECT_STREQ(text, "2040-03-01 00:00:00");
}

} // namespace
