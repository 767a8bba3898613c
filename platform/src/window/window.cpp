// The windowed backend: the canvas shown in a resizable window through its own surface
// (no GPU context), real time, paced to 60 Hz, input from keyboard, controllers and
// mouse, and the modal keypad.
#include "window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "core/device.h"
#include "core/font.h"
#include "core/prompts.h"
#include "core/sheet.h"
#include "core/ticks.h"
#include "host/prefs.h"
#include "platform/hid.h"
#include "platform/svc.h"
#include "render/canvas.h"
#include "window/keymap.h"
#include "window/keypad.h"
#include "window/pacer.h"
#include "window/pointer.h"
#include "window/presenter.h"
#include "window/windowmanager.h"

namespace platform {

namespace {

using Clock = Pacer::Clock;

// Room left for the window's frame and title bar, which are not known before it opens.
constexpr int FRAME_W = 16, FRAME_H = 48;
constexpr double MAX_SCALE = 8;
constexpr int SETTLE_FRAMES = 10;
// A stick or trigger moved this far from rest uses the controller.
constexpr int AXIS_USED = 16000;

// The largest scale at which a window of the layout, frame included, fits the usable area
// of the display it opens on (the layout's smallest when even that does not fit).
double windowFit(Layout layout) {
    SDL_Rect usable{0, 0, CANVAS_W, CANVAS_H};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return std::max(1.0, smallestScale(layout));
    }
    return std::clamp(fittingScale(layout, usable.w - FRAME_W, usable.h - FRAME_H),
                      smallestScale(layout), MAX_SCALE);
}

// A scale in host.cfg: at most two decimals, none for a whole one.
std::string scaleText(double scale) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", scale);
    std::string out = text;
    while (out.back() == '0') {
        out.pop_back();
    }
    if (out.back() == '.') {
        out.pop_back();
    }
    return out;
}

double scaleFrom(std::string const& text, double fallback) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !(v >= 0.5) ||
        v > MAX_SCALE) {
        return fallback;
    }
    return v;
}

// Moves the keypad's highlight by the first direction among the buttons; false for none.
bool moveFocus(Keypad& pad, u32 buttons) {
    struct Move {
        u32 keys;
        Keypad::Direction direction;
    };
    static constexpr Move MOVES[] = {
        {KEY_UP, Keypad::Direction::Up},
        {KEY_DOWN, Keypad::Direction::Down},
        {KEY_LEFT, Keypad::Direction::Left},
        {KEY_RIGHT, Keypad::Direction::Right},
    };
    for (Move const& move : MOVES) {
        if ((buttons & move.keys) != 0) {
            pad.move(move.direction);
            return true;
        }
    }
    return false;
}

class WindowBackend : public Backend {
public:
    WindowBackend(WindowConfig const& config, u64 wallMsAtStart, AudioSettings audio)
        : wallStart(wallMsAtStart), config(config), audio(std::move(audio)) {}
    ~WindowBackend() override { close(); }
    bool open(std::string& error);

    InputSample scan(long scan) override;
    u64 ticks() const override;
    void sleep(s64 ns) override;
    u64 wallMs() const override { return wallStart + ticks() * 1000 / SYSCLOCK_ARM11; }
    bool running() override { return !closed; }
    // The first picture comes at once; a records load still running brings its notice later.
    bool waitsForLoads() const override { return false; }
    void frameEnd(Frame const& frame, long number) override;
    KeyboardAnswer keyboard(SwkbdState const& state) override;
    void close() override;
    AudioOutput openAudio(Mixer& mixer) override { return audio.open(mixer); }
    void closeAudio() override { audio.close(); }
    bool pointerAt(u16& x, u16& y) const override {
        x = pointer.x();
        y = pointer.y();
        return pointer.visible();
    }

private:
    // The prompts follow the device last used.
    void used(PromptSet set);
    void toggleFullscreen();
    // Fullscreen by the window manager, or a borderless window of the screen's size where
    // none runs; false when neither could be shown.
    bool enterFullscreen();
    void leaveFullscreen();
    void cycleLayout();
    // The window at the player's scale, or the largest that fits the screen if smaller,
    // centred on it.
    void fitWindow();
    // A window resized by the player sets the scale.
    void takeWindowScale();
    void setIcon();
    void remember();
    void handle(SDL_Event const& e);
    // Shows what the canvas repainted (everything when `all`), the pointer over it.
    void present(bool all = false);
    void pace();
    // Buttons held on every controller together.
    u32 padsHeld() const;
    // The pointer driven by keys and sticks for one scan.
    void drivePointer();
    // Window coordinates to a bottom-screen pixel; false off the bottom screen.
    bool toTouch(int wx, int wy, u16& px, u16& py) const;

