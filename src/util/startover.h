// Starting the program's single objects over (the log, the game, the block sheet): for
// in-process tests, each on an SD folder of its own, which must find what a fresh program
// finds. Nothing in the game itself starts over.
#pragma once

#include <atomic>

// Held by a single object beside itself: due() tells it, at its next use, that it is to be
// built anew.
class StartOver {
public:
    StartOver();
    // True once after each all() since this was made or last due (for exactly one
    // of concurrent callers).
    bool due();

    // Every single object is built anew at its next use. Never while another thread uses
    // one of them.
    static void all();

private:
    std::atomic<unsigned> seen;
};
