// Keybinds: placeholder holding the default bindings until the file store lands.
#include "config/keybinds.h"

#include <cstdlib>

Keybinds::Keybinds() : binds(defaults()) {}

unsigned long Keybinds::get(Action action) const {
    auto it = binds.find(action);
    if (it == binds.end()) {
        abort();
    }
    return it->second;
}

void Keybinds::save() {}

Keybinds::Map const& Keybinds::defaults() {
    static Map const DEFAULT_BINDS = {
        {Action::LEFT, 0x20000020},      {Action::RIGHT, 0x10000010},
        {Action::ROTATE_CW, 0x2},        {Action::ROTATE_CCW, 0x800},
        {Action::SOFT_DROP, 0x80000080}, {Action::HARD_DROP, 0x40000040},
        {Action::HOLD, 0x401},
    };
    return DEFAULT_BINDS;
}