    const Clock::time_point start = Clock::now();
    const u64 wallStart;
    const WindowConfig config;
    host::Prefs prefs;
    double scale = 1;           // the player's, for the window when not fullscreen
    int askedW = 0, askedH = 0; // the window size last set for it
    Layout layout = Layout::Stacked;
    bool fullscreen = false;
    bool borderless = false; // fullscreen as a borderless window (no window manager)
    SDL_Window* window = nullptr;
    std::unique_ptr<Presenter> presenter;
    Canvas canvas;
    Box pointerShown;    // where the window shows the pointer
    bool closed = false; // the window was closed
    bool shownOnce = false;
    // Frames still to present whatever happens: a window changing size or going
    // fullscreen settles over a few frames, and events about it may not come.
    int settling = 0;
    Pacer pacer;
    bool activeFrame = false; // this frame saw an event or a held key, or showed something
    int displayFd = -1;       // the X connection, which pace() waits on
    // Whether the next scan reads the X connection itself. Not after a wait that watched
    // the connection to its end and saw nothing, in a frame that did not talk to the
    // server (whose replies can bring events along); then only SDL's queue is taken, and
    // at least every PUMP_FRAMES frames SDL is let do its own rounds (controllers
    // plugged in, the screensaver).
    static constexpr int PUMP_FRAMES = 30;
    bool mustPump = true;
    bool talked = false; // this frame sent the X server something
    int unpumped = 0;

    KeyMap keys; // the default one with host.cfg's lines
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    u32 pressedSinceScan = 0; // quick taps between two scans still count once
    u32 suppressed = 0;       // keys that closed the keypad, ignored until released
    bool clickLatched = false;
    u16 clickX = 0, clickY = 0;
    Pointer pointer;
    bool tapLatched = false; // the pointer's tap pressed since the last scan
    WindowAudio audio;
};

bool WindowBackend::open(std::string& error) {
    char const* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::string(driver) == "x11") {
        // X11 takes the surface through shared memory; left alone, SDL would put a GPU
        // renderer (and its driver's libraries) behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Hidden until the first picture is ready: one map, and never an empty window.
    // A scale asked for on the command line while it fits, else the remembered one while
    // it still fits, else the largest that fits.
    bool const remembered = !config.prefsPath.empty() && prefs.load(config.prefsPath);
    if (!layoutNamed(prefs.get("layout", layoutName(Layout::Stacked)), layout)) {
        layout = Layout::Stacked;
    }
    double const fit = windowFit(layout);
    scale = std::clamp(scaleFrom(prefs.get("scale"), fit), smallestScale(layout), fit);
    if (config.scale > 0) {
        scale = config.scale;
        if (scale > fit) {
            scale = fit;
            std::fprintf(stderr,
                         "blokfal: --scale %d does not fit the screen; the window opens at scale "
                         "%s, the largest that fits\n",
                         config.scale, scaleText(fit).c_str());
        }
    }
    bool const wantFullscreen = remembered && prefs.getInt("fullscreen", 0, 1, 0) == 1;
    for (std::string const& problem : keys.configure(prefs)) {
        std::fprintf(stderr, "blokfal: %s: %s\n", config.prefsPath.c_str(), problem.c_str());
    }
    int w = 0, h = 0;
    layoutSize(layout, w, h);
    askedW = int(std::lround(w * scale));
    askedH = int(std::lround(h * scale));
    window = SDL_CreateWindow("Blokfal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, askedW,
                              askedH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, int(w * smallestScale(layout)),
                             int(h * smallestScale(layout)));
    setIcon();
    if (wantFullscreen) {
        fullscreen = enterFullscreen();
    }
    if (SDL_GetWindowSurface(window) == nullptr) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    presenter = std::make_unique<Presenter>(window);
    presenter->setLayout(layout);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        displayFd = ConnectionNumber(info.info.x11.display);
    }
    // The button glyphs as this map's keycaps, until a controller is used.
    for (u32 cp = SystemFont::ICON_FIRST; cp <= SystemFont::ICON_LAST; ++cp) {
        if (u32 const button = glyphButton(cp)) {
            setKeycap(cp, keys.keycap(button));
        }
    }
    usePromptSet(PromptSet::Keyboard);
    SDL_StopTextInput();
    // Once SDL's hints, which its audio reads, are all set; the device opens after the
    // first picture.
    audio.start();
    return true;
}

