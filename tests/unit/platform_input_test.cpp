// Input scans: down, held and up across scans, touch and KEY_TOUCH.
#include <csignal>
#include <string>
#include <vector>

#include "platform/apt.h"
#include "platform/hid.h"
#include "platform/host.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace {

using testsupport::DeviceTest;

// Feeds chosen key samples to the input layer and checks what a game would read after each scan.
// setNextScan latches a sample, hidScanInput makes it current, and the held, down and up queries
// compare it with the sample before. The closing tests start a headless run from a script instead,
// and check how a close request, or scanning without end, becomes a START press. The order of
// latch, scan and query matters throughout, since a latched sample stays invisible until the next
// scan.
class PlatformInput : public DeviceTest {};

struct ScanStep {
    char const* name;
    u32 set; // what the scan latches
    // Held equals the current sample, down is what is in it but not in the previous one, and up is
    // the reverse. Going from B to START gives held START, down START, up B.
    u32 held, down, up;
};

TEST_F(PlatformInput, DownHeldUpFollowTheLastTwoScans) {
    // The rows form one sequence: each takes the row above as its previous sample, so reordering
    // or inserting a row changes the values expected after it.
    const std::vector<ScanStep> steps = {
        {"nothing yet", 0, 0, 0, 0},
        {"A pressed", KEY_A, KEY_A, KEY_A, 0},
        {"A still held", KEY_A, KEY_A, 0, 0},
        {"B joins", KEY_A | KEY_B, KEY_A | KEY_B, KEY_B, 0},
        {"A released, B held", KEY_B, KEY_B, 0, KEY_A},
        {"swap B for START", KEY_START, KEY_START, KEY_START, KEY_B},
        {"all released", 0, 0, 0, KEY_START},
        {"nothing again", 0, 0, 0, 0},
    };
    for (ScanStep const& step : steps) {
        host::setNextScan(step.set);
        hidScanInput();
        EXPECT_EQ(hidKeysHeld(), step.held) << step.name;
        EXPECT_EQ(hidKeysDown(), step.down) << step.name;
        EXPECT_EQ(hidKeysUp(), step.up) << step.name;
    }
}

TEST_F(PlatformInput, LatchedSampleStaysUntilChanged) {
    host::setNextScan(KEY_DLEFT);
    hidScanInput();
    // A scan does not use up the latched sample. Both samples now hold KEY_DLEFT, so it stays held
    // but is no longer newly down.
    hidScanInput();
    EXPECT_EQ(hidKeysHeld(), u32(KEY_DLEFT));
    EXPECT_EQ(hidKeysDown(), 0u);
}

TEST_F(PlatformInput, QueriesDoNotChangeBetweenScans) {
    host::setNextScan(KEY_X);
    hidScanInput();
    host::setNextScan(0); // not latched until the next scan
    EXPECT_EQ(hidKeysDown(), u32(KEY_X));
    EXPECT_EQ(hidKeysHeld(), u32(KEY_X));
}

TEST_F(PlatformInput, TouchHoldsKeyTouchAndReportsThePosition) {
    // Starts away from zero so that the zeros below prove hidTouchRead wrote the position.
    touchPosition pos{1, 1};
    hidScanInput();
    hidTouchRead(&pos);
    EXPECT_EQ(pos.px, 0);
    EXPECT_EQ(pos.py, 0);

    // The mask names only KEY_A; the touch flag is what adds KEY_TOUCH to the held and down keys.
    host::setNextScan(KEY_A, true, 160, 35);
    hidScanInput();
    hidTouchRead(&pos);
    EXPECT_EQ(pos.px, 160);
    EXPECT_EQ(pos.py, 35);
    EXPECT_EQ(hidKeysHeld(), u32(KEY_A | KEY_TOUCH));
    EXPECT_EQ(hidKeysDown(), u32(KEY_A | KEY_TOUCH));

    host::setNextScan(0, true, 200, 100); // dragged
    hidScanInput();
    hidTouchRead(&pos);
    EXPECT_EQ(pos.px, 200);
    EXPECT_EQ(pos.py, 100);
    // The touch is in both samples, so moving it is not a new press; only A, absent from this
    // sample, changes.
    EXPECT_EQ(hidKeysDown(), 0u);
    EXPECT_EQ(hidKeysUp(), u32(KEY_A));

    host::setNextScan(0);
    hidScanInput();
    hidTouchRead(&pos);
    EXPECT_EQ(pos.px, 0);
    EXPECT_EQ(pos.py, 0);
    EXPECT_EQ(hidKeysUp(), u32(KEY_TOUCH));
    EXPECT_EQ(hidKeysHeld(), 0u);
}

