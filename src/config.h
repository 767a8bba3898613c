// Config: the persisted settings ("config.mp"), owning the other stores.
#pragma once

#include <cstdint>

#include "config/games.h"
#include "config/keybinds.h"
#include "config/l10n.h"
#include "config/mpackfwd.h"
#include "config/savefile.h"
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

    // Writes the BaseConfig values (without the theme); false when the file was not written.
    bool save();
    // The map of the five stored members, in file order.
    void serialize(mpack_writer_t& writer) const;
    // The undecodable file could not be set aside: it stays, and no save replaces it.
    bool heldBack() const { return file.heldBack(); }
    bool failed() const { return loadFailed; }

    // Sets the members of a parsed file into `into`, each member of the wrong type or
    // absent keeping its value (with a WARN line); returns the decoder's error.
    static mpack_error_t decode(mpack_tree_t& tree, BaseConfig& into);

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
    SaveFile file;
};
