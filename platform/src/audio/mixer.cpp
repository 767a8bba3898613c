// Mixer: channel queues, and the sum of the playing buffers resampled to the output rate.
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Output is built in blocks of this many samples on the stack.
constexpr int BLOCK = 256;

} // namespace

// Cuts the channel's sound short; reset and clear call it with the lock held. With an empty queue
// it leaves the tail alone, so a fade already running plays on. Otherwise the head's next 128
// output samples are worked out now, because its buffer may be gone by the time mix plays them.
// They overwrite any older tail.
void Mixer::drop(Channel& c) {
    if (c.size > 0) {
        // What the head would have played next, ramped down to nothing.
        ndspWaveBuf const* buf = c.queue[size_t(c.head)];
        // Source samples per output sample, as in mix: 22050 / 48000 is about 0.46, so the tail
        // uses about 59 source samples.
        double const step = double(c.rate) / outRate;
        double position = c.position;
        for (int i = 0; i < FADE; ++i, position += step) {
            const u32 at = u32(position);
            float v = 0;
            if (at < buf->nsamples) {
                float const frac = float(position - at);
                float const a = buf->data_pcm16[at];
                float const b = at + 1 < buf->nsamples ? buf->data_pcm16[at + 1] : 0.0f;
                v = (a + (b - a) * frac) * c.volume / 32768.0f;
            }
            // The ramp starts at full level, is at half at i = 64 and ends at 1/128. Channel
            // volume is already in it; the master gain is applied later, in mix.
            c.tail[size_t(i)] = v * float(FADE - i) / FADE;
        }
        c.tailAt = 0;
    }
    for (int i = 0; i < c.size; ++i) {
        // Only after the tail has been read: once a buffer is DONE its owner may reuse it.
        c.queue[(c.head + i) % QUEUE]->status.store(NDSP_WBUF_DONE, std::memory_order_release);
    }
    c.queue.fill(nullptr);
    c.head = c.size = 0;
    c.position = 0;
}

void Mixer::reset(int id) {
    if (!valid(id)) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    Channel& c = channels[size_t(id)];
    drop(c);
    // Must follow drop, which has just set tailAt to 0.
    c.tailAt = FADE; // a reset is silent at once
    c.format = NDSP_FORMAT_MONO_PCM16;
    c.rate = DEFAULT_RATE;
    c.volume = 1.0f;
}

// Takes the lock anew in each reset, as the mutex is not recursive, so a mix may run between two
// channels.
void Mixer::resetAll() {
    for (int id = 0; id < NDSP_CHANNEL_COUNT; ++id) {
        reset(id);
    }
}

void Mixer::setFormat(int id, u16 format) {
    if (valid(id) && format == NDSP_FORMAT_MONO_PCM16) {
        std::lock_guard<std::mutex> guard(lock);
        channels[size_t(id)].format = format;
    }
}

void Mixer::setRate(int id, float rate) {
    // A NaN fails both comparisons, so it is refused too.
    if (valid(id) && rate >= 1.0f && rate <= 192000.0f) {
        std::lock_guard<std::mutex> guard(lock);
        channels[size_t(id)].rate = rate;
    }
}

