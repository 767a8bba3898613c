// ReplayRecorder: what a sprint's current run reads, frame by frame, kept for its replay.
#pragma once

#include <cstdint>

#include "config/games.h"
#include "replay/replay.h"

class ReplayRecorder {
public:
    // A new run, dealt from the generator state `seed`, under the live settings. Records
    // nothing while a replay lends its settings: that game is a replay already.
    void start(uint64_t seed, uint16_t goal);
    // The input this frame reads (at the seam) and its time; called first in the frame.
    void frame(double dt);
    // The run finished with this record: its replay is written beside the records.
    void finish(SavedGame const& record, uint32_t pieces);

private:
    bool on = false;
    Replay replay;
};
