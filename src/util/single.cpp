// Single: the single objects, linked in the order they were made.
#include "util/single.h"

namespace {

Single* latest = nullptr;

} // namespace

void Single::enlist() {
    next = latest;
    latest = this;
}

void Single::startOverAll() {
    for (Single* single = latest; single != nullptr; single = single->next) {
        single->end();
    }
}
