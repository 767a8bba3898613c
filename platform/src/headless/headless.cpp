// The headless backend: deterministic time and input, outputs written at frame ends.
#include "headless/headless.h"

#include <cstdio>
#include <thread>

#include "core/drawlog.h"
#include "core/output.h"
#include "core/ticks.h"
#include "platform/hid.h"
#include "platform/svc.h"
#include "render/canvas.h"

namespace platform {

namespace {

// 50 s of a key capture loop's 0.5 ms pauses.
constexpr long STUCK_SCANS = 100000;
// Lists kept for a later screenshot before they are drawn onto the canvas anyway.
constexpr size_t MAX_UNDRAWN = 256;

} // namespace

HeadlessBackend::HeadlessBackend(HeadlessConfig configIn) : config(std::move(configIn)) {
    answers.assign(config.script.answers.begin(), config.script.answers.end());
    if (!config.script.rules.empty()) {
        lastRuleScan = config.script.rules.back().scan;
    }
    if (config.test) {
        endAfter = -1;
    } else if (config.frames > 0) {
        endAfter = config.frames;
    } else if (!config.scripted || config.script.rules.empty()) {
        // Nothing would ever end the run: one frame.
        endAfter = 1;
    }
}

HeadlessBackend::~HeadlessBackend() = default;

InputSample HeadlessBackend::scan(long scan) {
    if (config.test) {
        return testSample;
    }
    if (++scansThisFrame > STUCK_SCANS) {
        // A loop waiting for a key the script never gives: let go of everything, then
        // press START once (as the system closing would), which ends the key capture,
        // instead of hanging; a START held all along would not be a new press.
        if (scansThisFrame == STUCK_SCANS + 2) {
            std::fprintf(stderr,
                         "blokfal: %ld scans in frame %ld and no key to end them; pressing START\n",
                         STUCK_SCANS, framesSoFar + 1);
            return InputSample{KEY_START};
        }
        return InputSample{};
    }
    std::vector<ScriptRule> const& rules = config.script.rules;
    while (rule < rules.size() && rules[rule].scan <= scan) {
        ++rule;
    }
    if (config.frames <= 0 && config.scripted && endAfter < 0 && lastRuleScan > 0 &&
        scan >= lastRuleScan) {
        // The last rule took effect in the frame being built: one more frame, then stop.
        endAfter = framesSoFar + 2;
    }
    return rule == 0 ? InputSample{} : rules[rule - 1].sample;
}

u64 HeadlessBackend::ticks() const {
    const u64 k = framesEnded.load();
    return k * SYSCLOCK_ARM11 / 60 + nsToTicks(sleptNs.load());
}

void HeadlessBackend::sleep(s64 ns) {
    if (ns > 0) {
        sleptNs += u64(ns);
    }
    std::this_thread::yield();
}

u64 HeadlessBackend::wallMs() const {
    return config.clockMs + ticks() * 1000 / SYSCLOCK_ARM11;
}

bool HeadlessBackend::running() {
    return endAfter < 0 || framesSoFar < endAfter;
}

void HeadlessBackend::frameEnd(Frame const& frame, long number) {
    framesSoFar = number;
    scansThisFrame = 0;
    ++framesEnded;
    for (auto const& [n, path] : config.drawLogs) {
        if (n != number) {
            continue;
        }
        std::string text;
        for (std::string const& line : formatFrame(frame)) {
            text += line + '\n';
        }
        std::string error;
        if (!OutputFile::writeWhole(path, text.data(), text.size(), error)) {
            std::fprintf(stderr, "blokfal: cannot write draw log %s: %s\n", path.c_str(),
                         error.c_str());
            failed(number);
        }
    }
    if (config.drawEachFrame) {
        if (!canvas) {
            canvas = std::make_unique<Canvas>();
        }
        // As the window does: what changed since the last frame.
        canvas->update(frame.top);
        canvas->update(frame.bottom);
        canvas->forgetChanged();
        return;
    }
    keepForScreenshots(frame, number);
}

void HeadlessBackend::keepForScreenshots(Frame const& frame, long number) {
    bool later = config.test, now = false;
    for (auto const& [n, path] : config.screenshots) {
        later = later || n > number;
        now = now || n == number;
    }
    if (!later && !now) {
        undrawn.clear();
        return;
    }
    for (TargetList const* list : {&frame.top, &frame.bottom}) {
        if (list->coversTarget()) {
            std::erase_if(undrawn, [&](TargetList const& l) { return l.screen == list->screen; });
        }
        if (!list->commands.empty()) {
            undrawn.push_back(*list);
        }
    }
    if (undrawn.size() > MAX_UNDRAWN) {
        drawPending(); // a screen that is never cleared: keep memory bounded
    }
    for (auto const& [n, path] : config.screenshots) {
        if (n == number && !screenshot(path)) {
            std::fprintf(stderr, "blokfal: cannot write screenshot %s\n", path.c_str());
            failed(number);
        }
    }
}

void HeadlessBackend::failed(long number) {
    outputFailed = true;
    endAfter = number; // the run's record is incomplete already: no use going on
}

int HeadlessBackend::finish() {
    int status = outputFailed ? 2 : 0;
    // A screenshot is the picture asked for; a draw log past the end only shows where
    // the run stopped, so it is left unwritten without failing.
    for (auto const& [n, path] : config.screenshots) {
        if (n > framesSoFar) {
            std::fprintf(stderr,
                         "blokfal: the run ended after frame %ld, before frame %ld of "
                         "--screenshot %s\n",
                         framesSoFar, n, path.c_str());
            status = 2;
        }
    }
    return status;
}

void HeadlessBackend::drawPending() {
    if (!canvas) {
        canvas = std::make_unique<Canvas>();
    }
    for (TargetList const& list : undrawn) {
        canvas->draw(list);
    }
    undrawn.clear();
}

bool HeadlessBackend::screenshot(std::string const& path) {
    drawPending();
    return canvas->savePng(path);
}

KeyboardAnswer HeadlessBackend::keyboard(SwkbdState const& state) {
    if (answers.empty()) {
        return {SWKBD_BUTTON_NONE, ""};
    }
    KeyboardAnswer a = std::move(answers.front());
    answers.pop_front();
    bool const blank = a.text.find_first_not_of(" \t") == std::string::npos;
    if (a.button != SWKBD_BUTTON_NONE && blank && state.validInput != SWKBD_ANYTHING) {
        // The keyboard would not close on an empty or blank entry: treat it as given up.
        return {SWKBD_BUTTON_NONE, ""};
    }
    return a;
}

void HeadlessBackend::close() {
    canvas.reset();
}

} // namespace platform
