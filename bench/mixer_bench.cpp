// The audio callback's work: one 512-sample block at 48 kHz with every game channel busy.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "audio/mixer.h"

namespace {

void mixBusyBlock(benchmark::State& state) {
    platform::Mixer mixer;
    std::vector<s16> samples(220500, 1000); // ten seconds at 22050 Hz
    std::deque<ndspWaveBuf> bufs(8);
    std::vector<s16> out(512);
    for (auto _ : state) {
        // Kept busy: a buffer that ends is queued again (eight checks, a few locks).
        for (int c = 0; c < 8; ++c) {
            ndspWaveBuf& b = bufs[size_t(c)];
            if (!mixer.playing(c)) {
                b.data_pcm16 = samples.data();
                b.nsamples = u32(samples.size());
                mixer.add(c, &b);
            }
        }
        mixer.mix(out.data(), int(out.size()), platform::OUTPUT_RATE);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(mixBusyBlock);

} // namespace
