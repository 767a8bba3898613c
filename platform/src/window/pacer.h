// The window's frame clock: a frame every 1/60 s, as the handheld's screen refresh; and,
// once the picture has stood still for a while with nothing held, a frame every
// second, since such frames change nothing a player could see late. Any input ends that
// wait at once (the window backend watches the display's connection).
#pragma once

#include <chrono>

namespace platform {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration FRAME = std::chrono::nanoseconds(1'000'000'000 / 60);
    // Longer than anything a game leaves unchanged: its piece falls a row each second.
    static constexpr int STILL_FRAMES = 120;
    // Frames a still screen's wait stands for.
    static constexpr int SPACED_FRAMES = 60;

    // The frame ending at `now` changed something (a picture shown, an event, a key or
    // touch held) or not: when the next one is due.
    Clock::time_point next(Clock::time_point now, bool active);
    // Whether the wait until the due time may be cut short by input.
    bool spaced() const { return stillFor >= STILL_FRAMES; }
    // Input ended a spaced wait at `now`: the next frame runs now, and the frames after
    // it at 1/60 s again.
    void woken(Clock::time_point now);

private:
    Clock::time_point due{};
    int stillFor = 0;
};

} // namespace platform
