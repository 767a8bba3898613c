// The host's set-up: start-up of the device layer for a run (window or headless), and its
// shut-down.
#include "platform/host.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/device.h"
#include "core/folders.h"
#include "core/output.h"
#include "headless/headless.h"
#include "host/hoststate.h"
#include "host/inputrecorder.h"
#include "host/mappings.h"
#include "host/prefs.h"
#if defined(__EMSCRIPTEN__)
#include "web/web.h"
#else
#include "window/window.h"
#endif

namespace host {

namespace {

using platform::Device;

[[maybe_unused]] constexpr char const* NO_DISPLAY =
    "no display to open a window on (DISPLAY and WAYLAND_DISPLAY "
    "are unset or unusable); --headless runs without one";

std::atomic<bool>* quitFlag = nullptr;

extern "C" void onSignal(int sig) {
    if (quitFlag != nullptr && !quitFlag->exchange(true)) {
        return;
    }
    // A second signal while the game winds down: give up at once.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installSignals() {
    quitFlag = &Device::get().quitFlag();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

u64 realClockMs() {
    using namespace std::chrono;
    return u64(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

bool isFolder(std::string const& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder and every missing one above it: 0, or the errno of the first that cannot be
// made. (By hand: std::filesystem for this alone maps more of libstdc++ into a window run.)
int makeFolders(std::string const& path) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string const part = path.substr(0, end);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        if (end == std::string::npos) {
            return 0;
        }
    }
}

[[maybe_unused]] bool isRegularFile(std::string const& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

#if !defined(__EMSCRIPTEN__)
// The volume: --volume when given (and then remembered), else the remembered one.
platform::AudioSettings audioSettings(Options const& options) {
    platform::AudioSettings audio;
    audio.prefsPath = Prefs::pathFor(platform::Folders::get().sdmc());
    Prefs prefs;
    prefs.load(audio.prefsPath);
    audio.volume = options.volumeSet ? options.volume : prefs.getInt("volume", 0, 100, 70);
    audio.muted = prefs.getInt("muted", 0, 1, 0) == 1;
    if (options.volumeSet && prefs.get("volume") != std::to_string(options.volume)) {
        prefs.set("volume", std::to_string(options.volume));
        if (!prefs.save(audio.prefsPath)) {
            std::fprintf(stderr, "blokfal: cannot write %s\n", audio.prefsPath.c_str());
        }
    }
    return audio;
}
#endif

void shutdownAtExit() {
    shutdown();
}

// With --record-input, the backend is wrapped by the recorder writing to `record` (which
// then owns it); `failed` is set when the recording cannot be written whole.
std::unique_ptr<platform::Backend> recorded(std::unique_ptr<platform::Backend> backend,
                                            std::unique_ptr<platform::OutputFile> record,
                                            u64 clockMs, bool& failed) {
    if (record == nullptr) {
        return backend;
    }
    return std::make_unique<platform::RecordingBackend>(std::move(backend), std::move(record),
                                                        clockMs, failed);
}

} // namespace

HostState& state() {
    static HostState* s = new HostState;
    return *s;
}

bool setFolders(std::string const& sdmc, std::string const& romfs) {
    std::string sd = sdmc.empty() ? platform::Folders::defaultSdmc() : sdmc;
    std::string rom = romfs.empty() ? platform::Folders::defaultRomfs() : romfs;
    int const made = makeFolders(sd);
    if (!isFolder(sd)) {
        struct stat st {};
        if (lstat(sd.c_str(), &st) == 0) {
            std::fprintf(stderr, "blokfal: %s %s is not a folder\n",
                         sdmc.empty() ? "the SD folder" : "--sdmc", sd.c_str());
        } else {
            std::fprintf(stderr, "blokfal: %s %s cannot be created: %s\n",
                         sdmc.empty() ? "the SD folder" : "--sdmc", sd.c_str(),
                         std::strerror(made != 0 ? made : errno));
        }
        return false;
    }
    // The game stops on assets it cannot do without; this says where it looked, and how to
    // point it elsewhere, before its own FATAL line.
    if (!isRegularFile(rom + "/lang/en_US.json")) {
        std::fprintf(stderr,
                     "blokfal: %s %s holds no lang/en_US.json: it is not the game's assets "
                     "folder (give that with --romfs DIR)\n",
                     romfs.empty() ? "the assets folder" : "--romfs", rom.c_str());
    }
    platform::Folders::get().set(sd, rom);
    return true;
}

void pinTimeZone() {
    setenv("TZ", "UTC0", 1);
    tzset();
}

namespace {

// The headless backend of a run, with its clock at the start; null (the problem on stderr)
// when the input script cannot be loaded.
std::unique_ptr<platform::HeadlessBackend> headlessBackend(Options const& options, u64& clockMs) {
    pinTimeZone();
    platform::HeadlessConfig config;
    config.clockMs = options.clockSet ? options.clockMs : realClockMs();
    config.frames = options.frames;
    config.screenshots = options.screenshots;
    config.drawLogs = options.drawLogs;
    if (!options.inputFile.empty()) {
        std::string error;
        if (!platform::loadScript(options.inputFile, config.script, error)) {
            std::fprintf(stderr, "blokfal: %s\n", error.c_str());
            return nullptr;
        }
        config.scripted = true;
    }
    clockMs = config.clockMs;
    return std::make_unique<platform::HeadlessBackend>(std::move(config));
}

// The window's backend (in the page: its canvas and input, whatever the environment says),
// with its clock at the start; null (the problem on stderr, SDL shut again) when there is
// no display to open a window on.
std::unique_ptr<platform::Backend> windowBackend([[maybe_unused]] Options const& options,
                                                 u64& clockMs) {
#if defined(__EMSCRIPTEN__)
    clockMs = realClockMs();
    return platform::makeWebBackend(clockMs);
#else
    HostState& s = state();
    auto unset = [](char const* name) {
        const char* v = std::getenv(name);
        return v == nullptr || v[0] == '\0';
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "blokfal: %s\n", NO_DISPLAY);
        s.initFailure = 1;
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "blokfal: cannot start SDL: %s\n", SDL_GetError());
        s.initFailure = 1;
        return nullptr;
    }
    s.sdlStarted = true;
    // SDL falls back to an off-screen driver when there is no display: a window there
    // would be a run nobody sees.
    char const* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0) {
        std::fprintf(stderr, "blokfal: %s\n", NO_DISPLAY);
        SDL_Quit();
        s.sdlStarted = false;
        s.initFailure = 1;
        return nullptr;
    }
    std::string error;
    platform::WindowConfig window;
    window.scale = options.scale;
    window.prefsPath = Prefs::pathFor(platform::Folders::get().sdmc());
    // Mappings for controllers SDL does not know yet, beside the preferences.
    const std::string mappings =
        window.prefsPath.substr(0, window.prefsPath.rfind('/') + 1) + "gamecontrollerdb.txt";
    std::string problem;
    std::string const lines = readMappings(mappings, problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "blokfal: %s\n", problem.c_str());
    }
    if (!lines.empty()) {
        SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(lines.data(), int(lines.size())), 1);
    }
    clockMs = realClockMs();
    auto backend = platform::makeWindowBackend(window, clockMs, error, audioSettings(options));
    if (!backend) {
        std::fprintf(stderr, "blokfal: %s\n", error.c_str());
        SDL_Quit();
        s.sdlStarted = false;
        s.initFailure = 1;
        return nullptr;
    }
    return backend;
#endif
}

} // namespace

