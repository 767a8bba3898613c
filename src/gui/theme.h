// Theme: the one record of interface colours (0xAABBGGRR).
#pragma once

#include <cstdint>

// Groups the interface colours into one value compared member by member, so two themes are equal
// only when every colour matches, alpha included.
struct Theme {
    uint32_t background;
    uint32_t text;
    uint32_t button;
    uint32_t buttonOutline;
    uint32_t buttonHeld;
    uint32_t inputField;
    uint32_t inputFieldHeld;
    uint32_t panel;
    uint32_t panelOutline;
    uint32_t boardOutline;
    uint32_t grid;

    static Theme night();

    bool operator==(Theme const&) const = default;
};
