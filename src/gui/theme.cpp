// Theme: the night preset, the only one the game has.
#include "gui/theme.h"

Theme Theme::night() {
    return Theme{
        .background = 0xFF1F1514,
        .text = 0xFFE6E6E6,
        .button = 0xFF302221,
        .buttonOutline = 0xFF332423,
        .buttonHeld = 0xFF261B1A,
        .inputField = 0xFF2F201E,
        .inputFieldHeld = 0xFF2C1E1C,
        .panel = 0xFF372523,
        .panelOutline = 0xFF3A2725,
        .boardOutline = 0xFF3E2A28,
        .grid = 0x64483432,
    };
}
