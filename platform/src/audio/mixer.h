// The sound channels' state and their mixing into one output stream; no allocation.
#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "platform/ndsp.h"

namespace platform {

// Samples per second of the mixed output.
constexpr int OUTPUT_RATE = 48000;

// True once the buffer has been played to its end or dropped (the game itself only ever
// sets FREE and queues; the layer's tests watch the end).
inline bool waveBufDone(ndspWaveBuf const& buf) {
    return buf.status.load(std::memory_order_acquire) == NDSP_WBUF_DONE;
}

// Channel calls come from the main thread; mix() comes from the audio thread (or from
// the frame ends when no device plays). One mutex keeps them apart; mix() only holds it
// for the length of one output block and touches nothing but fixed arrays.
class Mixer {
public:
    static constexpr int QUEUE = 8; // buffers per channel
    // A sound cut short fades out over this many output samples (no click).
    static constexpr int FADE = 128;
    static constexpr float DEFAULT_RATE = 22050.0f;

    void reset(int id);
    void setFormat(int id, u16 format);
    void setRate(int id, float rate);
    void setVolume(int id, float volume);
    // True when the buffer was queued.
    bool add(int id, ndspWaveBuf* buf);
    void clear(int id);
    bool playing(int id);
    // True when no channel has anything left to play (a faded tail included): the output
    // is silence until the next buffer is added.
    bool quiet();
    // Every channel reset (ndspExit and the host's shut-down).
    void resetAll();

    // Gain applied to the sum of the channels: the host's volume, 0 when muted.
    void setMaster(float gain) { master.store(gain); }
    float getMaster() const { return master.load(); }

    // Adds `count` samples of output at `rate` to nothing: fills `out` (mono, 16-bit)
    // when it is not null, else only moves the channels on. Safe to call from the audio
    // thread.
    void mix(s16* out, int count, int rate);
    // A frame's worth of output to nothing: the channels' pace when no device plays them.
    void moveOnAFrame() { mix(nullptr, OUTPUT_RATE / 60, OUTPUT_RATE); }

private:
    struct Channel {
        u16 format = NDSP_FORMAT_MONO_PCM16;
        float rate = DEFAULT_RATE;
        float volume = 1.0f;
        std::array<ndspWaveBuf*, QUEUE> queue{};
        int head = 0, size = 0;
        double position = 0; // in samples of the buffer at the head
        // The last moments of a sound that was cut, already faded; played from tailAt.
        std::array<float, FADE> tail{};
        int tailAt = FADE;
    };
    static bool valid(int id) { return id >= 0 && id < NDSP_CHANNEL_COUNT; }
    // No channel has a buffer or a tail left; the lock held.
    bool idle() const;
    // Drops the queue; what was playing fades out from its tail.
    void drop(Channel& c);

    std::mutex lock;
    std::array<Channel, NDSP_CHANNEL_COUNT> channels{};
    std::atomic<float> master{1.0f};
    int outRate = OUTPUT_RATE; // of the latest mix
};

} // namespace platform
