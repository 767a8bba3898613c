// The headless backend: virtual clock, scripted input, draw logs and screenshots.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "headless/script.h"
#include "host/backend.h"

namespace platform {

class Canvas;

struct HeadlessConfig {
    bool test = false;          // in-process tests: never ends, input from setNext()
    bool drawEachFrame = false; // every frame drawn onto the canvas at its end, as shown
    u64 clockMs = 0;            // wall clock at start
    long frames = -1;           // end after this frame; -1: by the script
    bool scripted = false;      // a script was given
    InputScript script;
    std::vector<std::pair<long, std::string>> screenshots;
    std::vector<std::pair<long, std::string>> drawLogs;
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(HeadlessConfig config);
    ~HeadlessBackend() override;

    InputSample scan(long scan) override;
    u64 ticks() const override;
    void sleep(s64 ns) override;
    u64 wallMs() const override;
    bool running() override;
    void frameEnd(Frame const& frame, long number) override;
    KeyboardAnswer keyboard(SwkbdState const& state) override;
    void close() override;

    // After the run: 2 when an output could not be written or a screenshot's frame never
    // came (each said on stderr), else 0.
    int finish();

    // Test hooks.
    void setNext(InputSample const& sample) { testSample = sample; }
    void pushAnswer(KeyboardAnswer answer) { answers.push_back(std::move(answer)); }
    bool screenshot(std::string const& path);

private:
    void keepForScreenshots(Frame const& frame, long number);
    void drawPending();
    // An output of frame `number` could not be written: the run ends with that frame.
    void failed(long number);

    HeadlessConfig config;
    std::atomic<u64> framesEnded{0};
    std::atomic<u64> sleptNs{0};
    long endAfter = -1; // last frame of the run; -1 while unknown
    size_t rule = 0;    // rules[rule - 1] is in effect
    long lastRuleScan = 0;
    long framesSoFar = 0;
    long scansThisFrame = 0;
    bool outputFailed = false;
    InputSample testSample;
    std::deque<KeyboardAnswer> answers;
    std::unique_ptr<Canvas> canvas;
    // Lists not yet drawn onto the canvas, oldest first; kept only while a screenshot
    // is still to come (always in tests), and only back to the last one that clears its
    // screen.
    std::vector<TargetList> undrawn;
};

} // namespace platform
