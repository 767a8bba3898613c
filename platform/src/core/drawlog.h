// The draw log: one line per rendered command, as --draw-log writes it.
#pragma once

#include <string>
#include <vector>

#include "core/command.h"

namespace platform {

// Shortest text that reads back as the same float.
std::string formatNumber(float value);
// 0xAABBGGRR with eight uppercase hex digits.
std::string formatColor(u32 color);
std::string formatCommand(const TargetList& list, const Command& command);
// Both lists, top first.
std::vector<std::string> formatFrame(const Frame& frame);

} // namespace platform
