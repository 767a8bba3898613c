// Input scripts through the real binary: which lines are accepted, and how a
// malformed one is reported.
#include <string>
#include <vector>

#include "support/support.h"

namespace {

using testsupport::runBlokfal;
using testsupport::TempDir;

// Feeds small input scripts to the headless binary, one run per table row, and checks whether each
// is accepted. A valid script must end with status 0. A malformed one must end with status 2 and a
// single stderr line giving the script's path and the bad line's number.
struct ScriptCase {
    char const* name;
    std::string script;
    int badLine; // 0: the script is valid
};

TEST(HostScript, ValidAndMalformedLines) {
    const std::vector<ScriptCase> cases = {
        {"empty", "", 0},
        {"comments and blank lines", "# a comment\n\n   \n", 0},
        {"buttons", "1 A\n2 A B X Y L R ZL ZR START SELECT\n", 0},
        {"directions", "3 DUP DDOWN DLEFT DRIGHT CPAD_UP CPAD_DOWN CPAD_LEFT CPAD_RIGHT\n", 0},
        {"c-stick and combined", "1 CSTICK_UP CSTICK_DOWN CSTICK_LEFT CSTICK_RIGHT UP LEFT\n", 0},
        {"scan alone releases", "2 A\n4\n", 0},
        {"equal scans", "5 A\n5 B\n", 0},
        {"touch", "1 touch 0 0\n2 touch 319 239 A\n", 0},
        {"comment after a rule", "7 START # leave\n", 0},
        {"keyboard answers", "kbd 40\nkbd\nkbd 12 # twelve\n", 0},
        {"windows line ends", "1 A\r\n2 B\r\n", 0},
        {"unknown button", "1 A\n2 JUMP\n", 2},
        {"lower-case button", "1 start\n", 1},
        {"TOUCH as a button", "1 TOUCH\n", 1},
        {"scan zero", "0 A\n", 1},
        {"negative scan", "-3 A\n", 1},
        {"decreasing scans", "1 A\n5 B\n# fine so far\n4 A\n", 4},
        {"not a number", "soon A\n", 1},
        {"touch without y", "1 touch 10\n", 1},
        {"touch outside x", "1 touch 320 10\n", 1},
        {"touch outside y", "1 touch 10 240\n", 1},
        {"touch negative", "1 touch -1 10\n", 1},
        {"touch not numbers", "1 touch a b\n", 1},
        {"touch after buttons", "1 A touch 10 10\n", 1},
        {"number with sign", "+3 A\n", 1},
    };
    TempDir dir;
    for (ScriptCase const& c : cases) {
        const std::string path = dir / "input.txt";
        testsupport::writeFile(path, c.script);
        // One frame is enough, because mistakes must be found before the rules come due: in the
        // decreasing case the bad line follows a rule for scan 5.
        testsupport::RunResult r =
            runBlokfal({"--headless", "--sdmc", dir / "sd", "--input", path, "--frames", "1"});
        if (c.badLine == 0) {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.name;
        const std::string where = path + ":" + std::to_string(c.badLine) + ": ";
        EXPECT_NE(r.err.find(where), std::string::npos) << c.name << ": " << r.err;
        // Holds for empty text too, as npos equals the wrapped size() - 1; the search for the
        // location above catches that case.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
    }
}

} // namespace
