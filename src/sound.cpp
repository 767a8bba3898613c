// Sound: reading the WAV files, one channel per kind of effect, and the sounds of play.
#include "sound.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/playevents.h"
#include "platform/fs.h"
#include "util/log.h"
#include "util/wav.h"

namespace {

struct EffectInfo {
    char const* name; // file "romfs:/sfx/<name>.wav", and the sound log's name
    int channel;
    int rank; // on a shared channel, the higher rank wins within a frame
};

// Effects that may come in the same frame have channels of their own.
constexpr EffectInfo EFFECTS[Sound::EFFECT_COUNT] = {
    {"move", 0, 0},     {"rotate", 1, 0}, {"rotatefail", 1, 0}, {"softdrop", 0, 0},
    {"harddrop", 2, 0}, {"lock", 3, 0},   {"hold", 5, 0},       {"clear1", 4, 0},
    {"clear2", 4, 0},   {"clear3", 4, 0}, {"clear4", 4, 0},     {"gameover", 6, 0},
    {"finish", 6, 0},   {"pause", 7, 1},  {"tap", 7, 0},        {"back", 7, 1},
};
constexpr int CHANNELS_USED = 8;

// Longer files are not sounds of ours: the longest is 1.5 s.
constexpr size_t MAX_FILE_BYTES = 256 * 1024;

} // namespace

Sound& Sound::get() {
    static SingleOf<Sound> single;
    return single.get();
}

Sound::Sound() {
    pending.fill(EFFECT_COUNT);
    if (R_FAILED(ndspInit())) {
        LOG(INFO, "No audio output; the game runs silently");
    }
    for (int channel = 0; channel < CHANNELS_USED; ++channel) {
        ndspChnReset(channel);
        ndspChnSetFormat(channel, NDSP_FORMAT_MONO_PCM16);
    }
    for (int e = 0; e < EFFECT_COUNT; ++e) {
        load(Effect(e));
    }
}

Sound::~Sound() {
    // Every buffer is let go before the samples are freed.
    ndspExit();
}

void Sound::load(Effect effect) {
    char path[64];
    std::snprintf(path, sizeof path, "romfs:/sfx/%s.wav", EFFECTS[effect].name);
    Clip& clip = clips[effect];
    clip.buf.name = EFFECTS[effect].name;
    // Only a regular file, read up to the bound: a FIFO or a device is not waited for.
    std::vector<char> bytes;
    int const failure = devReadFile(path, MAX_FILE_BYTES, bytes) != 0 ? errno : 0;
    if (failure != 0 && failure != EFBIG) {
        LOG(ERROR, "Cannot open sound %s; it stays silent", path);
        return;
    }
    std::vector<unsigned char> file(bytes.begin(), bytes.end());
    char const* problem = failure == EFBIG ? "too long" : parseWav(file, clip.samples, clip.rate);
    if (problem != nullptr) {
        clip.samples.clear();
        LOG(ERROR, "Cannot use sound %s (%s); it stays silent", path, problem);
        return;
    }
    clip.buf.data_pcm16 = clip.samples.data();
    clip.buf.nsamples = static_cast<u32>(clip.samples.size());
}

Sound::Effect Sound::clearEffect(uint32_t rows) {
    return rows >= 4 ? CLEAR_4 : Effect(CLEAR_1 + (rows == 0 ? 0 : rows - 1));
}

void Sound::play(Effect effect) {
    if (effect < 0 || effect >= EFFECT_COUNT || !loaded(effect)) {
        return;
    }
    Effect& slot = pending[size_t(EFFECTS[effect].channel)];
    if (slot == EFFECT_COUNT || EFFECTS[effect].rank >= EFFECTS[slot].rank) {
        slot = effect;
    }
}

void Sound::flush() {
    for (int channel = 0; channel < CHANNELS_USED; ++channel) {
        Effect const effect = pending[size_t(channel)];
        if (effect == EFFECT_COUNT) {
            continue;
        }
        pending[size_t(channel)] = EFFECT_COUNT;
        // A new sound on a channel cuts the one before it.
        ndspChnWaveBufClear(channel);
        ndspChnSetRate(channel, clips[effect].rate);
        ndspChnWaveBufAdd(channel, &clips[effect].buf);
    }
}

void Sound::play(PlayEvents const& events) {
    using E = PlayEvents;
    // In this order, so that on a shared channel the later one wins as it always has.
    if (events.has(E::LOCKED)) {
        if (events.has(E::HARD_DROP)) {
            play(HARD_DROP);
        }
        play(LOCK);
        if (events.has(E::ROWS_CLEARED)) {
            play(clearEffect(events.rows));
        }
    } else if (!events.has(E::HELD)) {
        // A held piece is a new one: what the old one did before is not heard.
        if (events.has(E::MOVED)) {
            play(MOVE);
        }
        if (events.has(E::SOFT_DROP_STEP)) {
            play(SOFT_DROP);
        }
        if (events.has(E::ROTATED)) {
            play(ROTATE);
        } else if (events.has(E::ROTATION_REFUSED)) {
            play(ROTATE_FAILED);
        }
    }
    if (events.has(E::HELD)) {
        play(HOLD);
    }
    if (events.has(E::TOPPED_OUT)) {
        play(GAME_OVER);
    }
    if (events.has(E::FINISHED)) {
        play(FINISH);
    }
}
