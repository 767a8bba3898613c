// The benchmarks' game: device, folders and the frame loop pass.
#include "bench_game.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "alloc_count.h"
#include "blokfal.h"
#include "platform/testhooks.h"

namespace bench {

namespace {

std::string& sdFolder() {
    static std::string folder;
    return folder;
}

} // namespace

Game& game() {
    static Game* instance = [] {
        const std::filesystem::path build =
            std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
        const std::filesystem::path sd = std::filesystem::temp_directory_path() /
                                         ("blokfal-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(sd);
        std::filesystem::create_directories(sd);
        sdFolder() = sd.string();
        host::initForBenchmark(sd.string(), (build / "romfs").string());
        std::atexit([] { std::filesystem::remove_all(sdFolder()); });
        return &Game::get();
    }();
    return *instance;
}

std::string dataFile(std::string const& name) {
    game();
    return sdFolder() + "/3ds/blokfal/" + name;
}

void frame(uint32_t held) {
    game();
    FixedTimer timer(1.0 / 60.0);
    host::setNextScan(held);
    blokfalFrame(timer);
}

AllocationsPerIteration::AllocationsPerIteration(benchmark::State& state)
    : state(state), start(alloccount::calls()) {}

AllocationsPerIteration::~AllocationsPerIteration() {
    const uint64_t calls = alloccount::calls() - start;
    state.counters["allocs/iter"] =
        state.iterations() > 0 ? double(calls) / double(state.iterations()) : 0.0;
}

} // namespace bench
