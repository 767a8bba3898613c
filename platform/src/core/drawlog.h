// The draw log: one line per rendered command, as --draw-log writes it.
#pragma once

#include <string>
#include <vector>

#include "core/command.h"

namespace platform {

// Shortest text that reads back as the same float.
std::string formatNumber(float value);
// The same text without std::to_chars (for C libraries that lack its float form).
std::string formatNumberByDigits(float value);
// 0xAABBGGRR with eight uppercase hex digits.
std::string formatColor(u32 color);
std::string formatCommand(TargetList const& list, Command const& command);
// Both lists, top first.
std::vector<std::string> formatFrame(Frame const& frame);

} // namespace platform
