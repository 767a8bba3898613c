// Starting the single objects over: one count of start-overs, each object's last seen one.
#include "util/startover.h"

namespace {

std::atomic<unsigned> startOvers{0};

} // namespace

StartOver::StartOver() : seen(startOvers.load()) {}

bool StartOver::due() {
    unsigned const now = startOvers.load(std::memory_order_relaxed);
    unsigned was = seen.load(std::memory_order_relaxed);
    return was != now && seen.compare_exchange_strong(was, now);
}

void StartOver::all() {
    startOvers.fetch_add(1);
}
