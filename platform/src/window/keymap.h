// The keyboard map (the default one, changed by the player's lines in host.cfg) and the
// game controller map of the windowed backend.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "platform/types.h"
#include "window/pointer.h"

namespace host {
class Prefs;
}

namespace platform {

// Which buttons each key stands for. Keys by position (scancodes), so the layout keeps its
// shape on other keyboard layouts.
class KeyMap {
public:
    KeyMap(); // the default map, the one --help lists

    // Applies the "key.NAME=BUTTON..." lines: the key (by SDL's name for it, "Space",
    // "Return", "Up", "Z", "Keypad Enter") then stands for those buttons alone (the
    // input script's names, separated by spaces or '+'), or for none with an empty value.
    // Returns one message for each line it could not use; those keys keep their buttons.
    std::vector<std::string> configure(host::Prefs const& prefs);

    // Buttons a key stands for (0 for none).
    u32 buttons(SDL_Scancode key) const;
    // Buttons held on the keyboard right now.
    u32 held() const;
    // The name on the keycap of a key that stands for the button ("Z", "Space", an arrow,
    // the return arrow for Enter), "" when none does: Enter, the arrows and the keys that
    // have a word on them before the letters, as a menu player would reach for them.
    std::string keycap(u32 button) const;

private:
    std::array<u32, SDL_NUM_SCANCODES> map{};
};

// Buttons a controller button stands for, by its position on the pad (the right face
// button is A, the bottom one B, the top one X, the left one Y).
u32 controllerButtons(SDL_GameControllerButton button);
// Buttons held on a controller right now: buttons, triggers and both sticks.
u32 controllerHeld(SDL_GameController* pad);

// The right stick clicked while the left one's click is held cycles the window's layouts
// (as F10 does): true when `pressed` completes that on `pad`.
bool isLayoutCombination(SDL_GameController* pad, SDL_GameControllerButton pressed);

// The pointer: I J K L move it, U taps; on a controller the right stick moves it and a
// click of that stick taps.
bool isPointerTapKey(SDL_Scancode key);
void pointerFromKeyboard(PointerDrive& drive);
void pointerFromController(SDL_GameController* pad, PointerDrive& drive);

} // namespace platform
