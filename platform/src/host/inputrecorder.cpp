// The session recorder: input rules and keyboard answers as they happen, a frame clock.
#include "host/inputrecorder.h"

#include <utility>

#include "core/ticks.h"
#include "headless/script.h"
#include "platform/hid.h"
#include "platform/svc.h"

namespace platform {

namespace {

// The coordinates count only while both samples touch, so a position that moves while the screen
// is untouched writes no new rule.
bool sameSample(InputSample const& a, InputSample const& b) {
    return a.held == b.held && a.touched == b.touched && (!a.touched || (a.x == b.x && a.y == b.y));
}

} // namespace

RecordingBackend::RecordingBackend(std::unique_ptr<Backend> innerIn,
                                   std::unique_ptr<OutputFile> outIn, u64 clockMsIn, bool& failedIn)
    : inner(std::move(innerIn)), out(std::move(outIn)), outFailed(failedIn), clockMs(clockMsIn) {
    line("# blokfal input, recorded from the start of a session; run it again with");
    line("# blokfal --headless --input FILE --clock-ms " + std::to_string(clockMs));
}

RecordingBackend::~RecordingBackend() {
    close();
}

// After the first failed write later lines are dropped, so the error is printed once and close()
// does not commit a script with a gap in it.
void RecordingBackend::line(std::string const& text) {
    if (out == nullptr || failed) {
        return;
    }
    // Written at once: a session that crashes keeps its input up to there, in the temporary.
    if (!out->write(text + "\n")) {
        std::fprintf(stderr, "blokfal: cannot write the recorded input: %s\n",
                     out->error().c_str());
        failed = true;
        outFailed = true;
    }
}

InputSample RecordingBackend::scan(long scan) {
    InputSample sample = inner->scan(scan);
    sample.held &= ~u32(KEY_TOUCH); // the script implies it from the touch
    // The first scan is written even when nothing is held. After that, A pressed at scan 40 and
    // kept down gives one rule at 40 and none at 41.
    if (!written || !sameSample(sample, last)) {
        line(ruleLine(scan, sample));
        written = true;
        last = sample;
    }
    lastScan = scan;
    return sample;
}

u64 RecordingBackend::ticks() const {
    // Multiplying before dividing keeps the rounding from adding up: 60 frames are exactly
    // SYSCLOCK_ARM11 ticks. Both counters are atomic because any thread may ask.
    return frames.load() * SYSCLOCK_ARM11 / 60 + nsToTicks(sleptNs.load());
}

void RecordingBackend::sleep(s64 ns) {
    inner->sleep(ns);
    // A negative time cast to u64 would throw the clock far ahead.
    if (ns > 0) {
        sleptNs += u64(ns);
    }
}

u64 RecordingBackend::wallMs() const {
    // With no sleeps, 90 frames put this 1500 ms after clockMs.
    return clockMs + ticks() * 1000 / SYSCLOCK_ARM11;
}

void RecordingBackend::frameEnd(Frame const& frame, long number) {
    inner->frameEnd(frame, number);
    ++frames;
}

KeyboardAnswer RecordingBackend::keyboard(SwkbdState const& state) {
    KeyboardAnswer answer = inner->keyboard(state);
    line(answer.button == SWKBD_BUTTON_NONE ? "kbd" : "kbd " + answer.text);
    return answer;
}

void RecordingBackend::close() {
    if (out != nullptr) {
        // Scans count from 1, so 0 means none was made and there is no last sample to repeat.
        if (lastScan > 0) {
            line(ruleLine(lastScan, last) + " # the session's last scan, after " +
                 std::to_string(frames.load()) + " frames");
        }
        if (!failed && !out->commit()) {
            std::fprintf(stderr, "blokfal: cannot write the recorded input: %s\n",
                         out->error().c_str());
            outFailed = true;
        }
        // Dropping the file lets the destructor call close() again without ending the script
        // twice.
        out.reset();
    }
    inner->close();
}

} // namespace platform
