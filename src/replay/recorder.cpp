// ReplayRecorder: the run's frames as it played them, and its replay written at the finish.
#include "replay/recorder.h"

#include "replay/replays.h"

void ReplayRecorder::start(uint64_t seed, uint16_t goal, PlayRules const& rules) {
    on = true;
    // Ten minutes of frames, each unlike the last: a sprint records without allocating. Pages
    // never written are never made resident.
    constexpr size_t RESERVED_FRAMES = 60 * 60 * 10;
    replay.clear();
    replay.reserve(RESERVED_FRAMES);
    replay.seed = seed;
    replay.goal = goal;
    replay.das = rules.das;
    replay.arr = rules.arr;
    replay.dropTimer = rules.dropTimer;
    replay.binds = rules.binds;
}

void ReplayRecorder::frame(FrameInput const& in) {
    if (!on) {
        return;
    }
    if (replay.frameCount() >= Replay::MAX_FRAMES) {
        // Longer than any replay is kept: this run gets none.
        on = false;
        replay = Replay{};
        return;
    }
    replay.append(in.held, in.down, in.touch, in.dt);
}

bool ReplayRecorder::finish(SavedGame const& record, uint32_t pieces) {
    if (!on) {
        return true;
    }
    on = false;
    replay.record = record;
    replay.pieces = pieces;
    return Replays::save(replay);
}
