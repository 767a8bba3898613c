// Gameplay costs: row clearing, a bag from the generator, and one whole frame of play.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game.h"
#include "game/board.h"
#include "platform/c3d.h"
#include "platform/hid.h"
#include "platform/host.h"
#include "states/ingame.h"
#include "states/playing.h"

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
        benchmark::DoNotOptimize(Ingame::newBag(rng));
    }
}
BENCHMARK(BM_NewBag);

// One pass of the frame loop on a running normal game, headless: scan, update, draw both
// screens, end the frame (which renders the canvas). Hard drops keep pieces coming.
void BM_PlayingFrame(benchmark::State& state) {
    std::filesystem::path const build =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
    std::string const sd = (std::filesystem::temp_directory_path() / "blokfal-bench-sd").string();
    host::initForTest(sd, (build / "romfs").string());
    Game& game = Game::get();
    auto playing = std::make_unique<Playing>();
    Ingame& ingame = *playing;
    game.setState(std::move(playing), false, false);
    long frame = 0;
    for (auto _ : state) {
        // A hard drop every 8 frames; a new game before the stack can top out.
        host::setNextScan(frame % 8 == 0 ? static_cast<u32>(KEY_DUP) : 0u);
        if (frame % 40 == 39) {
            ingame.reset();
        }
        hidScanInput();
        game.update(1.0 / 60.0);
        C3D_FrameBegin(C3D_FRAME_SYNCDRAW);
        game.draw();
        C3D_FrameEnd(0);
        ++frame;
    }
    std::filesystem::remove_all(sd);
}
BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMicrosecond);

} // namespace
