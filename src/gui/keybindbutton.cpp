// KeybindButton: shows the glyph of one action's button and, when tapped, captures a new one.
#include "gui/keybindbutton.h"

#include "platform/hid.h"
#include "platform/svc.h"
#include "sound.h"
#include "util/string.h"

namespace {

// Between two scans of a capture, so that waiting does not spin a core.
constexpr s64 CAPTURE_PAUSE_NS = 500000;

// One direction of the D-pad, circle pad or C-stick is stored as D-pad plus circle pad.
uint32_t foldDirection(uint32_t key) {
    switch (key) {
    case KEY_DUP:
    case KEY_CPAD_UP:
    case KEY_CSTICK_UP:
        return KEY_UP;
    case KEY_DDOWN:
    case KEY_CPAD_DOWN:
    case KEY_CSTICK_DOWN:
        return KEY_DOWN;
    case KEY_DLEFT:
    case KEY_CPAD_LEFT:
    case KEY_CSTICK_LEFT:
        return KEY_LEFT;
    case KEY_DRIGHT:
    case KEY_CPAD_RIGHT:
    case KEY_CSTICK_RIGHT:
        return KEY_RIGHT;
    default:
        return key;
    }
}

} // namespace

absl::flat_hash_map<uint32_t, StringView> const KeybindButton::KEY_TO_GLYPH = {
    {KEY_A, "\uE000"},     {KEY_B, "\uE001"},
    {KEY_X, "\uE002"},     {KEY_Y, "\uE003"},
    {KEY_L, "\uE004"},     {KEY_R, "\uE005"},
    {KEY_UP, "\uE079"},    {KEY_DOWN, "\uE07A"},
    {KEY_LEFT, "\uE07B"},  {KEY_RIGHT, "\uE07C"},
    {KEY_ZL, "\uE054"},    {KEY_ZR, "\uE055"},
    {KEY_TOUCH, "\uE01D"}, {KEY_A | KEY_X, "\uE000/\uE002"},
};

KeybindButton::KeybindButton(GUI& parent, Vector2<float> pos, Vector2<float> size,
                             Keybinds::Action action, unsigned long& target)
    : Button(parent, pos, size, String("")), action(action), key(uint32_t(target)), target(target) {
    updateText();
}

void KeybindButton::update(touchPosition current, touchPosition previous) {
    Button::update(current, previous);
    if (pressed()) {
        capture();
    }
}

// Scans input until a key arrives, without returning to the frame loop. START cancels
// (the system closing the program presses it too), SELECT restores the default.
void KeybindButton::capture() {
    // A cancel keeps what was shown before the tap, also a capture not yet saved, so the
    // caption and what save writes always agree.
    uint32_t const before = key;
    Sound::get().flush(); // the tap is heard before the wait
    for (;;) {
        hidScanInput();
        uint32_t const down = hidKeysDown();
        if (down & KEY_START) {
            key = before;
            return;
        }
        if (down & KEY_SELECT) {
            reset();
            return;
        }
        key = down;
        svcSleepThread(CAPTURE_PAUSE_NS);
        if (key != 0) {
            break;
        }
    }
    key = foldDirection(key);
    updateText();
}

void KeybindButton::updateText() {
    auto it = KEY_TO_GLYPH.find(key);
    setCaption(it == KEY_TO_GLYPH.end() ? String("?") : String(it->second));
}

void KeybindButton::reset() {
    key = uint32_t(Keybinds::defaults().at(action));
    updateText();
}

void KeybindButton::save() {
    if (key != 0) {
        target = key;
    }
}
