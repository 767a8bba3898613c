// The headless clock: ticks move only at frame ends and sleeps.
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/host.h"
#include "platform/os.h"
#include "platform/svc.h"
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

} // namespace
