// PlayRules: the settings a game is played under — movement timings and the bindings.
#pragma once

#include <array>
#include <cstdint>

#include "config/keybinds.h"

struct BaseConfig;

struct PlayRules {
    // Milliseconds, as stored in the settings.
    uint16_t das = 200;
    uint16_t arr = 0;
    uint16_t dropTimer = 5;
    // Each action's mask, by the action's value.
    std::array<uint32_t, Keybinds::ACTION_COUNT> binds{};

    // Whether the mask bound to the action shares a bit with keys.
    bool pressed(uint32_t keys, Keybinds::Action action) const {
        return (binds[static_cast<unsigned>(action)] & keys) != 0;
    }

    // The settings and bindings given.
    static PlayRules of(BaseConfig const& config, Keybinds const& keybinds);
    // The default settings and bindings.
    static PlayRules defaults();
};
