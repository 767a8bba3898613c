// Whole frames: scan, update, both screens drawn and rendered in full onto the canvas,
// for play on a half-filled board, the idle main menu and the times table; and the
// game's own update alone. Heap calls per frame are counted beside each.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloc_count.h"
#include "bench_game.h"
#include "config/games.h"
#include "platform/hid.h"
#include "platform/testhooks.h"
#include "states/mainmenu.h"
#include "states/playing.h"
#include "states/sprinttimes.h"

namespace {

constexpr int WARM_UP_FRAMES = 120;

// Rows 10 to 19 filled but for one hole each, so no row ever clears.
void fillHalf(Board& board) {
    board.reset();
    for (unsigned y = board.height / 2; y < board.height; ++y) {
        for (unsigned x = 0; x < board.width; ++x) {
            if (x != (y * 3) % board.width) {
                board.at(x, y) = PieceType(1 + (x + y) % 7);
            }
        }
    }
}

// Sixteen taps a second, left and right by turns, while the piece falls, and a hard drop
// each second, so pieces lock and new ones come; every four seconds the board and the
// piece start over, before the stack can top out.
uint32_t playInput(long frame, Ingame& ingame, std::vector<PieceType> const& cells) {
    if (frame % 240 == 0) {
        ingame.getBoard().cells = cells;
        ingame.getPiece().reset(ingame.getPiece().type);
    }
    if (frame % 60 == 30) {
        return KEY_DUP;
    }
    switch (frame % 8) {
    case 0:
        return KEY_DLEFT;
    case 4:
        return KEY_DRIGHT;
    default:
        return 0;
    }
}

Ingame& startPlaying(std::vector<PieceType>& cells) {
    bench::game(); // the device comes before the first screen
    auto playing = std::make_unique<Playing>();
    Ingame& ingame = *playing;
    bench::game().setState(std::move(playing), false, false);
    fillHalf(ingame.getBoard());
    cells = ingame.getBoard().cells;
    return ingame;
}

void BM_PlayingFrame(benchmark::State& state) {
    std::vector<PieceType> cells;
    Ingame& ingame = startPlaying(cells);
    long frame = 0;
    for (; frame < WARM_UP_FRAMES; ++frame) {
        bench::frame(playInput(frame, ingame, cells));
    }
    bench::AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        bench::frame(playInput(frame++, ingame, cells));
    }
}
BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMicrosecond);

void BM_IngameUpdate(benchmark::State& state) {
    std::vector<PieceType> cells;
    Ingame& ingame = startPlaying(cells);
    long frame = 0;
    for (; frame < WARM_UP_FRAMES; ++frame) {
        bench::frame(playInput(frame, ingame, cells));
    }
    bench::AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        host::setNextScan(playInput(frame++, ingame, cells));
        hidScanInput();
        ingame.update(1.0 / 60.0);
    }
}
BENCHMARK(BM_IngameUpdate)->Unit(benchmark::kMicrosecond);

void BM_MenuFrame(benchmark::State& state) {
    bench::game();
    bench::game().setState(std::make_unique<MainMenu>(), false, false);
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        bench::frame();
    }
    bench::AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        bench::frame();
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// A hundred records, the table standing still.
void BM_TimesTableFrame(benchmark::State& state) {
    std::vector<SavedGame>& records = bench::game().getGames().all();
    records.clear();
    for (int i = 0; i < 100; ++i) {
        records.push_back(
            SavedGame{20.0 + i * 0.37, 2.0, 1700000000 + i, uint16_t(i % 3 ? 40 : 20)});
    }
    bench::game().setState(std::make_unique<SprintTimes>(), false, false);
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        bench::frame();
    }
    bench::AllocationsPerIteration allocations(state);
    for (auto _ : state) {
        bench::frame();
    }
    records.clear();
}
BENCHMARK(BM_TimesTableFrame)->Unit(benchmark::kMicrosecond);

} // namespace
