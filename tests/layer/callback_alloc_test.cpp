// The window's audio callback allocates nothing: malloc and its kin are replaced in this
// program and count the calls made on a thread while it runs the callback.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <vector>

#include "audio/mixer.h"
#include "window/audio.h"

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

} // namespace

#ifndef BLOKFAL_NO_MALLOC_HOOK
namespace {

void note() {
    if (counting) {
        ++allocations;
    }
}

} // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t n) {
    note();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
    note();
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
    note();
    return __libc_realloc(p, n);
}
void* aligned_alloc(size_t a, size_t n) {
    note();
    return __libc_memalign(a, n);
}
int posix_memalign(void** p, size_t a, size_t n) {
    note();
    *p = __libc_memalign(a, n);
    return *p != nullptr ? 0 : 12;
}
}
#endif

namespace {

using platform::Mixer;
using platform::WindowAudio;

TEST(AudioCallback, AllocatesNothingWhileMixing) {
#ifdef BLOKFAL_NO_MALLOC_HOOK
    GTEST_SKIP() << "the sanitizers replace malloc themselves";
#endif
    // The hook itself works: an allocation here is seen.
    counting = true;
    void* probe = std::malloc(16);
    counting = false;
    std::free(probe);
    ASSERT_EQ(allocations, 1);
    allocations = 0;

    Mixer mixer;
    std::vector<s16> a(20000, 3000), b(300, -2000);
    ndspWaveBuf bufA, bufB, bufC;
    bufA.data_pcm16 = a.data();
    bufA.nsamples = u32(a.size());
    bufB.data_pcm16 = b.data();
    bufB.nsamples = u32(b.size());
    bufC.data_pcm16 = b.data();
    bufC.nsamples = u32(b.size());
    mixer.setRate(0, 22050);
    mixer.add(0, &bufA);
    mixer.add(1, &bufB); // ends within the first block, the next one queued behind it
    mixer.add(1, &bufC);
    WindowAudio::Feed feed;
    feed.mixer = &mixer;
    feed.rate = 48000;
    std::vector<Uint8> stream(4096);

    counting = true;
    for (int block = 0; block < 50; ++block) {
        WindowAudio::callback(&feed, stream.data(), int(stream.size()));
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(platform::waveBufDone(bufC)); // buffers did end inside the callback
    EXPECT_TRUE(platform::waveBufDone(bufA));
}

} // namespace
