// Which input the handheld's button glyphs are drawn as: its own buttons, the keyboard's
// keycaps or a controller's buttons. The one small piece of state the rasteriser reads to
// pick the glyph set (anything that keeps rasterised text keys on it too). The game's
// strings and draw lists never change with it. Main thread only.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

enum class PromptSet : u8 { Handheld, Keyboard, Controller };

PromptSet promptSet();
// False when it was already in use.
bool usePromptSet(PromptSet set);

// The handheld button a glyph stands for (0 for a glyph that is no button, like touch).
u32 glyphButton(u32 cp);
// The keycap the keyboard set shows for a glyph ("" shows the handheld's glyph).
std::string const& keycap(u32 cp);
void setKeycap(u32 cp, std::string label);

} // namespace platform