bool init(Options const& options) {
    HostState& s = state();
    s.initFailure = 2;
    std::unique_ptr<platform::OutputFile> record;
    if (!options.recordInput.empty()) {
        record = std::make_unique<platform::OutputFile>();
        if (!record->open(options.recordInput, true)) {
            std::fprintf(stderr, "blokfal: %s: cannot write: %s\n", options.recordInput.c_str(),
                         record->error().c_str());
            return false;
        }
    }
    if (!setFolders(options.sdmc, options.romfs)) {
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Controller buttons by position (the game's A is the right face button), and a
    // click that focuses the window still touches.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The desktop matches the window to its menu entry by this name.
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", BLOKFAL_APP_ID);
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", BLOKFAL_APP_ID);
    u64 clockMs = 0;
    std::unique_ptr<platform::Backend> backend;
    if (options.headless) {
        auto headless = headlessBackend(options, clockMs);
        s.headless = headless.get();
        backend = std::move(headless);
#if defined(__EMSCRIPTEN__)
        if (backend) {
            backend = platform::showInPage(std::move(backend));
        }
#endif
    } else {
        s.headless = nullptr;
        backend = windowBackend(options, clockMs);
    }
    if (!backend) {
        return false;
    }
    Device::get().install(recorded(std::move(backend), std::move(record), clockMs, s.outputFailed));
    Device::get().openSoundLog(options.soundLog, false);
    if (Device::get().soundLogFailed()) {
        s.initFailure = 2;
        return false;
    }
    installSignals();
    if (!s.running) {
        std::atexit(shutdownAtExit);
    }
    s.running = true;
    return true;
}

void shutdown() {
    HostState& s = state();
    if (!s.running) {
        return;
    }
    s.running = false;
    Device::get().stop();
    s.headless = nullptr;
    if (s.sdlStarted) {
        // The window is gone; video stays initialised until the process ends, since
        // unloading the GL driver strands its allocations (and leak checkers flag them).
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        s.sdlStarted = false;
    }
}

} // namespace host

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// D-Bus, which SDL's video start-up brings in, keeps a buffer it never frees.
extern "C" char const* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
#if defined(__SANITIZE_THREAD__)
// Mesa's software GL driver runs threads of its own that ThreadSanitizer cannot see into;
// their locks then look like races with the frame that drives them.
extern "C" char const* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n";
}
#endif
