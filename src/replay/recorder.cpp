// ReplayRecorder: the run's frames from the seam, and its replay written at the finish.
#include "replay/recorder.h"

#include <utility>

#include "game.h"
#include "platform/hid.h"
#include "replay/replays.h"

void ReplayRecorder::start(uint64_t seed, uint16_t goal) {
    Game const& game = Game::get();
    on = !game.playSettingsLent();
    replay = Replay{};
    if (!on) {
        return;
    }
    // Settings cannot change during a sprint (their screens are reached from the menu
    // only), so those at the start are the run's.
    BaseConfig const& config = game.getConfig();
    replay.seed = seed;
    replay.goal = goal;
    replay.das = config.das;
    replay.arr = config.arr;
    replay.dropTimer = config.dropTimer;
    Keybinds const& keybinds = game.getConfig().getKeybinds();
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        replay.binds[a] = static_cast<uint32_t>(keybinds.get(static_cast<Keybinds::Action>(a)));
    }
}

void ReplayRecorder::frame(double dt) {
    if (!on) {
        return;
    }
    if (replay.frameCount() >= Replay::MAX_FRAMES) {
        // Longer than any replay is kept: this run gets none.
        on = false;
        replay = Replay{};
        return;
    }
    touchPosition touch{0, 0};
    hidTouchRead(&touch);
    replay.append(hidKeysHeld(), hidKeysDown(), touch, dt);
}

void ReplayRecorder::finish(SavedGame const& record, uint32_t pieces) {
    if (!on) {
        return;
    }
    on = false;
    replay.record = record;
    replay.pieces = pieces;
    Replays::save(replay);
}
