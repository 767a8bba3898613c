// In-process runs of the game in its real window on a private X server, driven by steps
// that the scan hook runs, one at a time, so nothing depends on timing.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blokfal.h"
#include "menus_script.h"
#include "platform/hid.h"
#include "platform/host.h"
#include "platform/testhooks.h"
#include "support/support.h"
#include "support/xserver.h"

namespace windowtest {

// A step runs at the start of a scan; true when done (the next step starts next scan).
using Step = std::function<bool(long scan)>;

class WindowRun : public ::testing::Test {
protected:
    // Starts an X server of width × height (with a window manager unless told otherwise)
    // and the host's window on it with `options` (the SD folder and the build's romfs are
    // filled in).
    void start(int width, int height, host::Options options = {}, bool windowManager = true) {
        server = std::make_unique<testsupport::XServer>(width, height, windowManager);
        ASSERT_TRUE(server->ok()) << server->error();
        setenv("DISPLAY", server->display().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        // SDL's own software renderer, as on a desktop without GL: the software GL
        // driver's threads are opaque to the thread checker. (SDL stays initialised to the
        // end of the process, as the host leaves it: unloading its libraries strands what
        // they allocated.)
        setenv("SDL_RENDER_DRIVER", "software", 1);
        options.sdmc = dir / "sd";
        options.romfs = testsupport::buildRomfs();
        ASSERT_TRUE(host::init(options));
        started = true;
    }

    // Runs the game until the steps are done (then asks it to quit) or `limit` scans.
    int play(std::vector<Step> stepsIn, long limit = 3000) {
        steps = std::move(stepsIn);
        next = 0;
        host::setScanHook([this, limit](long scan) {
            if (next < steps.size() && steps[next](scan)) {
                ++next;
            }
            if (next == steps.size() || scan >= limit) {
                host::requestQuit();
            }
        });
        int const status = blokfalMain();
        host::setScanHook({});
        host::shutdown();
        return status;
    }

    // Waits (up to `within` scans from its first run) for the game to show `name`.
    Step shows(std::string name, long within = 120) {
        auto first = std::make_shared<long>(-1);
        return [=](long scan) {
            if (*first < 0) {
                *first = scan;
            }
            if (menutest::screen(host::lastFrameLog()) == name) {
                return true;
            }
            if (scan - *first > within) {
                ADD_FAILURE() << "no " << name << " screen; last frame shows "
                              << menutest::screen(host::lastFrameLog());
                return true;
            }
            return false;
        };
    }
    Step wait(long scans) {
        auto left = std::make_shared<long>(scans);
        return [=](long) { return --*left <= 0; };
    }
    // Runs `check` once.
    Step then(std::function<void()> check) {
        return [check](long) {
            check();
            return true;
        };
    }
    // The game's window (the host opens one).
    static SDL_Window* window() { return SDL_GetWindowFromID(1); }
    // Where the window's inside starts on the X screen (past any frame the window manager
    // drew around it), as the X server itself says.
    static void origin(int& x, int& y) { testsupport::windowOrigin(window(), x, y); }

    std::unique_ptr<testsupport::XServer> server;
    testsupport::TempDir dir;
    std::vector<Step> steps;
    size_t next = 0;
    bool started = false;
};

} // namespace windowtest
