// The benchmarks' game: the tests' folders and frame pass, on a device that draws.
#include "bench_game.h"

#include "alloc_count.h"
#include "platform/testhooks.h"
#include "support/support.h"

namespace bench {

namespace {

testsupport::TempDir& sdFolder() {
    static testsupport::TempDir folder;
    return folder;
}

} // namespace

Game& game() {
    // The initializer runs once, on the first call, so the device is set up ahead of Game::get();
    // later calls only return the pointer.
    static Game* instance = [] {
        host::initForBenchmark(sdFolder().path(), testsupport::buildRomfs());
        return &Game::get();
    }();
    return *instance;
}

std::string dataFile(std::string const& name) {
    game();
    return sdFolder() / ("3ds/blokfal/" + name);
}

void frame(uint32_t held, bool touched, uint16_t x, uint16_t y) {
    game();
    // The step is a fixed sixtieth of a second, however long the pass really takes.
    testsupport::runFrame(held, 1.0 / 60.0, touched, x, y);
}

AllocationsPerIteration::AllocationsPerIteration(benchmark::State& state)
    : state(state), start(alloccount::calls()) {}

AllocationsPerIteration::~AllocationsPerIteration() {
    // Read before the counter is stored, as adding a map entry can itself allocate. Counting
    // starts at construction, so build this after any warm-up: 1200 calls over 600 iterations give
    // 2.
    const uint64_t calls = alloccount::calls() - start;
    state.counters["allocs/iter"] =
        state.iterations() > 0 ? double(calls) / double(state.iterations()) : 0.0;
}

} // namespace bench
