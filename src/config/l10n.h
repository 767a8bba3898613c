// L10n: texts by key in the chosen language, with English and the key as fallbacks.
#pragma once

#include <absl/container/btree_set.h>
#include <absl/container/flat_hash_map.h>

#include "util/hash.h"
#include "util/string.h"

class L10n {
public:
    static constexpr StringView EN_US = "en_US";
    static constexpr char const* EN_US_PATH = "romfs:/lang/en_US.json";

    using Map = absl::flat_hash_map<String, String, StringHash, StringEq>;

    // The text for a key: current language, then English, then the key itself.
    String get(StringView key) const;
    // Makes the code the current language. A code that is not 1 to 22 letters, digits,
    // "_" or "-", or one without a readable file, gives English.
    void loadLanguage(String const& code);
    // Codes of the language files present, in ascending order.
    static absl::btree_set<String> getCodes();
    // Index of a code's flag in the image sheet; 13 for codes without one.
    static unsigned int getFlag(String const& code);

private:
    void load(char const* path, String const& code);
    // Fills map from the file; a broken language file gives English, a broken English
    // file ends the program.
    void loadFromJson(char const* path, StringView code, Map& map);

    Map strings;
    Map english;
};
