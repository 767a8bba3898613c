// The game's entry: called by the host once the device layer is set up.
#pragma once

// Runs the frame loop until the game exits or the system closes it; the exit status.
int blokfalMain();

// The time a frame covers, read once a frame, after the input scan.
class FrameTimer {
public:
    virtual ~FrameTimer() = default;
    // Seconds since the previous frame.
    virtual double lap() = 0;
};

// Every lap the same length: frames at a fixed step, for tests and benchmarks.
class FixedTimer : public FrameTimer {
public:
    explicit FixedTimer(double step) : seconds(step) {}
    double lap() override { return seconds; }

private:
    double seconds;
};

// One pass of the frame loop, the same for the entry and the tests: shows the records
// notice of a load that failed after the start, scans the input, updates the active screen
// by the timer's lap, begins a synchronous frame, lets the screen draw the top and the
// bottom target, ends the frame.
void blokfalFrame(FrameTimer& timer);
