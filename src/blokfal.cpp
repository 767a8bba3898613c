// The game's entry: start-up screens, the frame loop, the wait for record threads.
#include "blokfal.h"

#include <memory>

#include "game.h"
#include "platform/apt.h"
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/startup.h"
#include "platform/svc.h"
#include "replay/replays.h"
#include "sound.h"
#include "states/base.h"
#include "states/loadfailed.h"
#include "states/mainmenu.h"

namespace {

// Headless, the records notice is decided before the first frame, so that identical starts
// show the same screens; a load that takes longer (storage that stalls), or any in a
// window, which shows its first picture at once, brings its notice when it ends.
constexpr u64 START_WAIT_NS = 5'000'000'000ull;

// Frame times from the system tick, in whole milliseconds.
class TickTimer : public FrameTimer {
public:
    double lap() override {
        u64 now = svcGetSystemTick();
        u64 elapsed = now - last;
        last = now;
        return (elapsed / TICKS_PER_MSEC) / 1000.0;
    }

private:
    u64 last = svcGetSystemTick();
};

} // namespace

void blokfalFrame(FrameTimer& timer) {
    Game& game = Game::get();
    // A records load that outlasted the start-up wait, ending now.
    Games& games = game.getGames();
    if (games.takeLoaded() && games.failed()) {
        game.pushState(std::make_unique<LoadFailed>(LoadFailed::GAMES, games.heldBack()), false,
                       false);
    }
    hidScanInput();
    game.update(timer.lap());
    C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
    game.draw();
    C3D_FrameEnd(0);
}

int blokfalMain() {
    Game& game = Game::get();
    // The settings pages' working copy starts as the settings just loaded.
    BaseSettings::discardEdits();
    Sound::get(); // the sound files are read now, not at the first sound
    Replays::removeStale();
    Games& games = game.getGames();
    games.waitForLoad(startupWaitsForLoads() ? START_WAIT_NS : 0);
    game.pushState(std::make_unique<MainMenu>(), false, false);
    // One notice per store that failed to load; the last pushed is seen first.
    if (game.getConfig().failed()) {
        game.pushState(
            std::make_unique<LoadFailed>(LoadFailed::CONFIG, game.getConfig().heldBack()), false,
            false);
    }
    if (games.failed()) {
        game.pushState(std::make_unique<LoadFailed>(LoadFailed::GAMES, games.heldBack()), false,
                       false);
    }
    if (game.getKeybinds().failed()) {
        game.pushState(
            std::make_unique<LoadFailed>(LoadFailed::KEYBINDS, game.getKeybinds().heldBack()),
            false, false);
    }

    TickTimer timer;
    while (aptMainLoop()) {
        if (game.exit) {
            break;
        }
        blokfalFrame(timer);
    }

    // However long the card takes: giving up would lose the records not yet written.
    games.finish();
    return 0;
}
