// The system software keyboard (numeric pad only). Blocks the caller until it closes.
#pragma once

#include <cstddef>

#include "platform/types.h"

enum SwkbdType { SWKBD_TYPE_NORMAL = 0, SWKBD_TYPE_NUMPAD = 2, SWKBD_TYPE_WESTERN = 3 };

enum SwkbdValidInput {
    SWKBD_ANYTHING = 0,
    SWKBD_NOTEMPTY,
    SWKBD_NOTEMPTY_NOTBLANK,
    SWKBD_NOTBLANK_NOTEMPTY = SWKBD_NOTEMPTY_NOTBLANK,
    SWKBD_NOTBLANK,
    SWKBD_FIXEDLEN,
};

enum SwkbdButton {
    SWKBD_BUTTON_NONE = -1,
    SWKBD_BUTTON_LEFT = 0,
    SWKBD_BUTTON_MIDDLE,
    SWKBD_BUTTON_RIGHT,
    SWKBD_BUTTON_CONFIRM = SWKBD_BUTTON_RIGHT,
};

// Feature bit: fixed-width digits.
constexpr u32 SWKBD_FIXED_WIDTH = 0x10;

struct SwkbdState {
    SwkbdType type;
    int numButtons;
    int maxTextLength;
    SwkbdValidInput validInput;
    u32 filterFlags;
    int maxDigits;
    u32 features;
    char initialText[16];
};

// Prepares a keyboard: type, number of buttons (1 to 3), maximum text length.
void swkbdInit(SwkbdState* state, SwkbdType type, int numButtons, int maxTextLength);
void swkbdSetValidation(SwkbdState* state, SwkbdValidInput validInput, u32 filterFlags,
                        int maxDigits);
void swkbdSetFeatures(SwkbdState* state, u32 features);
// Text shown when the keyboard opens; null or "" for none. Copied.
void swkbdSetInitialText(SwkbdState* state, char const* text);
// Opens the keyboard and blocks until it closes. The entered text (NUL-terminated, at
// most maxTextLength characters, truncated to bufSize - 1 bytes) is written to buf;
// returns SWKBD_BUTTON_CONFIRM, or SWKBD_BUTTON_NONE and "" when cancelled.
// Windowed: a modal keypad on the bottom screen that will not confirm an empty or blank
// entry under the validations that forbid it. Headless: the next "kbd" line of the input
// script (cancelled when none is left, or when the answer is blank and validation
// forbids it).
SwkbdButton swkbdInputText(SwkbdState* state, char* buf, size_t bufSize);
