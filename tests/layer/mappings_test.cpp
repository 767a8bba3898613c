// The controller mappings beside host.cfg: read within a bound, never blocking, and only the
// lines for this system handed on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "host/mappings.h"
#include "support/support.h"

namespace {

using testsupport::TempDir;

// Runs host::readMappings on a table of things that may lie at the path. Each case's make() sets
// up the path in a fresh temporary folder; the call then returns the kept lines and fills in the
// problem text, and both are compared.
TEST(HostMappings, OnlyThisSystemsLinesWithinTheBound) {
    std::string const linux1 = "03000000aaaa,Pad One,a:b0,b:b1,platform:Linux,";
    std::string const linux2 = "03000000bbbb,Pad Two,a:b1,b:b0,";
    std::string const windows = "03000000cccc,Pad Three,a:b0,platform:Windows,";
    struct Case {
        char const* name;
        std::function<void(std::string const&)> make;
        std::string lines;
        std::string problem; // the end of the reason, or empty
    } const cases[] = {
        {"no file", [](std::string const&) {}, "", ""},
        {"mixed systems, comments, CRLF",
         [&](std::string const& p) {
             // The comment, the blank line and the Windows mapping go, and CRLF becomes a plain
             // newline. linux2 names no platform and is kept; it also gains the final newline it
             // lacks here.
             testsupport::writeFile(p, "# a comment\r\n" + linux1 + "\r\n" + windows + "\n\n" +
                                           linux2);
         },
         linux1 + "\n" + linux2 + "\n", ""},
        {"larger than the bound",
         [&](std::string const& p) {
             testsupport::writeFile(p, linux1 + "\n");
             // Stretches the file to one byte past the bound. Its first line is a good mapping, so
             // an empty result shows that nothing is kept from an oversized file.
             ASSERT_EQ(truncate(p.c_str(), off_t(host::MAX_MAPPINGS_BYTES) + 1), 0);
         },
         "", ": larger than 1 MiB, ignored"},
        {"a FIFO", [](std::string const& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "",
         ": not a regular file, ignored"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string const path = dir / "gamecontrollerdb.txt";
        c.make(path);
        // Starts non-empty so that a successful read, or a missing file, must clear it.
        std::string problem = "unset";
        // Nobody writes to the FIFO, so a plain blocking open would hang here.
        EXPECT_EQ(host::readMappings(path, problem), c.lines);
        EXPECT_EQ(problem, c.problem.empty() ? "" : path + c.problem);
    }
}

} // namespace
