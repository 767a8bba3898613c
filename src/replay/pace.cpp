// ReplayPace: how many recorded frames a replay's viewer plays in each of its frames.
#include "replay/pace.h"

namespace {

// Half frames per frame, and how each pace is shown.
constexpr unsigned HALVES[] = {1, 2, 4, 8};
constexpr char const* NAMES[] = {"\u00BD\u00D7", "1\u00D7", "2\u00D7", "4\u00D7"};
constexpr unsigned PACES = sizeof HALVES / sizeof HALVES[0];

} // namespace

unsigned ReplayPace::update(uint32_t down) {
    if ((down & FASTER) != 0 && pace + 1 < PACES) {
        ++pace;
        owed = 0;
    } else if ((down & SLOWER) != 0 && pace > 0) {
        --pace;
        owed = 0;
    }
    if ((down & STEP) != 0) {
        isPaused = true;
        return 1;
    }
    if ((down & PAUSE) != 0) {
        isPaused = !isPaused;
        owed = 0;
    }
    if (isPaused) {
        return 0;
    }
    owed += HALVES[pace];
    unsigned const frames = owed / 2;
    owed %= 2;
    return frames;
}

char const* ReplayPace::name() const {
    return NAMES[pace];
}
