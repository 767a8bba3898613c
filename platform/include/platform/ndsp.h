// Sound output: a few mixing channels that play queued buffers of 16-bit PCM samples.
// Shaped like the handheld's DSP service; every call is made from the main thread.
#pragma once

#include <atomic>

#include "platform/types.h"

// Channels 0 to NDSP_CHANNEL_COUNT - 1.
constexpr int NDSP_CHANNEL_COUNT = 16;

// Sample formats a channel accepts; only mono 16-bit signed PCM.
enum NdspFormat : u16 { NDSP_FORMAT_MONO_PCM16 = 1 };

// Where a wave buffer stands. The game sets FREE before queuing; the service moves it
// to QUEUED, PLAYING and finally DONE.
enum NdspWaveBufStatus : u8 {
    NDSP_WBUF_FREE = 0,
    NDSP_WBUF_QUEUED = 1,
    NDSP_WBUF_PLAYING = 2,
    NDSP_WBUF_DONE = 3,
};

// One buffer of samples, owned by the game. While queued (until DONE, or until its
// channel is cleared or reset) it and its samples must stay where they are, unchanged.
struct ndspWaveBuf {
    s16 const* data_pcm16 = nullptr; // the samples
    u32 nsamples = 0;                // how many
    std::atomic<u8> status{NDSP_WBUF_FREE};
    // A short name for the host's sound log ("lock"); the service only passes it on.
    char const* name = "";
};

// Failure of ndspInit: nothing will be heard. The other calls still work, buffers
// still finish in their own time, silently.
constexpr Result NDSP_RESULT_NO_OUTPUT = -1;

// Starts the service, once, before any other call. 0 when the sound is heard.
Result ndspInit();
// Stops the service: every channel is reset, queued buffers become DONE. Safe to call
// twice, and after the host has shut down.
void ndspExit();

// Stops the channel, drops its queue (those buffers become DONE) and sets it back to
// format mono PCM16, rate 22050 Hz and volume 1.
void ndspChnReset(int id);
// Sample format of the channel's buffers (NDSP_FORMAT_MONO_PCM16).
void ndspChnSetFormat(int id, u16 format);
// Samples per second the channel's buffers are played at (1 to 192000).
void ndspChnSetRate(int id, float rate);
// Queues a buffer behind those already on the channel; it starts at once when the
// channel is idle. A buffer that is already queued somewhere is ignored.
void ndspChnWaveBufAdd(int id, ndspWaveBuf* buf);
// Stops the channel and drops its queue (those buffers become DONE); keeps its settings.
void ndspChnWaveBufClear(int id);
