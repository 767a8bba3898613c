// Whole processes: the real binary started headless until the end of its first frame (and
// its exit), beside an empty program started the same way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_game.h"
#include "support/process.h"

namespace {

// Wall time from the spawn to the exit, in seconds; negative when it could not start.
double runProcess(std::vector<std::string> const& args) {
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = testsupport::spawn({args});
    if (pid < 0) {
        return -1;
    }
    testsupport::waitFor(pid);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void timeRuns(benchmark::State& state, std::vector<std::string> const& args) {
    for (auto _ : state) {
        double const seconds = runProcess(args);
        if (seconds < 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

std::filesystem::path buildDir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
}

void BM_EmptyProcess(benchmark::State& state) {
    timeRuns(state, {"/bin/true"});
}
BENCHMARK(BM_EmptyProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up, the first frame and the exit, with a records file of 0, 100,000 and 1,000,000
// records (headless waits for their load before its first frame).
void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string sd = (std::filesystem::temp_directory_path() /
                            ("blokfal-bench-start-" + std::to_string(getpid())))
                               .string();
    std::filesystem::remove_all(sd);
    std::filesystem::create_directories(sd + "/3ds/blokfal");
    if (state.range(0) > 0) {
        bench::prepareRecords(size_t(state.range(0)));
        std::filesystem::copy_file(bench::dataFile("games.mp"), sd + "/3ds/blokfal/games.mp");
    }
    timeRuns(state, {(buildDir() / "blokfal").string(), "--headless", "--frames", "1", "--sdmc", sd,
                     "--romfs", (buildDir() / "romfs").string()});
    std::filesystem::remove_all(sd);
}
BENCHMARK(BM_StartToFirstFrame)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
