// Fuzzes the sound effects' WAV reader: any bytes are read without harm, and a file taken has
// samples, no more than its bytes hold, at a rate the mixer plays.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "util/wav.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::vector<unsigned char> const file(data, data + size);
    std::vector<int16_t> samples;
    float rate = 0;
    char const* problem = parseWav(file, samples, rate);
    if (problem != nullptr) {
        require(problem[0] != '\0', "a refusal says why");
        return 0;
    }
    require(!samples.empty(), "a file taken has samples");
    require(samples.size() * 2 <= size, "no more samples than the bytes hold");
    require(rate >= 8000 && rate <= 48000, "a rate the mixer plays");
    return 0;
}
