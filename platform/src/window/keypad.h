// The windowed software keyboard: a numeric keypad drawn over the bottom screen.
#pragma once

#include <string>

#include "core/command.h"
#include "platform/swkbd.h"

namespace platform {

class Keypad {
public:
    enum class Outcome { Open, Confirmed, Cancelled };
    enum class Direction { Up, Down, Left, Right };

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
    // The highlighted key for players without a pointer (-1 while none shows). The first
    // move shows it on the top-left key; later ones go to the nearest key that way.
    int focused() const { return focus; }
    void move(Direction direction);
    void hideFocus() { focus = -1; }
    // Presses the highlighted key; shows the highlight when none shows.
    Outcome pressFocused();
    std::string const& text() const { return entry; }
    // The keypad as bottom-screen draw commands.
    TargetList view() const;

private:
    std::string entry;
    size_t maxLength;
    SwkbdValidInput validation;
    int focus = -1;
};

} // namespace platform
