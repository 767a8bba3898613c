// Gameplay costs: row clearing and a bag from the generator.
#include <benchmark/benchmark.h>

#include "game/board.h"
#include "game/round.h"

namespace {

// Four full rows at the bottom under a ragged stack: the worst single lock.
void BM_ClearFourLines(benchmark::State& state) {
    Board board(10, 20);
    for (auto _ : state) {
        board.reset();
        for (unsigned y = 10; y < 20; ++y) {
            for (unsigned x = 0; x < 10; ++x) {
                if (y >= 16 || (x + y) % 3 != 0) {
                    board.at(x, y) = PieceType::T;
                }
            }
        }
        board.clearLines();
        benchmark::DoNotOptimize(board.cells.data());
    }
}
BENCHMARK(BM_ClearFourLines);

void BM_NewBag(benchmark::State& state) {
    uint64_t rng = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Round::newBag(rng));
    }
}
BENCHMARK(BM_NewBag);

} // namespace
