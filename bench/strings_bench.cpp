// Costs of text keys: hashing a key and copying a looked-up text.
#include <benchmark/benchmark.h>

#include "util/hash.h"
#include "util/string.h"

namespace {

void BM_StringHash(benchmark::State& state) {
    StringView key("sprint.times.table.lines");
    for (auto _ : state) {
        benchmark::DoNotOptimize(StringHash{}(key));
    }
}
BENCHMARK(BM_StringHash);

// What every catalog look-up returns: a fresh copy of the text.
void BM_StringCopy(benchmark::State& state) {
    String text("Lines: %u/%u\nTime: %.3fs\nPPS: %.2f");
    for (auto _ : state) {
        String copy(text);
        benchmark::DoNotOptimize(copy.raw());
    }
}
BENCHMARK(BM_StringCopy);

} // namespace