void WindowBackend::setIcon() {
    // The logo, from the game's own image sheet.
    std::shared_ptr<SheetData> sheet = loadSheet("romfs:/gfx/images.t3x");
    if (!sheet || sheet->images.empty()) {
        return;
    }
    SheetImage& logo = sheet->images[0];
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        logo.rgba.data(), logo.width, logo.height, 32, logo.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

void WindowBackend::toggleFullscreen() {
    if (window == nullptr) {
        return;
    }
    if (fullscreen) {
        leaveFullscreen();
        fullscreen = false;
    } else {
        takeWindowScale();
        fullscreen = enterFullscreen();
    }
    settling = SETTLE_FRAMES;
}

bool WindowBackend::enterFullscreen() {
    if (hasWindowManager(window)) {
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    // Without a window manager nobody would make the window fill the screen.
    SDL_Rect screen{};
    int const display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    if (SDL_GetDisplayBounds(display, &screen) != 0) {
        return false;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    borderless = true;
    if (w != screen.w || h != screen.h) {
        leaveFullscreen();
        return false;
    }
    return true;
}

void WindowBackend::leaveFullscreen() {
    if (borderless) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        borderless = false;
    } else {
        SDL_SetWindowFullscreen(window, 0);
    }
    fitWindow();
}

void WindowBackend::fitWindow() {
    int w = 0, h = 0;
    layoutSize(layout, w, h);
    double const s = std::min(scale, windowFit(layout));
    askedW = int(std::lround(w * s));
    askedH = int(std::lround(h * s));
    SDL_SetWindowMinimumSize(window, int(w * smallestScale(layout)),
                             int(h * smallestScale(layout)));
    SDL_SetWindowSize(window, askedW, askedH);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void WindowBackend::takeWindowScale() {
    if (window == nullptr || fullscreen) {
        return;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != askedW || h != askedH) {
        scale = std::clamp(fittingScale(layout, w, h), smallestScale(layout), MAX_SCALE);
        askedW = w;
        askedH = h;
    }
}

void WindowBackend::cycleLayout() {
    if (window == nullptr) {
        return;
    }
    takeWindowScale();
    // A window as large as the screen allows stays so in the next layout.
    bool const largest = scale >= windowFit(layout) - 0.005;
    layout = Layout((int(layout) + 1) % LAYOUT_COUNT);
    if (largest) {
        scale = std::max(scale, windowFit(layout));
    }
    presenter->setLayout(layout);
    if (!fullscreen) {
        fitWindow();
    }
    settling = SETTLE_FRAMES;
}

void WindowBackend::remember() {
    if (window == nullptr || config.prefsPath.empty()) {
        return;
    }
    takeWindowScale();
    prefs.load(config.prefsPath); // keep what the sound wrote meanwhile (the mute key)
    // Most runs change nothing: the file (and the wait for its flush) only when they did.
    bool changed = prefs.set("scale", scaleText(scale));
    changed = prefs.set("layout", layoutName(layout)) || changed;
    changed = prefs.set("fullscreen", fullscreen ? "1" : "0") || changed;
    if (changed && !prefs.save(config.prefsPath)) {
        std::fprintf(stderr, "blokfal: cannot write %s\n", config.prefsPath.c_str());
    }
}

void WindowBackend::used(PromptSet set) {
    if (usePromptSet(set)) {
        canvas.setGlyphSet(u32(set)); // the same lists draw other glyphs now
    }
}

void WindowBackend::close() {
    remember();
    usePromptSet(PromptSet::Handheld);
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
    auto const ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    return nsToTicks(u64(ns.count()));
}

void WindowBackend::sleep(s64 ns) {
    if (ns > 0) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    }
}

void WindowBackend::handle(SDL_Event const& e) {
    switch (e.type) {
    case SDL_QUIT:
        closed = true;
        break;
    case SDL_KEYDOWN: {
        const SDL_Scancode key = e.key.keysym.scancode;
        bool const enter = key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
        if (key == SDL_SCANCODE_F10) {
            if (e.key.repeat == 0) {
                cycleLayout();
            }
            suppressed |= keys.buttons(key);
            break;
        }
        if (key == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0)) {
            if (e.key.repeat == 0) {
                toggleFullscreen();
            }
            suppressed |= keys.buttons(key); // Alt+Enter is not START
            break;
        }
        if (e.key.repeat == 0) {
            used(PromptSet::Keyboard);
            pressedSinceScan |= keys.buttons(key);
            tapLatched = tapLatched || isPointerTapKey(key);
            if (key == SDL_SCANCODE_M) {
                audio.toggleMute();
            }
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            pointer.hide();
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
    case SDL_CONTROLLERAXISMOTION:
        if (std::abs(e.caxis.value) > AXIS_USED) {
            used(PromptSet::Controller);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN: {
        used(PromptSet::Controller);
        auto const button = SDL_GameControllerButton(e.cbutton.button);
        auto const pad = pads.find(e.cbutton.which);
        if (pad != pads.end() && isLayoutCombination(pad->second, button)) {
            cycleLayout();
            tapLatched = false; // the right stick's click was half of it
            break;
        }
        pressedSinceScan |= controllerButtons(button);
        tapLatched = tapLatched || button == SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            pointer.hide();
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
        // A change of size or visibility settles over a few frames (going fullscreen, a
        // maximised window); the pointer entering or focus moving needs nothing.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED) {
            settling = SETTLE_FRAMES;
        }
        break;
    default:
        break;
    }
}

u32 WindowBackend::padsHeld() const {
    u32 out = 0;
    for (auto const& [id, pad] : pads) {
        out |= controllerHeld(pad);
    }
    return out;
}

void WindowBackend::drivePointer() {
    PointerDrive drive;
    pointerFromKeyboard(drive);
    for (auto& [id, pad] : pads) {
        pointerFromController(pad, drive);
    }
    drive.tap = drive.tap || tapLatched; // a quick tap between two scans still touches once
    tapLatched = false;
    pointer.update(drive);
}

InputSample WindowBackend::scan(long) {
    if (mustPump || displayFd < 0 || !pads.empty() || unpumped >= PUMP_FRAMES) {
        SDL_PumpEvents();
        unpumped = 0;
    } else {
        ++unpumped;
    }
    mustPump = true; // until this frame's wait says otherwise
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(e);
        activeFrame = true;
    }
    if (closed || window == nullptr) {
        return {};
    }
    const u32 held = keys.held() | padsHeld();
    suppressed &= held;
    InputSample s;
    s.held = (held | pressedSinceScan) & ~suppressed;
    pressedSinceScan = 0;
    drivePointer();

    int mx = 0, my = 0;
    const Uint32 buttons = SDL_GetMouseState(&mx, &my);
    if ((buttons & SDL_BUTTON_LMASK) != 0 && toTouch(mx, my, s.x, s.y)) {
        s.touched = true;
    } else if (clickLatched) {
        // Pressed and released since the last scan: touched for this one scan.
        s.touched = true;
        s.x = clickX;
        s.y = clickY;
    } else if (pointer.touching()) {
        s.touched = true;
        s.x = pointer.x();
        s.y = pointer.y();
    }
    clickLatched = false;
    activeFrame = activeFrame || s.held != 0 || s.touched;
    return s;
}

bool WindowBackend::toTouch(int wx, int wy, u16& px, u16& py) const {
    if (window == nullptr || !presenter) {
        return false;
    }
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetWindowSizeInPixels(window, &ow, &oh);
    // The output pixel under the pointer (window and output sizes differ on scaled
    // desktops), then the canvas pixel it shows.
    int const ox = int(std::floor((float(wx) + 0.5f) * float(ow) / float(std::max(ww, 1))));
    int const oy = int(std::floor((float(wy) + 0.5f) * float(oh) / float(std::max(wh, 1))));
    int cx = 0, cy = 0;
    if (!presenter->arrangement().canvasAt(ox, oy, cx, cy)) {
        return false;
    }
    int const bx = cx - BOTTOM_X, by = cy - BOTTOM_Y;
    if (bx < 0 || by < 0 || bx >= 320 || by >= 240) {
        return false;
    }
    px = u16(bx);
    py = u16(by);
    return true;
}

void WindowBackend::present(bool all) {
    if (!presenter) {
        return;
    }
    if (!shownOnce) {
        SDL_ShowWindow(window); // waits for the map, so the picture is not lost
        shownOnce = true;
        presenter->invalidate();
    }
    std::array<Box, 20> show;
    size_t count = 0;
    if (all) {
        show[count++] = Box{0, 0, CANVAS_W, CANVAS_H};
    }
    for (Box const& b : canvas.changed()) {
        if (count < show.size()) {
            show[count++] = b;
        }
    }
    // The pointer goes over the picture only, never into the game's frame.
    bool const pointed = pointer.visible();
    Box here;
    if (pointed) {
        pointer.draw(canvas.pixels(), CANVAS_W, BOTTOM_X, BOTTOM_Y);
        pointer.covered(CANVAS_W, here.x0, here.y0, here.x1, here.y1);
    }
    if (pointer.takeChanged() || here != pointerShown) {
        show[count++] = pointerShown; // where it was, and where it is now
        show[count++] = here;
    }
    presenter->present(canvas, std::span<Box const>(show.data(), count));
    activeFrame = activeFrame || count > 0;
    talked = talked || count > 0;
    canvas.forgetChanged();
    pointerShown = here;
    if (pointed) {
        pointer.undraw(canvas.pixels());
    }
}

void WindowBackend::pace() {
    // Only the display's connection can end a long wait early: without it, or with a
    // controller, whose buttons SDL reads only when asked, every frame counts as active.
    bool const active = activeFrame || displayFd < 0 || !pads.empty();
    activeFrame = false;
    Clock::time_point const due = pacer.next(Clock::now(), active);
    bool const spaced = pacer.spaced();
    // Events Xlib read with a reply are not on the connection any more to wake the wait.
    if (spaced) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            pacer.woken(Clock::now());
            return;
        }
    }
    // Woken by the display's connection, so a closed window ends the run now rather than
    // at the next scan (other events wait for the scan, unless the wait is a still
    // screen's); else one wake-up a frame, as with a sleep, since the wait itself ends at
    // the due time.
    bool quiet = !talked; // nothing came on the connection, nothing was sent on it
    talked = false;
    bool watched = false;
    while (!closed && displayFd >= 0) {
        auto const left = std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        timespec const wait{time_t(left.count() / 1'000'000'000),
                            long(left.count() % 1'000'000'000)};
        pollfd ready{displayFd, POLLIN, 0};
        int const woke = ppoll(&ready, 1, &wait, nullptr);
        if (woke == 0) {
            watched = true;
            break; // due
        }
        quiet = false;
        if (woke < 0) { // a signal: the run may be asked to end
            if (spaced) {
                pacer.woken(Clock::now());
                return;
            }
            break;
        }
        SDL_PumpEvents();
        SDL_Event e;
        closed = SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
        if (spaced && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            pacer.woken(Clock::now()); // input on a still screen: its frame now
            return;
        }
    }
    mustPump = !(quiet && watched);
    if (!closed) {
        std::this_thread::sleep_until(due);
    }
}

void WindowBackend::frameEnd(Frame const& frame, long) {
    audio.follow();
    if (window == nullptr || closed) {
        return; // nothing more to show: the run ends
    }
    // Most frames repaint a few boxes, an idle screen none.
    canvas.update(frame.top);
    canvas.update(frame.bottom);
    bool const settle = settling > 0;
    if (settle) {
        --settling;
    }
    // Window events may ask for a whole redraw even when nothing was drawn.
    present(settle);
    audio.pictureShown();
    pace();
}

KeyboardAnswer WindowBackend::keyboard(SwkbdState const& state) {
    if (window == nullptr || closed) {
        return {};
    }
    Keypad pad(state);
    const std::vector<u8> still = canvas.pixels();
    auto redraw = [&] {
        canvas.pixels() = still;
        canvas.draw(pad.view());
        present(true);
    };
    Keypad::Outcome outcome = Keypad::Outcome::Open;
    bool pressedOnPad = false;
    u16 downX = 0, downY = 0;
    // The pointer's taps, and the controllers' buttons, act on what they newly press.
    int pointerDownKey = -1;
    bool pointerWasTouching = pointer.touching();
    u32 padsBefore = padsHeld();
    SDL_StartTextInput();
    redraw();
    while (outcome == Keypad::Outcome::Open) {
        Device::get().waitingScan();
        SDL_Event e;
        bool changed = false;
        // Polled at the frame rate, for the pointer and the sticks.
        if (SDL_WaitEventTimeout(&e, 16) != 0) {
            do {
                switch (e.type) {
                case SDL_QUIT:
                    closed = true;
                    outcome = Keypad::Outcome::Cancelled;
                    break;
                case SDL_TEXTINPUT:
                    for (char const* c = e.text.text; *c != '\0'; ++c) {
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
                        // On the highlighted key once directions have shown one.
                        outcome = pad.focused() >= 0 ? pad.pressFocused() : pad.confirm();
                        changed = true;
                        break;
                    case SDL_SCANCODE_ESCAPE:
                        outcome = Keypad::Outcome::Cancelled;
                        break;
                    default:
                        if (e.key.repeat == 0) {
                            changed = moveFocus(pad, keys.buttons(e.key.keysym.scancode));
                            tapLatched = tapLatched || isPointerTapKey(e.key.keysym.scancode);
                        }
                        break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        pressedOnPad = toTouch(e.button.x, e.button.y, downX, downY);
                        pointer.hide();
                        pad.hideFocus();
                        changed = true;
                    }
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                case SDL_CONTROLLERDEVICEREMOVED:
                    handle(e);
                    break;
                case SDL_MOUSEBUTTONUP: {
                    u16 x = 0, y = 0;
                    // A tap counts on release, on the key where it started.
                    if (e.button.button == SDL_BUTTON_LEFT && pressedOnPad &&
                        toTouch(e.button.x, e.button.y, x, y)) {
                        int const key = Keypad::keyAt(x, y);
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
        }
        u32 const padsNow = padsHeld();
        u32 const padsDown = padsNow & ~padsBefore;
        padsBefore = padsNow;
        if (outcome == Keypad::Outcome::Open && padsDown != 0) {
            if (moveFocus(pad, padsDown)) {
                changed = true;
            } else if (padsDown & KEY_A) {
                outcome = pad.pressFocused();
                changed = true;
            } else if (padsDown & KEY_B) {
                outcome = Keypad::Outcome::Cancelled;
            } else if (padsDown & KEY_START) {
                outcome = pad.confirm();
            }
        }
        drivePointer();
        if (pointer.takeChanged() || settling > 0) {
            changed = true;
            settling = 0;
        }
        // A tap counts on release, on the key where it started, as the mouse's.
        bool const touching = pointer.touching();
        if (touching && !pointerWasTouching) {
            pointerDownKey = Keypad::keyAt(pointer.x(), pointer.y());
            pad.hideFocus();
        } else if (!touching && pointerWasTouching && outcome == Keypad::Outcome::Open) {
            int const key = Keypad::keyAt(pointer.x(), pointer.y());
            if (key == pointerDownKey) {
                outcome = pad.press(key);
            }
            changed = true;
        }
        pointerWasTouching = touching;
        if (Device::get().quitRequested()) {
            outcome = Keypad::Outcome::Cancelled;
        }
        if (changed && outcome == Keypad::Outcome::Open) {
            redraw();
        }
    }
    SDL_StopTextInput();
    canvas.pixels() = still;
    canvas.forget(); // the lists it remembers no longer say what is there
    present(true);
    // Enter or Escape (or a controller's button) is still down: the game must not see it
    // as a new press.
    SDL_PumpEvents();
    suppressed = keys.held() | padsHeld();
    pressedSinceScan = 0;
    clickLatched = false;
    pacer.woken(Clock::now());
    if (outcome == Keypad::Outcome::Confirmed) {
        return {SWKBD_BUTTON_CONFIRM, pad.text()};
    }
    return {SWKBD_BUTTON_NONE, ""};
}

} // namespace

std::unique_ptr<Backend> makeWindowBackend(WindowConfig const& config, u64 wallMsAtStart,
                                           std::string& error, AudioSettings audio) {
    auto backend = std::make_unique<WindowBackend>(config, wallMsAtStart, std::move(audio));
    if (!backend->open(error)) {
        return nullptr;
    }
    return backend;
}

} // namespace platform
