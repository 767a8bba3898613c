// The session recorder (--record-input): a backend around the real one that writes every
// scan's input and keyboard answer as an input script, and runs the game's clock on frames.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "core/output.h"
#include "host/backend.h"

namespace platform {

class RecordingBackend : public Backend {
public:
    // Writes to `out` (committed at close()); `clockMs` is the wall clock at start. `failed` is
    // set when the script could not be written whole (said on stderr).
    RecordingBackend(std::unique_ptr<Backend> inner, std::unique_ptr<OutputFile> out, u64 clockMs,
                     bool& failed);
    ~RecordingBackend() override;

    // The real input, written as a rule whenever it changes.
    InputSample scan(long scan) override;
    // As headless: 1/60 s per frame ended plus the time slept, so that a headless run of
    // the script reads the same clock in every frame.
    u64 ticks() const override;
    void sleep(s64 ns) override;
    u64 wallMs() const override;
    bool running() override { return inner->running(); }
    void frameEnd(Frame const& frame, long number) override;
    KeyboardAnswer keyboard(SwkbdState const& state) override;
    void forgetSheet(u64 sheetId) override { inner->forgetSheet(sheetId); }
    // Ends the script with a rule at the last scan, so that a headless run lasts as long.
    void close() override;

private:
    void line(std::string const& text);

    std::unique_ptr<Backend> inner;
    std::unique_ptr<OutputFile> out;
    bool& outFailed;
    u64 clockMs;
    std::atomic<u64> frames{0};
    std::atomic<u64> sleptNs{0};
    long lastScan = 0;
    bool written = false;
    InputSample last;
    bool failed = false;
};

} // namespace platform
