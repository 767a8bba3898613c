// The host's hooks for in-process tests and benchmarks.
#include "platform/testhooks.h"

#include "core/device.h"
#include "core/drawlog.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/font.h"
#include "core/textbuf.h"
#include "headless/headless.h"
#include "host/hoststate.h"

namespace host {

using platform::Device;

namespace {

// Tests keep the sounds started, to read them back; a benchmark's frames keep nothing.
void initInProcess(std::string const& sdmc, std::string const& romfs, u64 clockMs, bool draw,
                   bool keepSounds) {
    setFolders(sdmc, romfs);
    pinTimeZone();
    platform::HeadlessConfig config;
    config.test = true;
    config.drawEachFrame = draw;
    config.clockMs = clockMs;
    // The backend is built here but ends up owned by the Device. Its plain pointer has to be taken
    // before the move below empties `backend`; state().headless then borrows it, and the hooks for
    // input, keyboard answers and screenshots reach the backend through that pointer.
    auto backend = std::make_unique<platform::HeadlessBackend>(std::move(config));
    state().headless = backend.get();
    Device::get().install(std::move(backend));
    Device::get().openSoundLog("", keepSounds);
    state().running = true;
}

} // namespace

void initForTest(std::string const& sdmc, std::string const& romfs, u64 clockMs) {
    // Nothing is drawn per frame here, while started sounds are kept for soundsStarted().
    initInProcess(sdmc, romfs, clockMs, false, true);
}

void initForBenchmark(std::string const& sdmc, std::string const& romfs) {
    // The reverse of a test: frames are drawn, the clock starts from 0 and no sounds are kept.
    initInProcess(sdmc, romfs, 0, true, false);
}

void setNextScan(u32 held, bool touched, u16 x, u16 y) {
    // Without a headless backend the sample is dropped silently.
    if (state().headless != nullptr) {
        state().headless->setNext(platform::InputSample{held, touched, x, y});
    }
}

void pushKeyboardAnswer(std::string const& text, bool cancel) {
    if (state().headless != nullptr) {
        // A cancelled answer carries an empty text, whatever `text` holds.
        state().headless->pushAnswer(
            {cancel ? SWKBD_BUTTON_NONE : SWKBD_BUTTON_CONFIRM, cancel ? "" : text});
    }
}

bool writeScreenshot(std::string const& path) {
    // False both when there is no headless backend and when the screenshot itself fails.
    return state().headless != nullptr && state().headless->screenshot(path);
}

std::vector<std::string> lastFrameLog() {
    return platform::formatFrame(Device::get().lastFrame());
}

long framesEnded() {
    return Device::get().framesEnded;
}

std::vector<std::string> soundsStarted() {
    return Device::get().soundLines();
}

void holdFileReads(std::string const& devicePath) {
    // The hold is placed on the path that the folders resolve to, not on the device path given.
    platform::holdReads(platform::Folders::get().resolve(devicePath).path);
}

void releaseFileReads() {
    platform::releaseReads();
}

void setScanHook(std::function<void(long scan)> hook) {
    Device::get().scanHook = std::move(hook);
}

void requestQuit() {
    Device::get().requestQuit();
}

bool pointerAt(u16& x, u16& y) {
    return Device::get().backend().pointerAt(x, y);
}

bool fontHasGlyph(u32 codepoint) {
    return platform::SystemFont::get().has(codepoint);
}

size_t glyphsIn(C2D_TextBuf buf) {
    // A null buffer counts as holding no glyphs.
    return buf == nullptr ? 0 : buf->glyphs;
}

} // namespace host