TEST_F(PlatformInput, TouchAtTheOriginIsStillATouch) {
    // An untouched screen also reads as 0,0, so KEY_TOUCH, not the position, tells whether there
    // is a touch.
    host::setNextScan(0, true, 0, 0);
    hidScanInput();
    EXPECT_EQ(hidKeysHeld(), u32(KEY_TOUCH));
}

// A scripted headless run (as the binary sets it up) whose script holds `held` from scan 1.
void startScripted(testsupport::TempDir const& dir, std::string const& held) {
    testsupport::writeFile(dir / "in.txt", "1 " + held + "\n");
    host::Options options;
    options.headless = true;
    options.sdmc = dir / "sd";
    options.romfs = testsupport::buildRomfs();
    options.inputFile = dir / "in.txt";
    options.frames = 10;
    ASSERT_TRUE(host::init(options));
}

struct ClosingCase {
    char const* name;
    char const* held;       // held by the script before the system asks to close
    std::vector<u32> downs; // hidKeysDown of the scans after that
};

TEST(PlatformClosing, ClosingPressesStartOnceAfterLettingGoOfAHeldOne) {
    // A press is seen only when START was absent from the scan before. With A held it can come at
    // once; with START held, one scan has to release it first, so the press moves to the second
    // scan.
    const std::vector<ClosingCase> cases = {
        {"A held", "A", {KEY_START, 0, 0}},
        {"START held", "START", {0, KEY_START, 0}},
    };
    for (ClosingCase const& c : cases) {
        testsupport::TempDir dir;
        startScripted(dir, c.held);
        // The script's keys take effect with this scan; without it nothing would be held when the
        // signal arrives.
        hidScanInput();
        ASSERT_NE(hidKeysHeld(), 0u) << c.name;
        // raise returns only after the handler has run, so the next aptMainLoop already sees the
        // request. Without a handler, SIGTERM would end the test process.
        std::raise(SIGTERM);
        EXPECT_FALSE(aptMainLoop()) << c.name;
        for (size_t i = 0; i < c.downs.size(); ++i) {
            hidScanInput();
            EXPECT_EQ(hidKeysDown(), c.downs[i]) << c.name << ", scan " << i + 1;
        }
        EXPECT_EQ(hidKeysHeld(), 0u) << c.name;
    }
}

TEST(PlatformClosing, AFrameThatScansWithoutEndGetsAStartPress) {
    // A key capture waiting while the script holds START all along.
    testsupport::TempDir dir;
    startScripted(dir, "START");
    long pressedAt = 0;
    // The upper bound ends the test if no press comes; pressedAt then stays 0 and fails the check
    // below.
    for (long scan = 1; scan <= 100010 && pressedAt == 0; ++scan) {
        hidScanInput();
        // Scan 1 is skipped because the script's own START goes down there. Held from then on, it
        // can only go down again after a release.
        if (scan > 1 && (hidKeysDown() & KEY_START) != 0) {
            pressedAt = scan;
        }
    }
    EXPECT_GT(pressedAt, 100000);
    EXPECT_TRUE(aptMainLoop()); // the run itself goes on
}

} // namespace
