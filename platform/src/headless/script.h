// Input scripts for headless runs: held buttons and touches by scan, keyboard answers.
#pragma once

#include <string>
#include <vector>

#include "host/backend.h"

namespace platform {

struct ScriptRule {
    long scan = 0; // from this scan on (until the next rule)
    InputSample sample;
};

struct InputScript {
    std::vector<ScriptRule> rules;       // scans non-decreasing
    std::vector<KeyboardAnswer> answers; // in file order
};

// Parses a script. On a malformed line returns false with "NAME:LINE: problem".
bool parseScript(std::string const& text, std::string const& name, InputScript& out,
                 std::string& error);
// Reads and parses a file; a file that cannot be read is an error too.
bool loadScript(std::string const& path, InputScript& out, std::string& error);

// The button bit of a KEY_ name without its prefix ("DUP", "CPAD_LEFT", "UP"); 0 if none.
u32 buttonByName(std::string const& name);

// The rule that holds this sample from `scan` on, as parseScript reads it back:
// "<scan> [touch X Y] [BUTTON...]". Bits without a name (and TOUCH) are left out.
std::string ruleLine(long scan, InputSample const& sample);

} // namespace platform
