// The mixer: queues, resampling, gains, clipping, cut-offs without clicks, bad calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "audio/mixer.h"

namespace {

using platform::Mixer;

// A buffer of `n` samples, all `value`, or a ramp when `ramp` is set.
struct Wave {
    Wave(size_t n, s16 value, bool ramp = false) : samples(n, value) {
        if (ramp) {
            for (size_t i = 0; i < n; ++i) {
                samples[i] = s16(i * 100);
            }
        }
        buf.data_pcm16 = samples.data();
        buf.nsamples = u32(n);
    }
    std::vector<s16> samples;
    ndspWaveBuf buf;
};

std::vector<s16> run(Mixer& mixer, int count, int rate = 48000) {
    std::vector<s16> out(size_t(count), 0x5555);
    mixer.mix(out.data(), count, rate);
    return out;
}

TEST(Mixer, PlaysABufferToItsEndAtTheOutputRate) {
    Mixer mixer;
    Wave w(300, 0, true);
    mixer.setRate(0, 48000);
    ASSERT_TRUE(mixer.add(0, &w.buf));
    EXPECT_EQ(w.buf.status.load(), NDSP_WBUF_PLAYING);
    EXPECT_TRUE(mixer.playing(0));
    const std::vector<s16> out = run(mixer, 400);
    for (int i = 0; i < 300; ++i) {
        ASSERT_NEAR(out[size_t(i)], i * 100, 1) << i; // same rate: the samples as they are
    }
    for (int i = 300; i < 400; ++i) {
        ASSERT_EQ(out[size_t(i)], 0) << i;
    }
    EXPECT_TRUE(platform::waveBufDone(w.buf));
    EXPECT_FALSE(mixer.playing(0));
}

TEST(Mixer, QueuedBuffersFollowEachOtherAndSlowerRatesLastLonger) {
    struct Case {
        char const* name;
        float rate;
        int lastsFor; // output samples that a 100-sample buffer lasts
    };
    const Case cases[] = {
        {"same rate", 48000, 100}, {"half rate", 24000, 200}, {"22050 Hz", 22050, 218}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer;
        Wave a(100, 1000), b(100, -1000);
        mixer.setRate(3, c.rate);
        ASSERT_TRUE(mixer.add(3, &a.buf));
        ASSERT_TRUE(mixer.add(3, &b.buf));
        EXPECT_EQ(b.buf.status.load(), NDSP_WBUF_QUEUED);
        const std::vector<s16> out = run(mixer, 2 * c.lastsFor + 10);
        EXPECT_NEAR(out[size_t(c.lastsFor / 2)], 1000, 2);
        EXPECT_NEAR(out[size_t(c.lastsFor + c.lastsFor / 2)], -1000, 2);
        EXPECT_EQ(out[size_t(2 * c.lastsFor + 5)], 0);
        EXPECT_TRUE(platform::waveBufDone(a.buf));
        EXPECT_TRUE(platform::waveBufDone(b.buf));
    }
}

TEST(Mixer, ChannelGainMasterGainAndTheSumClips) {
    struct Case {
        char const* name;
        s16 a, b;           // one buffer on each of two channels
        float volume, gain; // channel 0's volume, the master gain
        int expect;
    };
    const Case cases[] = {
        {"volume halves channel 0", 10000, 0, 0.5f, 1, 5000},
        {"two channels add", 10000, 4000, 1, 1, 14000},
        {"master scales the sum", 10000, 4000, 1, 0.5f, 7000},
        {"muted", 10000, 4000, 1, 0, 0},
        {"the sum clips at full scale", 30000, 30000, 1, 1, 32767},
        {"and at the negative end", -30000, -30000, 1, 1, -32767},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer;
        Wave a(64, c.a), b(64, c.b);
        mixer.setRate(0, 48000);
        mixer.setRate(1, 48000);
        mixer.setVolume(0, c.volume);
        mixer.setMaster(c.gain);
        mixer.add(0, &a.buf);
        mixer.add(1, &b.buf);
        EXPECT_NEAR(run(mixer, 32)[16], c.expect, 2);
    }
}

TEST(Mixer, AClearedSoundFadesOutWithoutAJump) {
    Mixer mixer;
    Wave loud(48000, 20000);
    mixer.setRate(0, 48000);
    mixer.add(0, &loud.buf);
    std::vector<s16> out = run(mixer, 100);
    mixer.clear(0);
    EXPECT_TRUE(platform::waveBufDone(loud.buf));
    EXPECT_FALSE(mixer.playing(0));
    const std::vector<s16> after = run(mixer, Mixer::FADE + 10);
    out.insert(out.end(), after.begin(), after.end());
    int worst = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        worst = std::max(worst, std::abs(out[i] - out[i - 1]));
    }
    EXPECT_LE(worst, 20000 / Mixer::FADE + 2); // a ramp, not a step
    EXPECT_EQ(out.back(), 0);
    // The same buffer can go again at once (the game restarts sounds this way).
    EXPECT_TRUE(mixer.add(0, &loud.buf));
}

