// Failure codes the layer returns (negative, as the device's are).
#pragma once

#include "platform/types.h"

namespace platform {

constexpr Result RESULT_INVALID = Result(0xD8E007F7u);               // bad handle or argument
constexpr Result RESULT_NOT_FOUND = Result(0xC8804478u);             // no such file or directory
constexpr Result RESULT_EXISTS = Result(0xC82044BEu);                // already exists
constexpr Result RESULT_TIMEOUT = Result(0x09401BFEu | 0x80000000u); // wait timed out

} // namespace platform
