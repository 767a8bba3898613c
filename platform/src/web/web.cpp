// The web backend. Each frame ends by showing the canvas and awaiting the browser's next
// animation frame (the program runs under Asyncify, so the game's blocking loops give the
// page its turn); the page's script keeps the input state and the saved files.
#include "web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "core/device.h"
#include "core/folders.h"
#include "core/ticks.h"
#include "host/prefs.h"
#include "platform/hid.h"
#include "render/canvas.h"
#include "window/keymap.h"
#include "window/keypad.h"

namespace platform {

namespace {

// The page's side, in platform/web/page.js.
EM_JS(void, pageShow, (u8 const* rgba, int rowBegin, int rowEnd),
      { Module.blokfalPage.show(rgba, rowBegin, rowEnd); });
EM_JS(int, pageKeys, (int* out, int max), { return Module.blokfalPage.keys(out, max); });
EM_JS(int, pageTouch, (int* xy), { return Module.blokfalPage.touch(xy); });
EM_JS(int, pagePads, (int* buttons, float* axes),
      { return Module.blokfalPage.pads(buttons, axes); });
EM_JS(int, pageTyped, (int* out, int max), { return Module.blokfalPage.typed(out, max); });
EM_JS(void, pageFrameDone, (), { Module.blokfalPage.frameDone(); });
// Both resolve in the browser's own turn: the next animation frame, and at once.
EM_ASYNC_JS(void, pageNextFrame, (), { await Module.blokfalPage.nextFrame(); });
EM_ASYNC_JS(void, pageYield, (), { await Module.blokfalPage.pause(); });

constexpr int MAX_KEYS = 32;
// Standard-mapping gamepad buttons as the controller buttons the key map knows.
constexpr SDL_GameControllerButton PAD_BUTTONS[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID, // triggers: ZL, ZR
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
constexpr int PAD_BUTTON_COUNT = int(sizeof PAD_BUTTONS / sizeof PAD_BUTTONS[0]);
constexpr float STICK_DEAD_ZONE = 12000.0f / 32767.0f;

// Typed keys the keypad reads besides digits (the page's codes).
constexpr int TYPED_ERASE = 8, TYPED_CONFIRM = 13, TYPED_CANCEL = 27;

// Web Audio: output samples the page wants now (-1 before the first gesture starts it),
// and samples to play after those queued.
EM_JS(int, pageAudioWanted, (), { return Module.blokfalPage.audioWanted(); });
EM_JS(void, pageAudioPlay, (s16 const* samples, int count),
      { Module.blokfalPage.audioPlay(samples, count); });
EM_JS(int, pageIsBrowser, (), { return typeof document != "undefined" ? 1 : 0; });
EM_JS(void, pageRunEnded, (), { Module.blokfalPage.ended(); });

// The canvas as the page shows it: frames drawn onto it, then composed and shown.
class PageView {
public:
    // Draws the frame's lists (an idle screen's same list again is skipped) and shows the
    // result if anything changed.
    void show(Frame const& frame) {
        int rowBegin = CANVAS_H, rowEnd = 0;
        if (!(frame.top == shown.top && frame.top.coversTarget())) {
            canvas.draw(frame.top);
            shown.top = frame.top;
            rowBegin = 0;
            rowEnd = BOTTOM_Y;
        }
        if (!(frame.bottom == shown.bottom && frame.bottom.coversTarget())) {
            canvas.draw(frame.bottom);
            shown.bottom = frame.bottom;
            rowBegin = std::min(rowBegin, BOTTOM_Y);
            rowEnd = CANVAS_H;
        }
        if (rowBegin < rowEnd) {
            present(rowBegin, rowEnd);
        }
    }
    // Shows rows [rowBegin, rowEnd) of the canvas.
    void present(int rowBegin = 0, int rowEnd = CANVAS_H) {
        size_t const offset = size_t(rowBegin) * CANVAS_W * 4;
        canvas.composeRows(composed.data() + offset, rowBegin, rowEnd);
        pageShow(composed.data(), rowBegin, rowEnd);
    }
    Canvas canvas;

private:
    std::vector<u8> composed = std::vector<u8>(size_t(CANVAS_W) * CANVAS_H * 4);
    Frame shown; // the lists drawn last
};

// A headless run (its script, its virtual clock) shown in the page frame by frame.
class ShownRun : public Backend {
public:
    explicit ShownRun(std::unique_ptr<Backend> run) : inner(std::move(run)) {}
    InputSample scan(long scan) override { return inner->scan(scan); }
    u64 ticks() const override { return inner->ticks(); }
    void sleep(s64 ns) override { inner->sleep(ns); }
    u64 wallMs() const override { return inner->wallMs(); }
    bool running() override {
        bool const on = inner->running();
        if (!on && !ended) {
            ended = true;
            pageRunEnded();
        }
        return on;
    }
    void frameEnd(Frame const& frame, long number) override {
        inner->frameEnd(frame, number);
        view.show(frame);
        pageFrameDone();
        pageNextFrame();
    }
    KeyboardAnswer keyboard(SwkbdState const& state) override { return inner->keyboard(state); }
    void forgetSheet(u64 sheetId) override { inner->forgetSheet(sheetId); }
    void close() override { inner->close(); }

private:
    std::unique_ptr<Backend> inner;
    PageView view;
    bool ended = false;
};

class WebBackend : public Backend {
public:
    explicit WebBackend(u64 wallMsAtStart) : wallStart(wallMsAtStart) {
        // host.cfg's key lines, as in the window (their problems go to the console).
        host::Prefs prefs;
        prefs.load(host::Prefs::pathFor(Folders::get().sdmc()));
        for (std::string const& problem : keys.configure(prefs)) {
            std::fprintf(stderr, "blokfal: %s\n", problem.c_str());
        }
    }

    InputSample scan(long) override {
        InputSample s;
        s.held = keysHeld() & ~suppressed;
        suppressed &= keysHeld();
        s.held |= padsHeld();
        int xy[2] = {0, 0};
        if (pageTouch(xy) != 0) {
            s.touched = true;
            s.x = u16(xy[0]);
            s.y = u16(xy[1]);
        }
        return s;
    }
    u64 ticks() const override {
        auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
        return nsToTicks(u64(ns.count()));
    }
    // A sleep gives the page its turn (a busy wait would freeze it).
    void sleep(s64) override { pageYield(); }
    u64 wallMs() const override { return wallStart + ticks() * 1000 / SYSCLOCK_ARM11; }
    bool running() override { return true; }
    void frameEnd(Frame const& frame, long) override {
        view.show(frame);
        feedAudio();
        pageFrameDone();
        pageNextFrame();
    }
    // The page mixes at its frame ends, as far ahead as its audio clock wants.
    AudioOutput openAudio(Mixer& mixer) override {
        Mixer* const m = &mixer;
        host::Prefs prefs;
        prefs.load(host::Prefs::pathFor(Folders::get().sdmc()));
        bool const muted = prefs.getInt("muted", 0, 1, 0) == 1;
        m->setMaster(muted ? 0.0f : float(prefs.getInt("volume", 0, 100, 70)) / 100.0f);
        audio = m;
        return AudioOutput::Heard;
    }
    void closeAudio() override { audio = nullptr; }
    KeyboardAnswer keyboard(SwkbdState const& state) override;

private:
    using Clock = std::chrono::steady_clock;

    void feedAudio() {
        if (audio == nullptr) {
            return;
        }
        int const wanted = pageAudioWanted();
        if (wanted < 0) {
            audio->moveOnAFrame(); // not started: time moves on
            return;
        }
        int const count = std::min(wanted, int(samples.size()));
        if (count > 0) {
            audio->mix(samples.data(), count, OUTPUT_RATE);
            pageAudioPlay(samples.data(), count);
        }
    }
    u32 keysHeld() {
        int codes[MAX_KEYS];
        int const n = pageKeys(codes, MAX_KEYS);
        u32 out = 0;
        for (int i = 0; i < n; ++i) {
            out |= keys.buttons(SDL_Scancode(codes[i]));
        }
        return out;
    }
    u32 padsHeld() {
        int buttons[PAD_BUTTON_COUNT] = {};
        float axes[4] = {};
        if (pagePads(buttons, axes) == 0) {
            return 0;
        }
        u32 out = 0;
        for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
            if (buttons[b] != 0 && PAD_BUTTONS[b] != SDL_CONTROLLER_BUTTON_INVALID) {
                out |= controllerButtons(PAD_BUTTONS[b]);
            }
        }
        out |= buttons[6] != 0 ? KEY_ZL : 0;
        out |= buttons[7] != 0 ? KEY_ZR : 0;
        auto stick = [&](float x, float y, u32 right, u32 left, u32 up, u32 down) {
            return (x > STICK_DEAD_ZONE    ? right
                    : x < -STICK_DEAD_ZONE ? left
                                           : 0) |
                   (y > STICK_DEAD_ZONE    ? down
                    : y < -STICK_DEAD_ZONE ? up
                                           : 0);
        };
        out |= stick(axes[0], axes[1], KEY_CPAD_RIGHT, KEY_CPAD_LEFT, KEY_CPAD_UP, KEY_CPAD_DOWN);
        out |= stick(axes[2], axes[3], KEY_CSTICK_RIGHT, KEY_CSTICK_LEFT, KEY_CSTICK_UP,
                     KEY_CSTICK_DOWN);
        return out;
    }
    Clock::time_point const start = Clock::now();
    u64 wallStart;
    PageView view;
    KeyMap keys;
    Mixer* audio = nullptr;
    std::array<s16, OUTPUT_RATE / 10> samples{}; // a tenth of a second at most a frame
    u32 suppressed = 0;                          // keys still down from the keypad, not new presses
};

KeyboardAnswer WebBackend::keyboard(SwkbdState const& state) {
    Keypad pad(state);
    std::vector<u8> const still = view.canvas.pixels();
    auto redraw = [&] {
        view.canvas.pixels() = still;
        view.canvas.draw(pad.view());
        view.present();
    };
    int typed[MAX_KEYS];
    pageTyped(typed, MAX_KEYS); // what was typed before it opened is not for it
    Keypad::Outcome outcome = Keypad::Outcome::Open;
    bool wasTouching = false;
    int downKey = -1, lastX = 0, lastY = 0;
    redraw();
    while (outcome == Keypad::Outcome::Open && !Device::get().quitRequested()) {
        pageNextFrame();
        bool dirty = false;
        int const n = pageTyped(typed, MAX_KEYS);
        for (int i = 0; i < n && outcome == Keypad::Outcome::Open; ++i) {
            dirty = true;
            if (typed[i] == TYPED_ERASE) {
                pad.erase();
            } else if (typed[i] == TYPED_CONFIRM) {
                outcome = pad.confirm();
            } else if (typed[i] == TYPED_CANCEL) {
                outcome = Keypad::Outcome::Cancelled;
            } else if (typed[i] >= '0' && typed[i] <= '9') {
                pad.type(char(typed[i]));
            }
        }
        int xy[2] = {0, 0};
        bool const touching = pageTouch(xy) != 0;
        if (touching && !wasTouching) {
            downKey = Keypad::keyAt(xy[0], xy[1]);
        }
        if (touching) {
            lastX = xy[0];
            lastY = xy[1];
        } else if (wasTouching) {
            // A tap counts on release, on the key where it started.
            int const key = Keypad::keyAt(lastX, lastY);
            if (key == downKey && outcome == Keypad::Outcome::Open) {
                outcome = pad.press(key);
            }
            dirty = true;
        }
        wasTouching = touching;
        if (dirty && outcome == Keypad::Outcome::Open) {
            redraw();
        }
    }
    view.canvas.pixels() = still;
    view.present();
    // Enter or Escape is still down: the game must not see it as a new press.
    suppressed = keysHeld();
    if (outcome == Keypad::Outcome::Confirmed) {
        return {SWKBD_BUTTON_CONFIRM, pad.text()};
    }
    return {SWKBD_BUTTON_NONE, ""};
}

} // namespace

std::unique_ptr<Backend> makeWebBackend(u64 wallMsAtStart) {
    return std::make_unique<WebBackend>(wallMsAtStart);
}

std::unique_ptr<Backend> showInPage(std::unique_ptr<Backend> run) {
    if (pageIsBrowser() == 0) {
        return run;
    }
    return std::make_unique<ShownRun>(std::move(run));
}

} // namespace platform
