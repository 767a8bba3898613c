// ReplayRecorder: what a sprint's current run reads, frame by frame, kept for its replay.
#pragma once

#include <cstdint>

#include "config/games.h"
#include "game/frameinput.h"
#include "game/playrules.h"
#include "replay/replay.h"

class ReplayRecorder {
public:
    // A new run, dealt from the generator state `seed`, under `rules`.
    void start(uint64_t seed, uint16_t goal, PlayRules const& rules);
    // The input this frame plays; called first in the frame.
    void frame(FrameInput const& in);
    // The run finished with this record: its replay is written beside the records. False when
    // it was recorded but could not be written.
    bool finish(SavedGame const& record, uint32_t pieces);

private:
    bool on = false;
    Replay replay;
};
