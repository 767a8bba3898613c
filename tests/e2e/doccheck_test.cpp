// The documents' path check (tools/doccheck.sh) on small documents: what it reports as
// missing, with which line, and what it leaves alone.
#include <string>
#include <vector>

#include "support/support.h"

namespace {

// Runs the script as a separate program and judges it by exit status and error output. The first
// test feeds it one small document per table row; the second gives it no argument and expects
// success. Each document is alone in its temporary folder, so rows that pass on an existing path
// rely on that path being in the source tree.
struct Doc {
    char const* name;
    std::string text;
    int status;
    char const* reported; // "<line>: no such path: <path>", or nullptr when it passes
};

TEST(DocCheck, ReportsTheMissingPathsAndLeavesTheRestAlone) {
    const std::vector<Doc> cases = {
        {"a file that exists", "See `src/game/round.h`.\n", 0, nullptr},
        {"a folder that exists", "In `tests/support/` and `./run`.\n", 0, nullptr},
        {"a missing file", "See `src/game/nothere.h`.\n", 1, "1: no such path: src/game/nothere.h"},
        {"a missing path inside a command",
         "Run `ctest --preset test && tests/unit/nothere_test.cpp`.\n", 1,
         "1: no such path: tests/unit/nothere_test.cpp"},
        {"a span that runs over a line break pairs the right backticks",
         "A span `starts here and\nends` before `src/nothere.cpp`.\n", 1,
         "1: no such path: src/nothere.cpp"},
        {"the paragraph's line", "Fine: `src/`.\n\nNot: `cmake/nothere.cmake`.\n", 1,
         "3: no such path: cmake/nothere.cmake"},
        {"a glob that matches", "All of `romfs/lang/*.json`.\n", 0, nullptr},
        {"a glob that matches nothing", "All of `romfs/lang/*.yaml`.\n", 1,
         "1: no such path: romfs/lang/*.yaml"},
        {"a missing top-level document", "Read `HACKING.md`.\n", 1, "1: no such path: HACKING.md"},
        {"names that are no repository paths",
         "`build/blokfal`, `host.cfg`, `sdmc:/3ds/blokfal/`, `/usr/games/blokfal`, "
         "`~/.local/games`, `platform/<name>.h`, `absl/…`\n",
         0, nullptr},
        {"a fenced block is not read", "```\n`src/nothere.cpp`\n```\n", 0, nullptr},
    };
    for (Doc const& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string const doc = dir / "doc.md";
        testsupport::writeFile(doc, c.text);
        testsupport::RunResult const r =
            testsupport::runProgram({testsupport::sourceDir() + "/tools/doccheck.sh", doc});
        // A failed expectation does not end the loop, so the remaining rows still run, and the
        // trace tells which row failed.
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.reported != nullptr) {
            // Searched for and not compared whole, because the text around it is not fixed here.
            // The file name is put in front, as in "doc.md:1: no such path: HACKING.md".
            EXPECT_NE(r.err.find(std::string("doc.md:") + c.reported), std::string::npos) << r.err;
        } else {
            // A passing document must also be silent, so a stray message fails the row even with
            // status 0.
            EXPECT_EQ(r.err, "");
        }
    }
}

// The documents in the tree name only paths that exist (as ./run test checks first).
TEST(DocCheck, TheRepositoryDocumentsPass) {
    testsupport::RunResult const r =
        testsupport::runProgram({testsupport::sourceDir() + "/tools/doccheck.sh"});
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
