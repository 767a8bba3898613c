// The records store at 10, 1,000, 100,000 and 1,000,000 records: loading the file (with
// the heap's peak beside the file's size), one push, one save, and the two main-thread
// frames that touch the whole list: the sprint result's (push, save started, drawn) and
// the times table's first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "alloc_count.h"
#include "bench_game.h"
#include "config/games.h"
#include "config/mpack.h"
#include "states/sprint.h"
#include "states/sprintresults.h"
#include "states/sprinttimes.h"

namespace {

constexpr int64_t DATE = 1700000000;

uint64_t nextRandom(uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
}

SavedGame randomRecord(uint64_t& rng, int64_t date) {
    const uint64_t r = nextRandom(rng);
    const uint16_t goals[] = {20, 20, 20, 20, 20, 40, 40, 40, 40, 100};
    return SavedGame{20.0 + double(r % 100000) / 1000.0, 1.0 + double(r % 300) / 100.0, date,
                     goals[r % 10]};
}

} // namespace

// The game's store holding n records in the table's order, written to its file too.
// Returns the file's size.
size_t bench::prepareRecords(size_t n) {
    static size_t prepared = 0, fileSize = 0;
    Games& games = bench::game().getGames();
    games.waitForSave();
    std::vector<SavedGame>& records = games.all();
    if (prepared == n && records.size() == n) {
        return fileSize;
    }
    uint64_t rng = n;
    records.clear();
    records.shrink_to_fit();
    for (size_t i = 0; i < n; ++i) {
        records.push_back(randomRecord(rng, DATE + int64_t(i)));
    }
    std::stable_sort(records.begin(), records.end());
    mpack_writer_t writer;
    games.serialize(writer);
    FILE* file = std::fopen(bench::dataFile("games.mp").c_str(), "wb");
    std::fwrite(writer.data(), 1, writer.size(), file);
    std::fclose(file);
    prepared = n;
    fileSize = writer.size();
    return fileSize;
}

namespace {

size_t prepare(size_t n) {
    return bench::prepareRecords(n);
}

void BM_RecordsLoad(benchmark::State& state) {
    const size_t fileSize = prepare(size_t(state.range(0)));
    double peakRatio = 0;
    for (auto _ : state) {
        alloccount::resetPeak();
        const int64_t before = alloccount::liveBytes();
        {
            Games games;
            games.waitForLoad(30'000'000'000ull);
            benchmark::DoNotOptimize(games.all().data());
            peakRatio = double(alloccount::peakBytes() - before) / double(fileSize);
        }
    }
    state.counters["file_MB"] = double(fileSize) / 1e6;
    state.counters["peak/file"] = peakRatio;
}

void BM_RecordsPush(benchmark::State& state) {
    prepare(size_t(state.range(0)));
    Games& games = bench::game().getGames();
    uint64_t rng = 7;
    for (auto _ : state) {
        games.push(randomRecord(rng, DATE));
        state.PauseTiming();
        std::vector<SavedGame>& records = games.all();
        records.erase(std::find_if(records.begin(), records.end(),
                                   [](SavedGame const& g) { return g.date == DATE; }));
        state.ResumeTiming();
    }
}

// Encoding and writing the file, on the saver thread.
void BM_RecordsSave(benchmark::State& state) {
    prepare(size_t(state.range(0)));
    Games& games = bench::game().getGames();
    for (auto _ : state) {
        games.save();
        games.waitForSave();
    }
}

// The frame in which a sprint ends: the result screen is built (which stores the record
// and starts the save) and drawn.
void BM_RecordsResultFrame(benchmark::State& state) {
    prepare(size_t(state.range(0)));
    Game& game = bench::game();
    Games& games = game.getGames();
    auto sprint = std::make_unique<Sprint>(40);
    Ingame* below = sprint.get();
    game.setState(std::move(sprint), false, false);
    bench::frame();
    uint64_t rng = 11;
    for (auto _ : state) {
        game.pushState(std::make_unique<SprintResults>(below, randomRecord(rng, DATE)), false,
                       false);
        bench::frame();
        state.PauseTiming();
        game.popState(false, false);
        games.waitForSave();
        std::vector<SavedGame>& records = games.all();
        records.erase(std::find_if(records.begin(), records.end(),
                                   [](SavedGame const& g) { return g.date == DATE; }));
        state.ResumeTiming();
    }
}

// The frame in which the times table opens.
void BM_RecordsTableFrame(benchmark::State& state) {
    prepare(size_t(state.range(0)));
    Game& game = bench::game();
    for (auto _ : state) {
        game.pushState(std::make_unique<SprintTimes>(), false, false);
        bench::frame();
        state.PauseTiming();
        game.popState(false, false);
        state.ResumeTiming();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RecordsLoad)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_RecordsPush)->Apply(sizes);
BENCHMARK(BM_RecordsSave)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_RecordsResultFrame)->Apply(sizes);
BENCHMARK(BM_RecordsTableFrame)->Apply(sizes);

} // namespace
