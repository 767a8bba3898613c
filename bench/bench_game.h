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
// One pass of the frame loop: scan (holding `held`, touching at x, y when touched), update,
// draw both screens, end the frame, which repaints what changed on the canvas.
void frame(uint32_t held = 0, bool touched = false, uint16_t x = 0, uint16_t y = 0);
// The replay of a sprint of `goal` lines played by a simple placer at the real game (its
// file's bytes); empty when the placer topped out.
std::string const& replayOf(uint16_t goal);
// The game's store holding n random records in the table's order, written to its file
// (dataFile("games.mp")) too; the file's size.
size_t prepareRecords(size_t n);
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