TEST(Mixer, AResetIsSilentAtOnceAndRestoresTheSettings) {
    Mixer mixer;
    Wave w(1000, 8000);
    mixer.setRate(2, 48000);
    mixer.setVolume(2, 0.25f);
    mixer.add(2, &w.buf);
    run(mixer, 10);
    mixer.reset(2);
    EXPECT_TRUE(platform::waveBufDone(w.buf));
    EXPECT_EQ(run(mixer, 10)[0], 0);
    mixer.add(2, &w.buf);
    // Back to 22050 Hz at volume 1: the level is the buffer's own.
    EXPECT_NEAR(run(mixer, 10)[5], 8000, 2);
}

TEST(Mixer, BadCallsChangeNothing) {
    Mixer mixer;
    Wave w(100, 1000), empty(0, 0);
    EXPECT_FALSE(mixer.add(-1, &w.buf));
    EXPECT_FALSE(mixer.add(NDSP_CHANNEL_COUNT, &w.buf));
    EXPECT_FALSE(mixer.add(0, nullptr));
    EXPECT_EQ(w.buf.status.load(), NDSP_WBUF_FREE);
    // An empty buffer is over before it starts.
    EXPECT_FALSE(mixer.add(0, &empty.buf));
    EXPECT_TRUE(platform::waveBufDone(empty.buf));
    EXPECT_FALSE(mixer.playing(0));
    // A buffer already queued is not queued twice, here or elsewhere.
    ASSERT_TRUE(mixer.add(0, &w.buf));
    EXPECT_FALSE(mixer.add(0, &w.buf));
    EXPECT_FALSE(mixer.add(1, &w.buf));
    EXPECT_FALSE(mixer.playing(1));
    // Rates out of range and unknown formats are refused; the channel keeps its own.
    mixer.setRate(0, 0);
    mixer.setRate(0, NAN);
    mixer.setFormat(0, 7);
    mixer.setVolume(0, NAN);
    EXPECT_NEAR(run(mixer, 10)[5], 1000, 2);
    EXPECT_FALSE(mixer.playing(-1));
}

TEST(Mixer, AFullQueueRefusesMore) {
    Mixer mixer;
    std::deque<Wave> waves; // buffers stay where they are
    for (int i = 0; i <= Mixer::QUEUE; ++i) {
        waves.emplace_back(10, 100);
    }
    for (int i = 0; i < Mixer::QUEUE; ++i) {
        EXPECT_TRUE(mixer.add(0, &waves[size_t(i)].buf));
    }
    EXPECT_FALSE(mixer.add(0, &waves.back().buf));
    EXPECT_EQ(waves.back().buf.status.load(), NDSP_WBUF_FREE);
}

TEST(Mixer, WithoutAnOutputTheChannelsStillMoveOn) {
    Mixer mixer;
    Wave w(480, 1000);
    mixer.setRate(0, 48000);
    mixer.add(0, &w.buf);
    mixer.mix(nullptr, 479, 48000);
    EXPECT_TRUE(mixer.playing(0));
    mixer.mix(nullptr, 2, 48000);
    EXPECT_FALSE(mixer.playing(0));
    EXPECT_TRUE(platform::waveBufDone(w.buf));
}

} // namespace
