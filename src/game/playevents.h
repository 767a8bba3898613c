// PlayEvents: what happened in one frame of play, as the rules report it.
#pragma once

#include <cstdint>

struct PlayEvents {
    enum Event : uint32_t {
        MOVED = 1u << 0,            // a sideways step
        ROTATED = 1u << 1,          // a quarter turn, kicked or not
        ROTATION_REFUSED = 1u << 2, // a turn asked for that every kick test refused
        SOFT_DROP_STEP = 1u << 3,   // the held soft drop moved the piece down
        HARD_DROP = 1u << 4,
        LOCKED = 1u << 5,
        ROWS_CLEARED = 1u << 6, // by the lock; how many in `rows`
        HELD = 1u << 7,
        TOPPED_OUT = 1u << 8, // the game is lost
        FINISHED = 1u << 9,   // the sprint's goal is reached
        PAUSED = 1u << 10,    // START asked for the pause
        RESTARTED = 1u << 11, // a new game in the same rules
        CLOCK_RAN = 1u << 12, // a running sprint frame: its progress was taken
    };

    uint32_t bits = 0;
    uint32_t rows = 0;

    bool has(Event event) const { return (bits & event) != 0; }
    void add(Event event) { bits |= event; }
    void clear() { *this = PlayEvents{}; }
};
