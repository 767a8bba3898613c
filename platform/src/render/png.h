// PNG files of pixels: what screenshots are written as.
#pragma once

#include <vector>

#include "platform/types.h"

namespace platform {

// An 8-bit RGBA PNG of `rgba` (R, G, B, A bytes, `width` pixels a row, rows top first and
// packed) into `out`; false when it could not be encoded.
bool encodePng(u8 const* rgba, int width, int height, std::vector<char>& out);

} // namespace platform
