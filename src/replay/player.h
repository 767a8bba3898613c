// ReplayPlayer: runs a replay's sprint again, frame by frame, from the replay alone.
#pragma once

#include <cstdint>
#include <memory>

#include "game/playevents.h"
#include "replay/replay.h"

class Sprint;

class ReplayPlayer {
public:
    // Builds the sprint as the run began: seeded from the replay, under its rules.
    explicit ReplayPlayer(Replay replay);
    ~ReplayPlayer();
    ReplayPlayer(ReplayPlayer const&) = delete;
    ReplayPlayer& operator=(ReplayPlayer const&) = delete;

    // Plays the next recorded frame (one call, one frame) on the sprint's rules; no screen
    // opens. False, doing nothing, once the run is over.
    bool step();
    // The frame of the finish has been played (the sprint shows its final progress), or
    // the frames are used up.
    bool over() const;
    // The goal was reached.
    bool finished() const;
    // What happened in the frame played last.
    PlayEvents const& events() const;

    Sprint const& sprint() const { return *replayed; }
    Replay const& replay() const { return data; }
    uint32_t framesPlayed() const { return cursor.position(); }

    // What the run came to: its time, pieces and pieces per second, as the finish computes
    // them; and whether they are the record's, bit for bit.
    double time() const;
    uint32_t pieces() const;
    double pps() const;
    bool matchesRecord() const;

private:
    Replay data;
    Replay::Cursor cursor;
    std::unique_ptr<Sprint> replayed;
    bool finishPlayed = false;
};
