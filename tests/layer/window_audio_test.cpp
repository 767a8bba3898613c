// The window's audio device through SDL's disk driver, which writes what the device plays
// to a file: opened once the first picture is shown, paused while nothing plays (its
// thread writing nothing), and a sound queued then heard whole, from its first sample; and
// a device that cannot open.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "support/support.h"
#include "window/audio.h"

namespace {

using namespace std::chrono_literals;
using platform::Mixer;
using platform::WindowAudio;

// What the device played so far, as samples.
std::vector<s16> played(std::string const& path) {
    std::string const bytes = testsupport::readFile(path);
    std::vector<s16> out(bytes.size() / sizeof(s16));
    if (!out.empty()) { // memcpy takes no null pointer, even for no bytes
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(s16));
    }
    return out;
}

// Waits (a few seconds at most) until `done` holds; its last answer.
template <typename F>
bool within(F done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(WindowAudio, PausedWhileQuietAndASoundIsHeardWholeAfterIt) {
    testsupport::TempDir dir;
    std::string const out = dir / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1); // ms a block, so the test runs quickly
    WindowAudio audio({100, false, ""});
    audio.start();
    Mixer mixer;
    // The disk driver plays to a file: the game hears nothing, and says so, before the
    // device is there.
    ASSERT_EQ(audio.open(mixer), platform::AudioOutput::Silent);
    EXPECT_FALSE(audio.opened()) << "the device opened before the first picture";
    audio.pictureShown();
    ASSERT_TRUE(audio.opened());
    audio.follow();
    EXPECT_TRUE(audio.paused()) << "nothing to play, yet the device mixes";

    // A sound at the output's rate, no sample of it zero.
    std::vector<s16> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = s16(1000 + int(9000 * std::sin(double(i) / 40)));
    }
    ndspWaveBuf buf{};
    buf.data_pcm16 = pcm.data();
    buf.nsamples = u32(pcm.size());
    mixer.setRate(0, float(platform::OUTPUT_RATE));
    ASSERT_TRUE(mixer.add(0, &buf));
    audio.follow(); // the frame's end
    EXPECT_FALSE(audio.paused());
    ASSERT_TRUE(within([&] { return platform::waveBufDone(buf); })) << "the sound never ended";
    EXPECT_TRUE(within([&] {
        audio.follow();
        return audio.paused();
    })) << "played out, yet the device still mixes";
    // Quiet, the device's thread waits: nothing more reaches the file, not even silence.
    std::this_thread::sleep_for(20ms); // a block under way when it paused
    size_t const quietBytes = testsupport::readFile(out).size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(testsupport::readFile(out).size(), quietBytes) << "paused, it still plays silence";
    // Let go at the end, paused, it plays silence again, which also brings out what it
    // wrote last (the driver writes through a buffered file).
    audio.shutdown();

    // The file: silence, then the whole sound from its first sample, then silence.
    std::vector<s16> heard;
    ASSERT_TRUE(within([&] {
        heard = played(out);
        return heard.size() > pcm.size() && heard.back() == 0;
    }));
    size_t first = 0;
    while (first < heard.size() && heard[first] == 0) {
        ++first;
    }
    ASSERT_GE(heard.size(), first + pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        long const want = std::lround(float(pcm[i]) / 32768.0f * 32767.0f);
        ASSERT_NEAR(heard[first + i], want, 1) << "sample " << i;
    }
    EXPECT_EQ(heard[first + pcm.size()], 0);
}

// The disk driver cannot open a file in a folder that is not there: the device promised at
// the start never opens, and the sounds still end, a frame's worth at each frame end.
TEST(WindowAudio, ADeviceThatCannotOpenLetsTheSoundsEndAtTheFrameEnds) {
    testsupport::TempDir dir;
    std::string const out = dir / "no-such-folder/played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    WindowAudio audio({100, false, ""});
    audio.start();
    Mixer mixer;
    ASSERT_EQ(audio.open(mixer), platform::AudioOutput::Silent);
    audio.pictureShown();
    ASSERT_FALSE(audio.opened());

    // 2000 samples at the output's rate: two frames and a half.
    std::vector<s16> pcm(2000, 1000);
    ndspWaveBuf buf{};
    buf.data_pcm16 = pcm.data();
    buf.nsamples = u32(pcm.size());
    mixer.setRate(0, float(platform::OUTPUT_RATE));
    ASSERT_TRUE(mixer.add(0, &buf));
    audio.follow();
    audio.follow();
    EXPECT_FALSE(platform::waveBufDone(buf)) << "ended before its length";
    audio.follow();
    EXPECT_TRUE(platform::waveBufDone(buf));
    // A service started after the failure is told that there is no device, and the
    // device layer moves its channels on instead.
    audio.close();
    EXPECT_EQ(audio.open(mixer), platform::AudioOutput::None);
    ASSERT_TRUE(mixer.add(0, &buf));
    for (int frame = 0; frame < 3; ++frame) {
        audio.follow();
    }
    EXPECT_FALSE(platform::waveBufDone(buf)) << "moved on here and by the device layer";
    audio.shutdown();
}

} // namespace
