// The records store at 10, 1,000, 100,000 and 1,000,000 records: loading the file (with
// the heap's peak beside the file's size), one push, one save (its peak beside the file
// and the list), and the main-thread frames that touch the whole list: the times table's
// first, and at 0, 100,000 and 1,000,000 records the sprint result's (push, save started,
// drawn) and the table's opened from it, each followed by the frames while the saver runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    if (prepared == n && games.all().size() == n) {
        return fileSize;
    }
    uint64_t rng = n;
    std::vector<SavedGame> records;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        records.push_back(randomRecord(rng, DATE + int64_t(i)));
    }
    games.replace(std::move(records));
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

using Clock = std::chrono::steady_clock;

size_t prepare(size_t n) {
    return bench::prepareRecords(n);
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The heap a save added at its peak, beside what it writes and what it reads: its most
// over the rounds, as "peak/(file+list)", and in megabytes.
class SavePeak {
public:
    SavePeak(size_t fileSize, size_t records)
        : read(double(fileSize + records * sizeof(SavedGame))) {}
    void start() {
        alloccount::resetPeak();
        before = alloccount::liveBytes();
    }
    void end() { most = std::max(most, double(alloccount::peakBytes() - before)); }
    void report(benchmark::State& state) const {
        state.counters["peak/(file+list)"] = most / read;
        state.counters["peak_MB"] = most / 1e6;
    }

private:
    double read;
    int64_t before = 0;
    double most = 0;
};

// The main thread's frames while a save ran, in milliseconds: the longest, the 99th
// percentile and the median, with how many there were per save.
class SavingFrames {
public:
    SavingFrames() { times.reserve(size_t(1) << 20); }
    // One unpaced frame after another until the saver has ended, each timed.
    void whileSaving(Games& games) {
        ++saves;
        while (games.getSaveThread() != nullptr) {
            add([] { bench::frame(); });
        }
    }
    template <class Frame>
    void add(Frame&& frame) {
        Clock::time_point const start = Clock::now();
        frame();
        times.push_back(msSince(start));
    }
    void report(benchmark::State& state) {
        if (times.empty()) {
            return;
        }
        state.counters["frames/save"] = double(times.size()) / double(std::max<size_t>(saves, 1));
        state.counters["frame_max_ms"] = *std::max_element(times.begin(), times.end());
        state.counters["frame_p99_ms"] = at(0.99);
        state.counters["frame_median_ms"] = at(0.5);
    }

private:
    double at(double fraction) {
        auto const nth = times.begin() + std::ptrdiff_t(fraction * double(times.size() - 1));
        std::nth_element(times.begin(), nth, times.end());
        return *nth;
    }
    std::vector<double> times;
    size_t saves = 0;
};

void BM_RecordsLoad(benchmark::State& state) {
    const size_t fileSize = prepare(size_t(state.range(0)));
    double peakRatio = 0;
    for (auto _ : state) {
        alloccount::resetPeak();
        const int64_t before = alloccount::liveBytes();
        {
            Games games;
            games.waitForLoad(30'000'000'000ull);
            benchmark::DoNotOptimize(games.all().size());
            peakRatio = double(alloccount::peakBytes() - before) / double(fileSize);
        }
    }
    state.counters["file_MB"] = double(fileSize) / 1e6;
    state.counters["peak/file"] = peakRatio;
}

// One push as Games::push makes it, into a copy of the store's list (sharing its chunks, as
// the saver's does) that starts over every so often so that it stays at n records.
void BM_RecordsPush(benchmark::State& state) {
    prepare(size_t(state.range(0)));
    Records const& stored = bench::game().getGames().all();
    Records records = stored;
    uint64_t rng = 7;
    int64_t pushed = 0;
    for (auto _ : state) {
        records.insert(randomRecord(rng, DATE));
        if (++pushed % 64 == 0) {
            state.PauseTiming();
            records = stored;
            state.ResumeTiming();
        }
    }
}

// Encoding and writing the file, on the saver thread, with the records the file holds
// merged in (all of them already in the list, as after an earlier save); the heap's peak
// beside the file and the list.
void BM_RecordsSave(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const size_t fileSize = prepare(n);
    Games& games = bench::game().getGames();
    SavePeak peak(fileSize, n);
    for (auto _ : state) {
        peak.start();
        games.save();
        games.waitForSave();
        peak.end();
    }
    peak.report(state);
}

// A sprint's result screen with a new record, drawn once.
void showResult(Game& game, Ingame* below, uint64_t& rng) {
    game.pushState(std::make_unique<SprintResults>(below, randomRecord(rng, DATE)), false, false);
    bench::frame();
}

// A 40-line sprint in play, the game's state; the result screens are built on it. One is
// shown and closed, its save awaited, before the rounds: the first in the process fills the
// text caches.
Ingame* sprintFinishedOnce(Game& game, uint64_t& rng) {
    auto sprint = std::make_unique<Sprint>(40);
    Ingame* below = sprint.get();
    game.setState(std::move(sprint), false, false);
    bench::frame();
    showResult(game, below, rng);
    game.popState(false, false);
    game.getGames().waitForSave();
    return below;
}

// The frame in which a sprint ends: the result screen is built (which stores the record
// and starts the save) and drawn (the time reported); then the result screen's frames
// while the saver writes the list, as the player sees them, and the heap's peak meanwhile.
// Each round adds a record.
void BM_RecordsResultFrame(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const size_t fileSize = prepare(n);
    Game& game = bench::game();
    Games& games = game.getGames();
    uint64_t rng = 11;
    Ingame* below = sprintFinishedOnce(game, rng);
    SavingFrames frames;
    SavePeak peak(fileSize, n);
    for (auto _ : state) {
        peak.start();
        Clock::time_point const start = Clock::now();
        frames.add([&] { showResult(game, below, rng); });
        state.SetIterationTime(msSince(start) / 1e3);
        frames.whileSaving(games);
        peak.end();
        game.popState(false, false);
        games.waitForSave();
    }
    frames.report(state);
    peak.report(state);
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

// The times table opened from a sprint's result while its save runs: the table's first
// frame (the time reported), then its frames until the saver has ended.
void BM_RecordsTableAfterFinish(benchmark::State& state) {
    prepare(size_t(state.range(0)));
    Game& game = bench::game();
    Games& games = game.getGames();
    uint64_t rng = 13;
    Ingame* below = sprintFinishedOnce(game, rng);
    SavingFrames frames;
    for (auto _ : state) {
        showResult(game, below, rng);
        Clock::time_point const start = Clock::now();
        frames.add([&] {
            game.pushState(std::make_unique<SprintTimes>(), false, false);
            bench::frame();
        });
        state.SetIterationTime(msSince(start) / 1e3);
        frames.whileSaving(games);
        game.popState(false, false);
        game.popState(false, false);
        games.waitForSave();
    }
    frames.report(state);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

// A few rounds each, as every one saves the whole list (and adds a record to it).
void savingRounds(benchmark::internal::Benchmark* b, int64_t records, int64_t rounds) {
    b->Arg(records)->Iterations(rounds)->Unit(benchmark::kMillisecond)->UseManualTime();
}
void noRecords(benchmark::internal::Benchmark* b) {
    savingRounds(b, 0, 40);
}
void manyRecords(benchmark::internal::Benchmark* b) {
    savingRounds(b, 100000, 10);
}
void aMillionRecords(benchmark::internal::Benchmark* b) {
    savingRounds(b, 1000000, 5);
}

BENCHMARK(BM_RecordsLoad)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_RecordsPush)->Apply(sizes);
BENCHMARK(BM_RecordsSave)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_RecordsResultFrame)->Apply(noRecords);
BENCHMARK(BM_RecordsResultFrame)->Apply(manyRecords);
BENCHMARK(BM_RecordsResultFrame)->Apply(aMillionRecords);
BENCHMARK(BM_RecordsTableFrame)->Apply(sizes);
BENCHMARK(BM_RecordsTableAfterFinish)->Apply(noRecords);
BENCHMARK(BM_RecordsTableAfterFinish)->Apply(manyRecords);
BENCHMARK(BM_RecordsTableAfterFinish)->Apply(aMillionRecords);

} // namespace
