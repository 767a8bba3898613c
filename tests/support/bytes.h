// Bytes in tests: written as hex, shown as hex, and the time of a stored record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// "85 a3 64" -> those bytes; anything but hex digits is ignored.
std::string hex(std::string_view text);
// Those bytes -> "85 a3 64 ", for failure messages.
std::string hexDump(std::string_view bytes);

// The float 64 stored big-endian at `at` (8 bytes there).
double bigEndianDouble(std::string_view bytes, size_t at);
// The time of the one record of a records file: a list of one map of `fields` pairs,
// "time" (a float 64) first. -1 when the file is not that.
double storedTime(std::string_view file, unsigned fields);

} // namespace testsupport
