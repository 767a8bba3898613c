// The windowed host on a private X server: it opens its window, keeps running, and a
// SIGTERM or SIGINT (like closing the window) ends it through the game's normal exit;
// a game played with xdotool, sound on SDL's dummy driver.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/games.h"
#include "config/mpack.h"
#include "e2e/gameplay_plan.h"
#include "support/logfile.h"
#include "support/picture.h"
#include "support/process.h"
#include "support/support.h"
#include "support/xserver.h"

namespace {

using namespace std::chrono_literals;

using testsupport::spawn;
using testsupport::waitFor;

class HostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        xserver = std::make_unique<testsupport::XServer>(1024, 1024, false);
        ASSERT_TRUE(xserver->ok()) << xserver->error();
        display = xserver->display();
    }
    // Options after the usual ones win over them.
    pid_t startGame(std::vector<std::string> const& extraArgs = {},
                    std::vector<std::string> const& extraEnv = {}) {
        std::vector<std::string> env = {"SDL_VIDEODRIVER", "DISPLAY=" + display};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> command = testsupport::blokfalCommand();
        command.insert(command.end(),
                       {"--sdmc", sd.path(), "--romfs", testsupport::buildRomfs(), "--scale", "1"});
        command.insert(command.end(), extraArgs.begin(), extraArgs.end());
        return spawn({.command = command, .env = env, .err = err.path() + "/stderr"});
    }
    // Runs an X client on the private display and waits for it; false when it failed.
    bool x11(std::string const& program, std::vector<std::string> const& args) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t pid = spawn({.command = argv, .env = {"DISPLAY=" + display}});
        return pid > 0 && waitFor(pid, 10000ms) == 0;
    }
    bool xdotool(std::vector<std::string> const& args) { return x11("/usr/bin/xdotool", args); }
    // The window's pixels as 0xRRGGBB, read from an xwd dump.
    struct WindowPicture {
        size_t width = 0, height = 0;
        std::string dump;
        size_t first = 0, bytesPerPixel = 0, bytesPerLine = 0;
        long at(size_t x, size_t y) const {
            const size_t i = first + y * bytesPerLine + x * bytesPerPixel;
            if (x >= width || y >= height || bytesPerPixel < 3 || i + 3 > dump.size()) {
                return -1;
            }
            auto const* p = reinterpret_cast<unsigned char const*>(dump.data()) + i;
            return long(p[2]) << 16 | long(p[1]) << 8 | p[0]; // least significant byte first
        }
    };
    // Width 0 when the window cannot be read.
    WindowPicture windowPicture() {
        WindowPicture w;
        const std::string path = err.path() + "/window.xwd";
        if (!x11("/usr/bin/xwd", {"-silent", "-name", "Blokfal", "-out", path})) {
            return w;
        }
        w.dump = testsupport::readFile(path);
        if (w.dump.size() < 100) {
            return w;
        }
        auto field = [&](size_t i) {
            const auto* p = reinterpret_cast<const unsigned char*>(w.dump.data()) + 4 * i;
            return u_int32_t(p[0]) << 24 | u_int32_t(p[1]) << 16 | u_int32_t(p[2]) << 8 | p[3];
        };
        w.width = field(4);
        w.height = field(5);
        w.bytesPerPixel = field(11) / 8;
        w.bytesPerLine = field(12);
        w.first = field(0) + field(19) * 12;
        return w;
    }
    // The colour the window shows at a bottom-screen pixel at scale 1 (the bottom screen
    // sits centred under the top one); -1 if none.
    long bottomPixel(int x, int y) { return windowPicture().at(40 + x, 240 + y); }
    // Window pixels unlike the screenshot scaled by `scale` (nearest); -1 if unreadable.
    long differences(testsupport::Picture const& shot, int scale) {
        const WindowPicture w = windowPicture();
        if (w.width < size_t(shot.width() * scale) || w.height < size_t(shot.height() * scale)) {
            return -1;
        }
        long wrong = 0;
        for (int y = 0; y < shot.height() * scale; ++y) {
            for (int x = 0; x < shot.width() * scale; ++x) {
                const uint32_t c = shot.at(x / scale, y / scale); // 0xAABBGGRR
                long const want = long(c & 0xFF) << 16 | long(c & 0xFF00) | long(c >> 16 & 0xFF);
                wrong += w.at(size_t(x), size_t(y)) != want;
            }
        }
        return wrong;
    }
    // Waits until the window shows that colour there.
    // Waits (up to 30 s: a loaded machine under a sanitizer is slow) until the window
    // shows that colour there.
    bool shows(int x, int y, long colour) {
        auto const end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            if (bottomPixel(x, y) == colour) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // A tap on the bottom screen, held for a few frames.
    bool tap(pid_t game, int x, int y, int scale = 1) {
        return xdotool({"search", "--sync", "--pid", std::to_string(game), "--name", "Blokfal",
                        "mousemove", "--window", "%1", std::to_string((40 + x) * scale),
                        std::to_string((240 + y) * scale)}) &&
               xdotool({"mousedown", "1"}) && (std::this_thread::sleep_for(100ms), true) &&
               xdotool({"mouseup", "1"});
    }
    // A key pressed and let go, held for a few frames.
    bool key(std::string const& name) {
        return xdotool({"keydown", name}) && (std::this_thread::sleep_for(60ms), true) &&
               xdotool({"keyup", name}) && (std::this_thread::sleep_for(90ms), true);
    }
    // The night theme as the window shows it; (12, 17) is on the settings page's backdrop
    // and on the key binding screen's first button.
    static constexpr long PANEL = 0x232537, BUTTON = 0x212230, BUTTON_HELD = 0x1A1B26,
                          INPUT_FIELD = 0x1E202F;
    // Main menu → settings → key bindings → the first binding button: a capture waits,
    // and no frame is drawn until it ends, so the button stays shown held.
    // Returns the step that failed, or "" when the capture waits.
    // The button looks held from the press on, so the capture is known to wait only once it
    // has played the tap's sound, which it does just before (`sounds`: the --sound-log);
    // a key sent sooner could reach the game in the scan before the capture's.
    std::string startACapture(pid_t game, std::string const& sounds) {
        if (!tap(game, 160, 125) || !shows(16, 36, INPUT_FIELD)) {
            return "the settings page";
        }
        if (!tap(game, 242, 50) || !shows(12, 17, BUTTON)) {
            return "the key binding screen";
        }
        auto taps = [&] {
            std::string const log = testsupport::readFile(sounds);
            size_t n = 0;
            for (size_t at = log.find(" tap\n"); at != std::string::npos;
                 at = log.find(" tap\n", at + 1)) {
                ++n;
            }
            return n;
        };
        size_t const before = taps();
        if (!tap(game, 50, 27) || !shows(12, 17, BUTTON_HELD)) {
            return "the capture";
        }
        for (int i = 0; i < 600 && taps() == before; ++i) {
            std::this_thread::sleep_for(50ms);
        }
        return taps() > before ? "" : "the capture's sound";
    }
    // Waits until the game shows its main menu (the settings button), or gives up.
    bool started(pid_t game) {
        auto const end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end && waitFor(game, 0ms) == -1) {
            if (bottomPixel(113, 103) == BUTTON) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // What the last game started wrote to stderr.
    std::string stderrText() const { return testsupport::readFile(err.path() + "/stderr"); }
    std::unique_ptr<testsupport::XServer> xserver;
    std::string display;
    testsupport::TempDir sd, err;
};

// The GPU driver's libraries, which a window shown through its own surface never loads.
std::vector<std::string> gpuLibraries(pid_t pid) {
    std::vector<std::string> found;
    for (std::string const& line :
         testsupport::splitLines(testsupport::readFile("/proc/" + std::to_string(pid) + "/maps"))) {
        for (char const* lib :
             {"libGL", "libEGL", "libGLX", "_dri.so", "libgallium", "libvulkan"}) {
            if (line.find(lib) != std::string::npos) {
                found.push_back(line.substr(line.rfind(' ') + 1));
            }
        }
    }
    return found;
}

// The window shows exactly the headless picture at scale 2, before and after a tap that
// changes part of it, and no GPU driver is loaded for it.
TEST_F(HostWindow, ShowsTheHeadlessPictureScaledWithoutAGpu) {
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/xwd", X_OK) != 0) {
        GTEST_SKIP() << "xdotool or xwd is not installed";
    }
    testsupport::TempDir shots;
    testsupport::writeFile(shots / "script", "5 touch 47 210\n6\n");
    testsupport::RunResult headless = testsupport::runBlokfal(
        {"--headless", "--input", shots / "script", "--frames", "8", "--screenshot",
         "3:" + shots / "menu.png", "--screenshot", "8:" + shots / "records.png", "--sdmc",
         shots / "sd", "--romfs", testsupport::buildRomfs()});
    ASSERT_EQ(headless.status, 0) << headless.err;
    testsupport::Picture menu(shots / "menu.png"), records(shots / "records.png");
    ASSERT_TRUE(menu.ok() && records.ok());

    pid_t game = startGame({"--scale", "2"});
    ASSERT_GT(game, 0);
    // The main menu stands still: once the window shows it, it matches to the pixel.
    // Waits measured in time: an emulated build on a loaded machine starts slowly.
    long wrong = -1;
    for (auto end = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < end && wrong != 0 && waitFor(game, 0ms) == -1;) {
        wrong = differences(menu, 2);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(wrong, 0) << "the window unlike the headless main menu at scale 2";
    EXPECT_EQ(gpuLibraries(game), std::vector<std::string>{});
    // The records screen: only what changed is sent, and the window matches again.
    ASSERT_TRUE(tap(game, 47, 210, 2));
    wrong = -1;
    for (auto end = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < end && wrong != 0 && waitFor(game, 0ms) == -1;) {
        wrong = differences(records, 2);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(wrong, 0) << "the window unlike the headless records screen at scale 2";
    kill(game, SIGTERM);
    EXPECT_EQ(waitFor(game, 10000ms), 0) << stderrText();
}

// A scale larger than the screen opens the window at the largest that fits (never partly
// off the screen), and one line says so.
TEST_F(HostWindow, AScaleLargerThanTheScreenOpensAtTheLargestThatFits) {
    pid_t game = startGame({"--scale", "3"}, {"SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game, 0);
    // Up and running: the game has started its log.
    const std::string log = sd / "3ds/blokfal/log.log";
    for (auto end = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < end && !testsupport::fileExists(log) &&
         waitFor(game, 0ms) == -1;) {
        std::this_thread::sleep_for(50ms);
    }
    kill(game, SIGTERM);
    EXPECT_EQ(waitFor(game, 10000ms), 0);
    // 1024 x 1024 less room for a title bar: (1024 - 48) / 480.
    // (A sanitizer's own report may follow the program's lines.)
    std::vector<std::string> said;
    for (std::string const& line : testsupport::splitLines(stderrText())) {
        if (line.starts_with("blokfal:")) {
            said.push_back(line);
        }
    }
    EXPECT_EQ(said, std::vector<std::string>{"blokfal: --scale 3 does not fit the screen; the "
                                             "window opens at scale 2.03, the largest that fits"});
}

TEST_F(HostWindow, RunsUntilTheSystemAsksItToClose) {
    for (int sig : {SIGTERM, SIGINT}) {
        std::remove((sd / "3ds/blokfal/log.log").c_str()); // each start writes it anew
        pid_t game = startGame();
        ASSERT_GT(game, 0);
        // Up and running (the game has started its log), and still there a moment later.
        const std::string log = sd / "3ds/blokfal/log.log";
        for (int i = 0; i < 1000 && !testsupport::fileExists(log); ++i) {
            if (waitFor(game, 20ms) != -1) {
                break;
            }
        }
        EXPECT_TRUE(testsupport::fileExists(log));
        EXPECT_EQ(waitFor(game, 500ms), -1) << strsignal(sig);
        kill(game, sig);
        int status = waitFor(game, 10000ms);
        if (status < 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        EXPECT_EQ(status, 0) << strsignal(sig);
    }
}

// Closed by its window (as a window manager's close button does), the run ends normally;
// host.cfg is written when the run changed what it holds, and else left as it was (a
// rewrite is a new file under the name).
TEST_F(HostWindow, AClosedWindowEndsTheRunAndWritesHostCfgOnlyWhenItChanged) {
    struct Case {
        char const* name;
        char const* before; // "" for no file
        char const* scale;  // --scale
        char const* after;
    } const cases[] = {
        {"nothing changed", "volume=40\nscale=1\nlayout=stacked\nfullscreen=0\n", "1",
         "volume=40\nscale=1\nlayout=stacked\nfullscreen=0\n"},
        {"another scale", "volume=40\nscale=1\nlayout=stacked\nfullscreen=0\n", "2",
         "volume=40\nscale=2\nlayout=stacked\nfullscreen=0\n"},
        {"no file yet", "", "1", "scale=1\nlayout=stacked\nfullscreen=0\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir home;
        const std::string cfg = home / "host.cfg";
        struct stat before {};
        if (c.before[0] != '\0') {
            testsupport::writeFile(cfg, c.before);
            ASSERT_EQ(stat(cfg.c_str(), &before), 0);
        }
        pid_t game = startGame({"--sdmc", home / "sd", "--scale", c.scale});
        ASSERT_GT(game, 0);
        const std::string log = home / "sd/3ds/blokfal/log.log";
        for (int i = 0; i < 1000 && !testsupport::fileExists(log); ++i) {
            if (waitFor(game, 20ms) != -1) {
                break;
            }
        }
        EXPECT_EQ(waitFor(game, 300ms), -1) << stderrText();
        bool asked = false;
        for (int i = 0; i < 100 && !asked; ++i) {
            asked = testsupport::askToClose(display, "Blokfal");
            if (!asked) {
                std::this_thread::sleep_for(50ms);
            }
        }
        EXPECT_TRUE(asked) << "no window titled Blokfal";
        int status = waitFor(game, 10000ms);
        if (status < 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        EXPECT_EQ(status, 0) << stderrText();
        EXPECT_EQ(testsupport::readFile(cfg), c.after);
        struct stat after {};
        ASSERT_EQ(stat(cfg.c_str(), &after), 0);
        bool const written = c.before[0] == '\0' || after.st_ino != before.st_ino;
        EXPECT_EQ(written, std::string(c.before) != c.after);
    }
}

// The key capture waits for a button without returning to the frame loop; the system
// closing the program still ends it (as a cancel) and the program exits normally.
TEST_F(HostWindow, AKeyCaptureEndsWhenTheSystemAsksToClose) {
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/xwd", X_OK) != 0) {
        GTEST_SKIP() << "xdotool or xwd is not installed";
    }
    const std::string keybinds = sd / "3ds/blokfal/keybinds.mp";
    const std::string sounds = err / "sounds.txt";
    // First the same way, answered with Z (the Y button) and saved: the taps do reach a
    // capture.
    {
        pid_t game = startGame({"--sound-log", sounds});
        ASSERT_GT(game, 0);
        ASSERT_TRUE(started(game)) << stderrText();
        const std::string before = testsupport::readFile(keybinds);
        ASSERT_EQ(startACapture(game, sounds), "") << "did not reach it";
        ASSERT_TRUE(xdotool({"key", "z"}));
        ASSERT_TRUE(shows(12, 17, BUTTON)); // frames again: the capture has ended
        ASSERT_TRUE(tap(game, 47, 210));    // save, back on the settings page
        ASSERT_TRUE(shows(12, 17, PANEL));
        kill(game, SIGTERM);
        EXPECT_EQ(waitFor(game, 10000ms), 0) << stderrText();
        EXPECT_NE(testsupport::readFile(keybinds), before) << "the capture took no key";
    }
    // Then closed while the capture waits.
    {
        const std::string before = testsupport::readFile(keybinds);
        pid_t game = startGame({"--sound-log", sounds});
        ASSERT_GT(game, 0);
        ASSERT_TRUE(started(game)) << stderrText();
        ASSERT_EQ(startACapture(game, sounds), "") << "did not reach it";
        EXPECT_EQ(waitFor(game, 500ms), -1) << "the capture ended by itself";
        EXPECT_EQ(bottomPixel(12, 17), BUTTON_HELD);
        kill(game, SIGTERM);
        int status = waitFor(game, 10000ms);
        if (status < 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        EXPECT_EQ(status, 0) << stderrText();
        EXPECT_EQ(testsupport::readFile(keybinds), before);
    }
}

// A game played in the window with SDL's dummy audio driver: every sound starts, nothing
// goes wrong, and the host remembers the volume and the mute key beside the SD folder.
TEST_F(HostWindow, PlaysAGameWithSoundOnTheDummyDriver) {
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/xwd", X_OK) != 0) {
        GTEST_SKIP() << "xdotool or xwd is not installed";
    }
    // An SD folder of its own, so that host.cfg lands in this test's folder.
    testsupport::TempDir home;
    testsupport::writeFile(home / "host.cfg", "colour=blue\nvolume=90\n");
    const std::string sounds = home / "sounds.txt";
    pid_t game = startGame({"--sdmc", home / "sd", "--volume", "40", "--sound-log", sounds},
                           {"SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(started(game)) << stderrText();
    EXPECT_TRUE(tap(game, 160, 35));     // play
    EXPECT_TRUE(shows(35, 100, BUTTON)); // the mode select's endless button
    EXPECT_TRUE(tap(game, 80, 120));     // the endless game
    for (int i = 0; i < 300 && bottomPixel(35, 100) == BUTTON; ++i) {
        std::this_thread::sleep_for(50ms);
    }
    // Hard drops straight down stack up to the top within a few dozen pieces.
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(key("space"));
    }
    EXPECT_TRUE(key("BackSpace")); // B on the game-over screen: the main menu
    EXPECT_TRUE(shows(113, 103, BUTTON));
    EXPECT_TRUE(key("m")); // mute
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(waitFor(game, 0ms), -1) << "the game ended by itself: " << stderrText();
    kill(game, SIGTERM);
    int status = waitFor(game, 10000ms);
    if (status < 0) {
        kill(game, SIGKILL);
        waitpid(game, nullptr, 0);
    }
    EXPECT_EQ(status, 0) << stderrText();

    std::map<std::string, int> heard;
    for (std::string const& line : testsupport::splitLines(testsupport::readFile(sounds))) {
        ++heard[line.substr(line.rfind(' ') + 1)];
    }
    EXPECT_EQ(heard["tap"], 2);
    EXPECT_GE(heard["harddrop"], 8);
    EXPECT_EQ(heard["lock"], heard["harddrop"]);
    EXPECT_EQ(heard["gameover"], 1);
    EXPECT_EQ(heard["back"], 1);
    // The silent driver is said once; nothing went wrong.
    int silent = 0;
    for (testsupport::LogEntry const& e : testsupport::readLog(home / "sd/3ds/blokfal/log.log")) {
        EXPECT_TRUE(e.level == "INFO" || e.level == "DEBUG") << e.level << " " << e.message;
        silent += e.message.find("runs silently") != std::string::npos;
    }
    EXPECT_EQ(silent, 1);
    // The volume given and the mute key are remembered, with the window's scale, layout
    // and fullscreen state; the unknown key is kept.
    EXPECT_EQ(testsupport::readFile(home / "host.cfg"),
              "colour=blue\nvolume=40\nmuted=1\nscale=1\nlayout=stacked\nfullscreen=0\n");
}

} // namespace

namespace {

// The clock a recorded script says it started from ("--clock-ms N" in its header).
std::string recordedClock(std::string const& script) {
    const size_t at = script.find("--clock-ms ");
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = at + 11;
    return script.substr(from, script.find_first_not_of("0123456789", from) - from);
}

std::vector<SavedGame> records(std::string const& path) {
    mpack_tree_t tree;
    const std::string bytes = testsupport::readFile(path);
    tree.parseData(bytes.data(), bytes.size());
    std::vector<SavedGame> out;
    bool discarded = false;
    Games::decode(tree, out, discarded);
    return out;
}

// The scans of a script's rules, in order.
std::vector<long> ruleScans(std::string const& script) {
    std::vector<long> scans;
    for (std::string const& line : testsupport::splitLines(script)) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
            scans.push_back(std::stol(line));
        }
    }
    return scans;
}

} // namespace

// A window session recorded with --record-input: a one-line sprint typed and played with
// keys and clicks; its script, run headless, reaches the same board and the same record.
TEST_F(HostWindow, ARecordedSessionRunsAgainHeadless) {
    if (access("/usr/bin/xdotool", X_OK) != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    const std::string script = sd / "session.txt";
    pid_t game = startGame({"--record-input", script});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(started(game)) << stderrText();
    // Every step waits until the recording shows the game took it: a tap or a key as a rule
    // when pressed and one when let go, so that no frame, however slow, merges two of them.
    auto seen = [&](size_t rules) {
        for (int i = 0; i < 400 && ruleScans(testsupport::readFile(script)).size() < rules; ++i) {
            std::this_thread::sleep_for(50ms);
        }
        return ruleScans(testsupport::readFile(script)).size() >= rules;
    };
    auto press = [&](std::string const& name) {
        const size_t before = ruleScans(testsupport::readFile(script)).size();
        return key(name) && seen(before + 2);
    };
    // Play, sprint, custom: the keypad takes "1" and Enter.
    for (auto const& [x, y] : {std::pair{160, 35}, {240, 120}, {160, 135}}) {
        const size_t before = ruleScans(testsupport::readFile(script)).size();
        ASSERT_TRUE(tap(game, x, y) && seen(before + 2));
    }
    long const built = ruleScans(testsupport::readFile(script)).back();
    ASSERT_TRUE(xdotool({"type", "--delay", "100", "1"}));
    ASSERT_TRUE(key("Return"));
    for (int i = 0; i < 400 && testsupport::readFile(script).find("\nkbd 1\n") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(50ms);
    }
    // Past the one-second start wait, counted in frames: L (the a key) does nothing here,
    // but each press shows the frame it came in.
    while (ruleScans(testsupport::readFile(script)).back() < built + 70) {
        ASSERT_TRUE(press("a"));
    }

    // Each round: run the script so far headless to see the board and the pieces coming,
    // then place them with the window's keys.
    const std::map<std::string, std::string> keys = {
        {"B", "x"}, {"Y", "z"}, {"DLEFT", "Left"}, {"DRIGHT", "Right"}, {"DUP", "Up"}};
    gameplay::Board expected{};
    int lines = 0;
    for (int round = 0; round < 4 && lines < 1; ++round) {
        const std::string sofar = testsupport::readFile(script);
        long const frame = ruleScans(sofar).back() + 1;
        testsupport::TempDir io;
        testsupport::writeFile(io / "sofar.txt", sofar);
        testsupport::RunResult headless = testsupport::runBlokfal(
            {"--headless", "--input", io / "sofar.txt", "--clock-ms", recordedClock(sofar),
             "--sdmc", io / "sd", "--draw-log", std::to_string(frame) + ":" + (io / "log")});
        ASSERT_EQ(headless.status, 0) << headless.err;
        const gameplay::Screen screen =
            gameplay::read(testsupport::splitLines(testsupport::readFile(io / "log")));
        ASSERT_EQ(screen.previews.size(), 5u) << "no sprint on screen in round " << round;
        gameplay::Board board = screen.board;
        board[0] = board[1] = {}; // the falling piece, at its spawn
        for (auto const& piece : gameplay::placements(
                 board, std::string(1, screen.current) + screen.previews, 1, lines, &expected)) {
            for (std::string const& button : piece) {
                ASSERT_TRUE(press(keys.at(button)));
            }
        }
    }
    ASSERT_GE(lines, 1);
    ASSERT_TRUE(press("a")); // a frame after the finish
    kill(game, SIGTERM);
    ASSERT_EQ(waitFor(game, 10000ms), 0) << stderrText();

    const std::string session = testsupport::readFile(script);
    EXPECT_NE(session.find("\nkbd 1\n"), std::string::npos) << session;
    testsupport::TempDir again;
    long const frames = ruleScans(session).back() + 1;
    testsupport::RunResult rerun = testsupport::runBlokfal(
        {"--headless", "--input", script, "--clock-ms", recordedClock(session), "--sdmc",
         again / "sd", "--draw-log", std::to_string(frames) + ":" + (again / "last")});
    ASSERT_EQ(rerun.status, 0) << rerun.err;
    // The sprint's result over the board the keys built.
    const std::vector<std::string> last =
        testsupport::splitLines(testsupport::readFile(again / "last"));
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](std::string const& line) {
        return line.find("\"Time: ") != std::string::npos;
    }));
    gameplay::Board reached = gameplay::read(last).board;
    reached[0] = reached[1] = {}; // the next piece, at its spawn
    EXPECT_TRUE(reached == expected) << "the board differs";
    EXPECT_GT(std::count_if(expected.begin(), expected.end(),
                            [](auto const& row) {
                                return std::any_of(row.begin(), row.end(),
                                                   [](char c) { return c != '\0'; });
                            }),
              0);
    // The same record.
    const std::vector<SavedGame> window = records(sd / "3ds/blokfal/games.mp");
    const std::vector<SavedGame> headless = records(again / "sd/3ds/blokfal/games.mp");
    ASSERT_EQ(window.size(), 1u);
    ASSERT_EQ(headless.size(), 1u);
    EXPECT_EQ(std::memcmp(&window[0].time, &headless[0].time, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&window[0].pps, &headless[0].pps, sizeof(double)), 0);
    EXPECT_EQ(window[0].lines, 1);
    EXPECT_EQ(headless[0].lines, 1);
    // Its date too (the calendar follows the frame clock while recording): the records
    // file and the replay, byte for byte.
    EXPECT_EQ(window[0].date, headless[0].date);
    EXPECT_EQ(testsupport::readFile(again / "sd/3ds/blokfal/games.mp"),
              testsupport::readFile(sd / "3ds/blokfal/games.mp"));
    const std::string replay = "3ds/blokfal/replays/" + std::to_string(window[0].date) + "-1.mp";
    ASSERT_TRUE(testsupport::fileExists(sd / replay));
    EXPECT_EQ(testsupport::readFile(again / ("sd/" + replay)), testsupport::readFile(sd / replay));
}
