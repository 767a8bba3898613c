// The window's frame clock: 1/60 s a frame, a still screen's frames a second apart,
// input ending such a wait, and a late frame starting the count over.
#include <gtest/gtest.h>

#include "window/pacer.h"

namespace {

using platform::Pacer;
using Clock = Pacer::Clock;
constexpr Clock::duration F = Pacer::FRAME;

// Runs frames on time (each one ends when it was due) and says when the last is due.
Clock::time_point runOnTime(Pacer& pacer, Clock::time_point& now, int frames, bool active) {
    Clock::time_point due{};
    for (int i = 0; i < frames; ++i) {
        due = pacer.next(now, active);
        now = due;
    }
    return due;
}

TEST(Pacer, FramesComeEverySixtiethUntilTheScreenStandsStill) {
    Pacer pacer;
    Clock::time_point const start = Clock::now();
    Clock::time_point now = start;
    EXPECT_EQ(pacer.next(now, true), now) << "the first frame waits for nothing";
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(pacer.next(now, true), start + i * F);
        now = start + i * F;
    }
    // Still frames keep the pace until the screen has stood still long enough.
    Clock::time_point due = runOnTime(pacer, now, Pacer::STILL_FRAMES - 1, false);
    EXPECT_FALSE(pacer.spaced());
    EXPECT_EQ(pacer.next(now, false) - due, Pacer::SPACED_FRAMES * F);
    EXPECT_TRUE(pacer.spaced());
    now += Pacer::SPACED_FRAMES * F;
    EXPECT_EQ(pacer.next(now, false) - now, Pacer::SPACED_FRAMES * F) << "stays spaced";
    now += Pacer::SPACED_FRAMES * F;
    // Something changed by itself (a notice came): the pace is back at once.
    EXPECT_EQ(pacer.next(now, true) - now, F);
    EXPECT_FALSE(pacer.spaced());
}

TEST(Pacer, InputEndsAStillScreensWaitAndThePaceStartsFromIt) {
    Pacer pacer;
    Clock::time_point now = Clock::now();
    runOnTime(pacer, now, Pacer::STILL_FRAMES + 2, false);
    ASSERT_TRUE(pacer.spaced());
    now += 7 * F; // a key, a few frames into the wait
    pacer.woken(now);
    EXPECT_FALSE(pacer.spaced());
    // The frame that reads the key ends a little later; the next is a frame after the key.
    EXPECT_EQ(pacer.next(now + F / 4, true), now + F);
}

TEST(Pacer, AFrameLateByMoreThanOneStartsTheCountOverFromNow) {
    struct Case {
        char const* what;
        int stillFrames; // before the late one
        Clock::duration late;
        bool startsOver;
    };
    Case const cases[] = {
        {"half a frame late, at the pace", 0, F / 2, false},
        {"two frames late, at the pace", 0, 2 * F + F / 2, true},
        {"late within a spaced wait's step", Pacer::STILL_FRAMES + 1, F / 2, false},
        {"two frames late after a spaced wait", Pacer::STILL_FRAMES + 1, 2 * F + F / 2, true},
    };
    for (Case const& c : cases) {
        Pacer pacer;
        Clock::time_point now = Clock::now();
        Clock::time_point const due = runOnTime(pacer, now, c.stillFrames + 1, false);
        bool const spaced = pacer.spaced();
        Clock::duration const step = spaced ? Pacer::SPACED_FRAMES * F : F;
        Clock::time_point const late = due + step + c.late;
        Clock::time_point const next = pacer.next(late, false);
        EXPECT_EQ(next == late, c.startsOver) << c.what;
        if (!c.startsOver) {
            EXPECT_EQ(next, due + step) << c.what;
        }
    }
}

} // namespace
