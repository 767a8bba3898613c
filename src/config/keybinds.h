// Keybinds: the seven in-game actions mapped to button masks, kept in "keybinds.mp".
#pragma once

#include <absl/container/flat_hash_map.h>

#include "config/mpackfwd.h"
#include "config/savefile.h"
#include "util/stringview.h"

class Keybinds {
public:
    enum class Action : unsigned {
        LEFT = 0,
        RIGHT = 1,
        ROTATE_CW = 2,
        ROTATE_CCW = 3,
        SOFT_DROP = 4,
        HARD_DROP = 5,
        HOLD = 6,
    };
    static constexpr unsigned ACTION_COUNT = 7;

    using Map = absl::flat_hash_map<Action, unsigned long>;

    // Text keys of the actions, indexed by the action's value.
    static constexpr StringView KEYBIND_TO_KEY[ACTION_COUNT] = {
        "keybindselect.left",      "keybindselect.right",    "keybindselect.rotatecw",
        "keybindselect.rotateccw", "keybindselect.softdrop", "keybindselect.harddrop",
        "keybindselect.hold",
    };

    // Starts from the defaults and loads the file (creating it when missing).
    Keybinds();

    // The mask bound to an action; every action is always present.
    unsigned long get(Action action) const;
    // The bindings; the key binding screen edits a copy and assigns it back, then saves.
    Map& all() { return binds; }
    // Writes the file; false when it was not written.
    bool save();
    // The map of every binding, pairs in action order.
    void serialize(mpack_writer_t& writer) const;
    // The undecodable file could not be set aside: it stays, and no save replaces it.
    bool heldBack() const { return file.heldBack(); }
    bool failed() const { return loadFailed; }

    // Applies the pairs of a parsed file to binds: pairs of other types are skipped,
    // unknown actions are logged and skipped. Stops at the decoder's first error, which it
    // returns.
    static mpack_error_t decode(mpack_tree_t& tree, Map& binds);

    // The default bindings (never modified).
    static Map const& defaults();

private:
    Map binds;
    bool loadFailed = false;
    SaveFile file;
};
