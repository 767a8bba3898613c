// The windowed software keyboard: a numeric keypad drawn over the bottom screen.
#pragma once

#include <string>

#include "core/command.h"
#include "platform/swkbd.h"

namespace platform {

class Keypad {
public:
    enum class Outcome { Open, Confirmed, Cancelled };

    explicit Keypad(SwkbdState const& state);
    void type(char digit);
    void erase();
    // Refused (stays open) while the entry fails the keyboard's validation.
    Outcome confirm();
    // The key under bottom-screen pixel (x, y), or -1.
    static int keyAt(int x, int y);
    // Presses a key (as keyAt gives it; -1 does nothing).
    Outcome press(int key);
    bool canConfirm() const;
    std::string const& text() const { return entry; }
    // The keypad as bottom-screen draw commands.
    TargetList view() const;

private:
    std::string entry;
    size_t maxLength;
    SwkbdValidInput validation;
};

} // namespace platform
