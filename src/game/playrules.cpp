// PlayRules: taken from the settings and bindings once, when a game is built.
#include "game/playrules.h"

#include "config.h"

namespace {

// Fills a PlayRules in two steps, the three timings first and then one mask per action, either
// from the given settings and bindings or from the defaults of both.
PlayRules withTimings(BaseConfig const& config) {
    return PlayRules{config.das, config.arr, config.dropTimer, {}};
}

} // namespace

PlayRules PlayRules::of(BaseConfig const& config, Keybinds const& keybinds) {
    PlayRules rules = withTimings(config);
    // Each action's value doubles as its index into binds.
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        rules.binds[a] = static_cast<uint32_t>(keybinds.get(static_cast<Keybinds::Action>(a)));
    }
    return rules;
}

PlayRules PlayRules::defaults() {
    PlayRules rules = withTimings(BaseConfig{});
    // An action without a default keeps mask 0, which pressed() never matches.
    for (auto const& [action, mask] : Keybinds::defaults()) {
        rules.binds[static_cast<unsigned>(action)] = static_cast<uint32_t>(mask);
    }
    return rules;
}
