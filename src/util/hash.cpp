// MurmurHash64A (Austin Appleby's 64-bit variant for 64-bit platforms).
#include "util/hash.h"

namespace {

// Folds the bytes into a 64-bit state eight at a time, then the up to seven left over, and ends
// with a final mix. The arithmetic is unsigned and wraps by design. Words are put together byte by
// byte, so neither the alignment of the data nor the machine's byte order changes the result.
constexpr uint64_t SEED = 0xe17a1465;
constexpr uint64_t M = 0xc6a4a7935bd1e995ull;
constexpr int R = 47;

uint64_t readLittleEndian64(unsigned char const* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

} // namespace

uint64_t StringHash::hash64(StringView view) {
    auto const* data = reinterpret_cast<unsigned char const*>(view.data);
    size_t len = view.size;
    uint64_t h = SEED ^ (len * M);

    size_t blocks = len / 8;
    for (size_t i = 0; i < blocks; ++i) {
        uint64_t k = readLittleEndian64(data + i * 8);
        k *= M;
        k ^= k >> R;
        k *= M;
        h ^= k;
        h *= M;
    }

    unsigned char const* tail = data + blocks * 8;
    // For 11 bytes, one block is done and 11 & 7 = 3 enters at case 3, falling through to tail[0].
    // The multiplication in case 1 thus runs once for any tail, and not at all without one.
    switch (len & 7) {
    case 7:
        h ^= uint64_t(tail[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= uint64_t(tail[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= uint64_t(tail[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= uint64_t(tail[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= uint64_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint64_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint64_t(tail[0]);
        h *= M;
    }

    h ^= h >> R;
    h *= M;
    h ^= h >> R;
    return h;
}
