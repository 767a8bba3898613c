// Fuzzes the replay decoder: any bytes decode without harm; a replay taken is exactly what
// the encoder writes for it, and its frames walk to the end and play without harm. Each
// input is tried as it is and with its closing check made to fit, so that mutations reach
// the checks behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "config/mpack.h"
#include "fuzz_support.h"
#include "game.h"
#include "replay/player.h"
#include "replay/replay.h"

namespace {

uint32_t crc32(uint8_t const* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFFu;
}

// The input up to its last check member, with a check that fits in the shortest form (as
// the encoder writes it); empty when it has none.
std::vector<uint8_t> withFittingCheck(uint8_t const* data, size_t size) {
    static uint8_t const KEY[] = {0xa5, 'c', 'h', 'e', 'c', 'k'};
    if (size < sizeof KEY) {
        return {};
    }
    for (size_t at = size - sizeof KEY + 1; at-- > 0;) {
        if (std::memcmp(data + at, KEY, sizeof KEY) != 0) {
            continue;
        }
        std::vector<uint8_t> out(data, data + at + sizeof KEY);
        uint32_t const check = crc32(data, at);
        if (check < 0x80) {
            out.push_back(uint8_t(check));
        } else if (check <= 0xFF) {
            out.insert(out.end(), {0xcc, uint8_t(check)});
        } else if (check <= 0xFFFF) {
            out.insert(out.end(), {0xcd, uint8_t(check >> 8), uint8_t(check)});
        } else {
            out.insert(out.end(), {0xce, uint8_t(check >> 24), uint8_t(check >> 16),
                                   uint8_t(check >> 8), uint8_t(check)});
        }
        return out;
    }
    return {};
}

void tryReplay(uint8_t const* data, size_t size) {
    Replay replay;
    String why;
    char const* bytes = reinterpret_cast<char const*>(data);
    if (Replay::decode(bytes, size, replay, why) != Replay::Decoded::OK) {
        require(why.size() > 0, "a refusal says why");
        return;
    }
    mpack_writer_t writer;
    replay.encode(writer);
    require(writer.finish() == mpack_ok, "a replay taken encodes");
    require(writer.size() == size && std::memcmp(writer.data(), data, size) == 0,
            "a replay taken is what the encoder writes");
    Replay::Cursor cursor(replay);
    uint32_t frames = 0;
    while (!cursor.done()) {
        cursor.next();
        ++frames;
    }
    require(frames == replay.frameCount(), "the frames walk to their count");
    // A stretch of play: the sprint reads only what the replay gives it.
    size_t const screens = Game::get().stateCount();
    ReplayPlayer player(std::move(replay));
    for (int i = 0; i < 600 && player.step(); ++i) {
    }
    require(Game::get().stateCount() == screens, "playing a replay opens no screen");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    tryReplay(data, size);
    std::vector<uint8_t> const fitted = withFittingCheck(data, size);
    if (!fitted.empty()) {
        tryReplay(fitted.data(), fitted.size());
    }
    return 0;
}
