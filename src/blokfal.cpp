// The game's entry: start-up screens, the frame loop, the wait for record threads.
#include "blokfal.h"

#include <memory>

#include "game.h"
#include "platform/apt.h"
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/svc.h"
#include "platform/thread.h"
#include "sound.h"
#include "states/base.h"
#include "states/loadfailed.h"
#include "states/mainmenu.h"

namespace {

constexpr u64 THREAD_WAIT_NS = 30'000'000'000ull;

} // namespace

int blokfalMain() {
    Game& game = Game::get();
    // The settings pages' working copy starts as the settings just loaded.
    BaseSettings::discardEdits();
    Sound::get(); // the sound files are read now, not at the first sound
    game.pushState(std::make_unique<MainMenu>(), false, false);
    // One notice per store that failed to load; the last pushed is seen first. The records
    // load in the background: a failure reported after this check shows no notice.
    if (game.getConfig().failed()) {
        game.pushState(std::make_unique<LoadFailed>(LoadFailed::CONFIG), false, false);
    }
    if (game.getGames().failed()) {
        game.pushState(std::make_unique<LoadFailed>(LoadFailed::GAMES), false, false);
    }
    if (game.getKeybinds().failed()) {
        game.pushState(std::make_unique<LoadFailed>(LoadFailed::KEYBINDS), false, false);
    }

    u64 last = svcGetSystemTick();
    while (aptMainLoop()) {
        if (game.exit) {
            break;
        }
        hidScanInput();
        u64 now = svcGetSystemTick();
        u64 elapsed = now - last;
        last = now;
        double dt = (elapsed / TICKS_PER_MSEC) / 1000.0;
        game.update(dt);
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        game.draw();
        C3D_FrameEnd(0);
    }

    Games& games = game.getGames();
    threadJoin(games.getLoadThread(), THREAD_WAIT_NS);
    threadJoin(games.getSaveThread(), THREAD_WAIT_NS);
    return 0;
}
