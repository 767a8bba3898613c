// The windowed backend: the canvas shown in a resizable window through its own surface
// (no GPU context), real time, paced to 60 Hz, input from keyboard, controllers and
// mouse, and the modal keypad.
#include "window/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "core/device.h"
#include "core/ticks.h"
#include "platform/hid.h"
#include "platform/svc.h"
#include "render/canvas.h"
#include "window/keymap.h"
#include "window/keypad.h"
#include "window/presenter.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FRAME = std::chrono::nanoseconds(1'000'000'000 / 60);

class WindowBackend : public Backend {
public:
    WindowBackend(int scale, u64 wallMsAtStart, AudioSettings audio)
        : wallStart(wallMsAtStart), scale(scale), audio(std::move(audio)) {}
    ~WindowBackend() override { close(); }
    bool open(std::string& error);

    InputSample scan(long scan) override;
    u64 ticks() const override;
    void sleep(s64 ns) override;
    u64 wallMs() const override { return wallStart + ticks() * 1000 / SYSCLOCK_ARM11; }
    bool running() override { return !closed; }
    void frameEnd(const Frame& frame, long number) override;
    KeyboardAnswer keyboard(const SwkbdState& state) override;
    void close() override;
    AudioOutput openAudio(Mixer& mixer) override { return audio.open(mixer); }
    void closeAudio() override { audio.close(); }

private:
    void handle(const SDL_Event& e);
    void present(int rowBegin = 0, int rowEnd = CANVAS_H);
    void pace();
    // Window coordinates to a bottom-screen pixel; false off the bottom screen.
    bool toTouch(int wx, int wy, u16& px, u16& py) const;

    const Clock::time_point start = Clock::now();
    const u64 wallStart;
    const int scale;
    SDL_Window* window = nullptr;
    std::unique_ptr<Presenter> presenter;
    Canvas canvas;
    Frame shown;         // the lists last drawn onto the canvas
    bool closed = false; // the window was closed
    bool shownOnce = false;
    Clock::time_point deadline{};

    std::map<SDL_JoystickID, SDL_GameController*> pads;
    u32 pressedSinceScan = 0; // quick taps between two scans still count once
    u32 suppressed = 0;       // keys that closed the keypad, ignored until released
    bool clickLatched = false;
    u16 clickX = 0, clickY = 0;
    WindowAudio audio;
};

