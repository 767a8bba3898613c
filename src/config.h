// Config: the persisted settings ("config.mp"), owning the other stores.
#pragma once

#include <cstdint>

#include "config/games.h"
#include "config/keybinds.h"
#include "config/l10n.h"
#include "gui/theme.h"
#include "util/string.h"

// The copyable settings values; the settings screens edit a copy.
struct BaseConfig {
    uint16_t das = 200;
    uint16_t arr = 0;
    uint16_t dropTimer = 5;
    bool useTextures = true;
    String language = String(L10n::EN_US);
    Theme theme = Theme::night();
};

class Config : public BaseConfig {
public:
    // Builds the stores, mounts romfs, loads the file, loads the language.
    Config();
    ~Config();
    Config(Config const&) = delete;
    Config& operator=(Config const&) = delete;

    // Writes the BaseConfig values (without the theme).
    void save();
    bool failed() const { return loadFailed; }

    Games& getGames() { return games; }
    L10n& getL10n() { return l10n; }
    L10n const& getL10n() const { return l10n; }
    Keybinds& getKeybinds() { return keybinds; }
    Keybinds const& getKeybinds() const { return keybinds; }

private:
    Games games;
    L10n l10n;
    Keybinds keybinds;
    bool loadFailed = false;
};
