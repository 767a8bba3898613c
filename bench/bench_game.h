// The game for benchmarks: one headless device that draws every frame onto its canvas,
// a temporary SD folder, and one pass of the frame loop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "game.h"

namespace bench {

// The game, set up on first use (with the build's romfs and an empty SD folder).
Game& game();
// "<sd>/3ds/blokfal/" + name
std::string dataFile(std::string const& name);
// One pass of the frame loop: scan (holding `held`), update, draw both screens, end the
// frame, which draws both screens in full onto the canvas.
void frame(uint32_t held = 0);
// Heap calls made in the measured loop, per iteration, beside the timings.
class AllocationsPerIteration {
public:
    explicit AllocationsPerIteration(benchmark::State& state);
    ~AllocationsPerIteration();

private:
    benchmark::State& state;
    uint64_t start;
};

} // namespace bench
