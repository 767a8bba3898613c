// Fuzzes the input-script parser: any text parses into rules the headless driver can follow,
// or fails with one line naming the script and the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    std::string const text(reinterpret_cast<char const*>(data), size);
    platform::InputScript script;
    std::string error;
    if (!platform::parseScript(text, "fuzz.txt", script, error)) {
        require(error.rfind("fuzz.txt:", 0) == 0, "an error names the script");
        require(error.find('\n') == std::string::npos, "an error is one line");
        return 0;
    }
    require(error.empty(), "no error on success");
    long last = 1;
    for (platform::ScriptRule const& rule : script.rules) {
        require(rule.scan >= last, "scans are positive and in order");
        last = rule.scan;
        if (rule.sample.touched) {
            require(rule.sample.x < 320 && rule.sample.y < 240, "touches are on the screen");
        }
    }
    return 0;
}
