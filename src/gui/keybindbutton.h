// KeybindButton: shows the glyph of one action's button and, when tapped, captures a new one.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstdint>

#include "config/keybinds.h"
#include "gui/button.h"
#include "util/stringview.h"

class KeybindButton : public Button {
public:
    // Button masks to the system font's button glyphs (UTF-8); masks without an entry are
    // shown as "?".
    static absl::flat_hash_map<uint32_t, StringView> const KEY_TO_GLYPH;

    // Shows the binding's current value; target is written only by save.
    KeybindButton(GUI& parent, Vector2<float> pos, Vector2<float> size, Keybinds::Action action,
                  unsigned long& target);
    // A tap captures a key within the same frame (the frame loop waits meanwhile).
    void update(touchPosition current, touchPosition previous) override;
    // Caption = the key's glyph, fitted and centred.
    void updateText();
    // Back to the action's default binding (still only shown until save).
    void reset();
    // Writes the shown binding into the target, unless there is none (0).
    void save();

private:
    void capture();

    Keybinds::Action action;
    uint32_t key;
    unsigned long& target;
};
