// The two screens' sizes in pixels: the top one and the touch screen below it.
#pragma once

#include "util/vector2.h"

constexpr Vector2<unsigned> TOP_SCREEN{400, 240};
constexpr Vector2<unsigned> BOTTOM_SCREEN{320, 240};
