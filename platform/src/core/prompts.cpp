// Which input the handheld's button glyphs are drawn as, and the keyboard's keycaps.
#include "core/prompts.h"

#include <map>

#include "platform/hid.h"

namespace platform {

namespace {

// Keeps the prompt set in use and the keycap labels by code point, and maps glyphs to button bits
// through a fixed table. The setters change this shared state without locking or redrawing;
// usePromptSet reports a change so that the caller can react.
PromptSet current = PromptSet::Handheld;

std::map<u32, std::string>& keycaps() {
    static std::map<u32, std::string> labels;
    return labels;
}

struct GlyphButton {
    u32 cp;
    u32 button;
};
constexpr GlyphButton GLYPHS[] = {
    {0xE000, KEY_A},   {0xE001, KEY_B},     {0xE002, KEY_X},     {0xE003, KEY_Y},
    {0xE004, KEY_L},   {0xE005, KEY_R},     {0xE054, KEY_ZL},    {0xE055, KEY_ZR},
    {0xE079, KEY_DUP}, {0xE07A, KEY_DDOWN}, {0xE07B, KEY_DLEFT}, {0xE07C, KEY_DRIGHT},
};

} // namespace

PromptSet promptSet() {
    return current;
}

bool usePromptSet(PromptSet set) {
    bool const changed = set != current;
    current = set;
    return changed;
}

u32 glyphButton(u32 cp) {
    for (GlyphButton const& g : GLYPHS) {
        if (g.cp == cp) {
            return g.button;
        }
    }
    return 0;
}

// Looks up without inserting. The reference is to the stored label itself, so a later setKeycap
// for the same glyph changes it.
std::string const& keycap(u32 cp) {
    static std::string const none;
    auto it = keycaps().find(cp);
    return it == keycaps().end() ? none : it->second;
}

void setKeycap(u32 cp, std::string label) {
    keycaps()[cp] = std::move(label);
}

} // namespace platform