bool WindowBackend::open(std::string& error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string(driver) == "x11") {
        // X11 takes the surface through shared memory; left alone, SDL would put a GPU
        // renderer (and its driver's libraries) behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Hidden until the first picture is ready: one map, and never an empty window.
    window = SDL_CreateWindow("Blokfal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              CANVAS_W * scale, CANVAS_H * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, CANVAS_W / 2, CANVAS_H / 2);
    if (SDL_GetWindowSurface(window) == nullptr) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    presenter = std::make_unique<Presenter>(window);
    SDL_StopTextInput();
    audio.start();
    return true;
}

void WindowBackend::close() {
    audio.shutdown();
    for (auto& [id, pad] : pads) {
        SDL_GameControllerClose(pad);
    }
    pads.clear();
    presenter.reset();
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

u64 WindowBackend::ticks() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return nsToTicks(u64(ns.count()));
}

void WindowBackend::sleep(s64 ns) {
    if (ns > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    }
}

void WindowBackend::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        closed = true;
        break;
    case SDL_KEYDOWN:
        if (e.key.repeat == 0) {
            pressedSinceScan |= keyboardButtons(e.key.keysym.scancode);
            if (e.key.keysym.scancode == SDL_SCANCODE_M) {
                audio.toggleMute();
            }
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads.count(id) != 0) {
                SDL_GameControllerClose(pad); // already open (reported at start and by event)
            } else {
                pads[id] = pad;
            }
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads.find(e.cdevice.which);
        if (it != pads.end()) {
            SDL_GameControllerClose(it->second);
            pads.erase(it);
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        pressedSinceScan |= controllerButtons(SDL_GameControllerButton(e.cbutton.button));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            clickLatched = toTouch(e.button.x, e.button.y, clickX, clickY);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (presenter) {
                presenter->invalidate();
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

InputSample WindowBackend::scan(long) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        handle(e);
    }
    if (closed || window == nullptr) {
        return {};
    }
    const u32 keys = keyboardHeld();
    suppressed &= keys;
    InputSample s;
    s.held = (keys | pressedSinceScan) & ~suppressed;
    for (auto& [id, pad] : pads) {
        s.held |= controllerHeld(pad);
    }
    pressedSinceScan = 0;

    int mx = 0, my = 0;
    const Uint32 buttons = SDL_GetMouseState(&mx, &my);
    if ((buttons & SDL_BUTTON_LMASK) != 0 && toTouch(mx, my, s.x, s.y)) {
        s.touched = true;
    } else if (clickLatched) {
        // Pressed and released since the last scan: touched for this one scan.
        s.touched = true;
        s.x = clickX;
        s.y = clickY;
    }
    clickLatched = false;
    return s;
}

bool WindowBackend::toTouch(int wx, int wy, u16& px, u16& py) const {
    if (window == nullptr || !presenter) {
        return false;
    }
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetWindowSizeInPixels(window, &ow, &oh);
    const Placement p = presenter->placement();
    // The centre of the window pixel under the pointer, in output pixels.
    const int cx = p.canvasX((float(wx) + 0.5f) * float(ow) / float(std::max(ww, 1)));
    const int cy = p.canvasY((float(wy) + 0.5f) * float(oh) / float(std::max(wh, 1)));
    const int bx = cx - BOTTOM_X, by = cy - BOTTOM_Y;
    if (bx < 0 || by < 0 || bx >= 320 || by >= 240) {
        return false;
    }
    px = u16(bx);
    py = u16(by);
    return true;
}

void WindowBackend::present(int rowBegin, int rowEnd) {
    if (!presenter) {
        return;
    }
    if (!shownOnce) {
        SDL_ShowWindow(window); // waits for the map, so the picture is not lost
        shownOnce = true;
        presenter->invalidate();
    }
    presenter->present(canvas, rowBegin, rowEnd);
}

void WindowBackend::pace() {
    const auto now = Clock::now();
    deadline += FRAME;
    if (deadline + FRAME < now || deadline > now + 2 * FRAME) {
        deadline = now; // fell behind (or the first frame): start over from here
        return;
    }
    std::this_thread::sleep_until(deadline);
}

void WindowBackend::frameEnd(const Frame& frame, long) {
    if (window == nullptr) {
        return;
    }
    // An idle screen redraws the same picture every frame: a list equal to the one
    // drawn before that covers its screen would paint the same pixels again.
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
    // Window events may ask for a whole redraw even when nothing was drawn.
    present(rowBegin, rowEnd);
    pace();
}

KeyboardAnswer WindowBackend::keyboard(const SwkbdState& state) {
    if (window == nullptr || closed) {
        return {};
    }
    Keypad pad(state);
    const std::vector<u8> still = canvas.pixels();
    auto redraw = [&] {
        canvas.pixels() = still;
        canvas.draw(pad.view());
        present();
    };
    Keypad::Outcome outcome = Keypad::Outcome::Open;
    bool pressedOnPad = false;
    u16 downX = 0, downY = 0;
    SDL_StartTextInput();
    redraw();
    while (outcome == Keypad::Outcome::Open) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 250) == 0) {
            if (Device::get().quitRequested()) {
                outcome = Keypad::Outcome::Cancelled;
            }
            continue;
        }
        bool changed = false;
        do {
            switch (e.type) {
            case SDL_QUIT:
                closed = true;
                outcome = Keypad::Outcome::Cancelled;
                break;
            case SDL_TEXTINPUT:
                for (const char* c = e.text.text; *c != '\0'; ++c) {
                    pad.type(*c);
                }
                changed = true;
                break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_BACKSPACE:
                case SDL_SCANCODE_KP_BACKSPACE:
                    pad.erase();
                    changed = true;
                    break;
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER:
                    outcome = pad.confirm();
                    break;
                case SDL_SCANCODE_ESCAPE:
                    outcome = Keypad::Outcome::Cancelled;
                    break;
                default:
                    break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    pressedOnPad = toTouch(e.button.x, e.button.y, downX, downY);
                }
                break;
            case SDL_MOUSEBUTTONUP: {
                u16 x = 0, y = 0;
                // A tap counts on release, on the key where it started.
                if (e.button.button == SDL_BUTTON_LEFT && pressedOnPad &&
                    toTouch(e.button.x, e.button.y, x, y)) {
                    const int key = Keypad::keyAt(x, y);
                    if (key == Keypad::keyAt(downX, downY)) {
                        outcome = pad.press(key);
                    }
                    changed = true;
                }
                pressedOnPad = false;
                break;
            }
            case SDL_WINDOWEVENT:
                changed = true;
                break;
            default:
                break;
            }
        } while (outcome == Keypad::Outcome::Open && SDL_PollEvent(&e) != 0);
        if (Device::get().quitRequested()) {
            outcome = Keypad::Outcome::Cancelled;
        }
        if (changed && outcome == Keypad::Outcome::Open) {
            redraw();
        }
    }
    SDL_StopTextInput();
    canvas.pixels() = still;
    present();
    // Enter or Escape is still down: the game must not see it as a new press.
    SDL_PumpEvents();
    suppressed = keyboardHeld();
    pressedSinceScan = 0;
    clickLatched = false;
    deadline = Clock::now();
    if (outcome == Keypad::Outcome::Confirmed) {
        return {SWKBD_BUTTON_CONFIRM, pad.text()};
    }
    return {SWKBD_BUTTON_NONE, ""};
}

} // namespace

std::unique_ptr<Backend> makeWindowBackend(int scale, u64 wallMsAtStart, std::string& error,
                                           AudioSettings audio) {
    auto backend = std::make_unique<WindowBackend>(scale, wallMsAtStart, std::move(audio));
    if (!backend->open(error)) {
        return nullptr;
    }
    return backend;
}

} // namespace platform
