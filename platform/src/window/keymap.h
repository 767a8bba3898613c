// The default keyboard map and the game controller map of the windowed backend.
#pragma once

#include <SDL.h>

#include "platform/types.h"
#include "window/pointer.h"

namespace platform {

// Buttons a key stands for (0 for none). Keys by position (scancodes), so the layout
// keeps its shape on other keyboard layouts.
u32 keyboardButtons(SDL_Scancode key);
// Buttons held on the keyboard right now.
u32 keyboardHeld();
// Buttons a controller button stands for, by Nintendo positions.
u32 controllerButtons(SDL_GameControllerButton button);
// Buttons held on a controller right now: buttons, triggers and both sticks.
u32 controllerHeld(SDL_GameController* pad);

// The pointer: I J K L move it, U taps; on a controller the right stick moves it and a
// click of that stick taps.
bool isPointerTapKey(SDL_Scancode key);
void pointerFromKeyboard(PointerDrive& drive);
void pointerFromController(SDL_GameController* pad, PointerDrive& drive);

} // namespace platform
