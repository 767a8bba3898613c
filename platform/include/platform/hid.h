// Buttons and touch: one scan latches the state that the queries below report.
#pragma once

#include "platform/types.h"

enum {
    KEY_A = 1u << 0,
    KEY_B = 1u << 1,
    KEY_SELECT = 1u << 2,
    KEY_START = 1u << 3,
    KEY_DRIGHT = 1u << 4,
    KEY_DLEFT = 1u << 5,
    KEY_DUP = 1u << 6,
    KEY_DDOWN = 1u << 7,
    KEY_R = 1u << 8,
    KEY_L = 1u << 9,
    KEY_X = 1u << 10,
    KEY_Y = 1u << 11,
    KEY_ZL = 1u << 14,
    KEY_ZR = 1u << 15,
    KEY_TOUCH = 1u << 20,
    KEY_CSTICK_RIGHT = 1u << 24,
    KEY_CSTICK_LEFT = 1u << 25,
    KEY_CSTICK_UP = 1u << 26,
    KEY_CSTICK_DOWN = 1u << 27,
    KEY_CPAD_RIGHT = 1u << 28,
    KEY_CPAD_LEFT = 1u << 29,
    KEY_CPAD_UP = 1u << 30,
    KEY_CPAD_DOWN = 1u << 31,

    // D-pad and circle pad together.
    KEY_UP = KEY_DUP | KEY_CPAD_UP,
    KEY_DOWN = KEY_DDOWN | KEY_CPAD_DOWN,
    KEY_LEFT = KEY_DLEFT | KEY_CPAD_LEFT,
    KEY_RIGHT = KEY_DRIGHT | KEY_CPAD_RIGHT,
};

// Bottom-screen pixel under the stylus; (0, 0) while the screen is not touched.
struct touchPosition {
    u16 px;
    u16 py;
};

// Latches the buttons and touch. Called once per frame (and in key-capture loops).
void hidScanInput();
// Buttons held at the last scan but not at the scan before it.
u32 hidKeysDown();
// Buttons held at the last scan.
u32 hidKeysHeld();
// Buttons held at the scan before the last one but not at the last.
u32 hidKeysUp();
// Touch sample of the last scan; (0, 0) when not touched. KEY_TOUCH is held while touched.
void hidTouchRead(touchPosition* pos);