void Mixer::setVolume(int id, float volume) {
    // NaN is refused here because clamp would let it through.
    if (valid(id) && !std::isnan(volume)) {
        std::lock_guard<std::mutex> guard(lock);
        channels[size_t(id)].volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

// Queues the pointer, not a copy: the buffer and its samples must stay alive until its status is
// DONE.
bool Mixer::add(int id, ndspWaveBuf* buf) {
    if (!valid(id) || buf == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock);
    const u8 status = buf->status.load(std::memory_order_acquire);
    Channel& c = channels[size_t(id)];
    // A buffer queued twice would be marked DONE at its first end while still waiting to play
    // again.
    if (status == NDSP_WBUF_QUEUED || status == NDSP_WBUF_PLAYING || c.size == QUEUE) {
        return false;
    }
    if (buf->data_pcm16 == nullptr || buf->nsamples == 0) {
        // Nothing to play counts as played, so waveBufDone turns true although add returns false.
        buf->status.store(NDSP_WBUF_DONE, std::memory_order_release);
        return false;
    }
    buf->status.store(c.size == 0 ? NDSP_WBUF_PLAYING : NDSP_WBUF_QUEUED,
                      std::memory_order_release);
    // First free slot of the ring: head 6 and size 3 give slot 1.
    c.queue[size_t((c.head + c.size) % QUEUE)] = buf;
    ++c.size;
    return true;
}

// Unlike reset, this keeps rate and volume and lets the cut sound fade.
void Mixer::clear(int id) {
    if (valid(id)) {
        std::lock_guard<std::mutex> guard(lock);
        drop(channels[size_t(id)]);
    }
}

bool Mixer::playing(int id) {
    if (!valid(id)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock);
    return channels[size_t(id)].size > 0;
}

// Takes no lock itself, so that mix can call it while holding the mutex.
bool Mixer::idle() const {
    return std::all_of(channels.begin(), channels.end(),
                       [](Channel const& c) { return c.size == 0 && c.tailAt >= FADE; });
}

bool Mixer::quiet() {
    std::lock_guard<std::mutex> guard(lock);
    return idle();
}

void Mixer::mix(s16* out, int count, int rate) {
    if (count <= 0 || rate <= 0) {
        return;
    }
    float const gain = master.load();
    std::lock_guard<std::mutex> guard(lock);
    // Remembered so that drop builds its tail at the same rate.
    outRate = rate;
    if (idle()) {
        // Nothing to move on: silence, without summing it.
        if (out != nullptr) {
            std::fill(out, out + count, s16(0));
        }
        return;
    }
    for (int done = 0; done < count; done += BLOCK) {
        int const n = std::min(BLOCK, count - done);
        float sum[BLOCK];
        std::fill(sum, sum + n, 0.0f);
        for (Channel& c : channels) {
            // The tail is summed beside a newly queued buffer, not ahead of it, so a new sound
            // starts without delay.
            for (int i = 0; i < n && c.tailAt < FADE; ++i) {
                sum[i] += c.tail[size_t(c.tailAt++)];
            }
            double const step = double(c.rate) / rate;
            float const scale = c.volume / 32768.0f;
            for (int i = 0; i < n && c.size > 0; ++i) {
                ndspWaveBuf* buf = c.queue[size_t(c.head)];
                u32 at = u32(c.position);
                if (at >= buf->nsamples) {
                    // This buffer is over: the next one starts where it left off.
                    c.position -= buf->nsamples;
                    buf->status.store(NDSP_WBUF_DONE, std::memory_order_release);
                    c.queue[size_t(c.head)] = nullptr;
                    c.head = (c.head + 1) % QUEUE;
                    --c.size;
                    if (c.size > 0) {
                        c.queue[size_t(c.head)]->status.store(NDSP_WBUF_PLAYING,
                                                              std::memory_order_release);
                    } else {
                        // No buffer is left to carry the remainder into, so the next one added
                        // starts at its first sample.
                        c.position = 0;
                    }
                    // No output was made for this i, so it is tried again with the next buffer;
                    // the loop ends because size shrinks each time.
                    --i;
                    continue;
                }
                float const frac = float(c.position - at);
                float const a = buf->data_pcm16[at];
                // The last sample blends towards zero, not into the next buffer.
                float const b = at + 1 < buf->nsamples ? buf->data_pcm16[at + 1] : 0.0f;
                sum[i] += (a + (b - a) * frac) * scale;
                c.position += step;
            }
        }
        if (out != nullptr) {
            for (int i = 0; i < n; ++i) {
                // Channels can add up past full scale: a sum of 1.4 at gain 1 becomes 1.0 and is
                // written as 32767.
                float const v = std::clamp(sum[i] * gain, -1.0f, 1.0f);
                out[done + i] = s16(std::lround(v * 32767.0f));
            }
        }
    }
}

} // namespace platform
