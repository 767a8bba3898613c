// WAV files: walking the RIFF chunks to the format and the samples.
#include "util/wav.h"

#include <cstddef>
#include <cstring>

namespace {

// Steps from chunk to chunk after the 12-byte header, passing over unknown kinds, until the
// samples are found or the file ends. The format chunk must come first, as it sets the rate and
// allows the data chunk to be read. le32 and le16 build numbers from single bytes, whatever the
// machine's byte order.
uint32_t le32(unsigned char const* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(unsigned char const* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

char const* parseWav(std::vector<unsigned char> const& file, std::vector<int16_t>& samples,
                     float& rate) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        return "not a WAV file";
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        unsigned char const* chunk = file.data() + at;
        uint32_t const size = le32(chunk + 4);
        // The loop condition ensures at + 8 fits in the file, so this subtraction cannot wrap,
        // whereas adding a huge size to at could.
        if (size > file.size() - at - 8) {
            return "truncated";
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                return "bad format chunk";
            }
            uint32_t const hz = le32(chunk + 12);
            if (le16(chunk + 8) != 1 || le16(chunk + 10) != 1 || le16(chunk + 22) != 16) {
                return "not mono 16-bit PCM";
            }
            if (hz < 8000 || hz > 48000) {
                return "unusual sample rate";
            }
            rate = float(hz);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return "samples before the format";
            }
            // An odd last byte is dropped: a size of 5 gives 2 samples.
            samples.resize(size / 2);
            for (size_t i = 0; i < samples.size(); ++i) {
                samples[i] = int16_t(le16(chunk + 8 + 2 * i));
            }
            return samples.empty() ? "no samples" : nullptr;
        }
        // Chunks are padded to an even length, and the size does not count the padding: a size of
        // 5 advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return "no samples";
}
