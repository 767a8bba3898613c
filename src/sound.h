// Sound: the game's sound effects, read once from "romfs:/sfx/", and what starts them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ndsp.h"
#include "util/single.h"

struct PlayEvents;

class Sound {
public:
    enum Effect {
        MOVE,
        ROTATE,
        ROTATE_FAILED,
        SOFT_DROP,
        HARD_DROP,
        LOCK,
        HOLD,
        CLEAR_1,
        CLEAR_2,
        CLEAR_3,
        CLEAR_4,
        GAME_OVER,
        FINISH,
        PAUSE,
        TAP,
        BACK,
        EFFECT_COUNT
    };

    // The single instance: starts the sound service and reads every file.
    static Sound& get();

    // Asks for the effect in this frame. Effects that share a channel do not cut each
    // other within a frame: the more important one is started, else the last asked.
    void play(Effect effect);
    // Starts what this frame asked for; once per frame, after the screen's update.
    void flush();
    // The clear effect for a lock that removed `rows` rows (1 or more).
    static Effect clearEffect(uint32_t rows);
    // Whether the effect's file was read (a missing or broken one stays silent).
    bool loaded(Effect effect) const { return clips[effect].buf.nsamples > 0; }

    // Asks for the sounds of what one frame of play reported. The pause is the pause
    // screen's own sound, not play's.
    void play(PlayEvents const& events);

    Sound(Sound const&) = delete;
    Sound& operator=(Sound const&) = delete;

private:
    friend class SingleOf<Sound>;
    Sound();
    ~Sound();
    void load(Effect effect);

    struct Clip {
        std::vector<s16> samples;
        float rate = 0;
        ndspWaveBuf buf;
    };
    std::array<Clip, EFFECT_COUNT> clips;
    // Per channel, the effect this frame asked for; EFFECT_COUNT for none.
    std::array<Effect, NDSP_CHANNEL_COUNT> pending;
};
