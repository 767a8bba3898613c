// The build's check of the game's includes: the tree passes as it is; a system header that is
// not on its list fails it, naming the file and the header.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/support.h"

using testsupport::TempDir;

namespace {

// Runs the check over a copy of src/ with `line` added to the top of src/game.cpp.
testsupport::RunResult checkWith(TempDir const& dir, std::string const& line) {
    namespace fs = std::filesystem;
    std::string const source = testsupport::sourceDir();
    fs::copy(source + "/src", dir / "src", fs::copy_options::recursive);
    fs::create_directories(dir / "platform");
    fs::copy(source + "/platform/include", dir / "platform/include", fs::copy_options::recursive);
    std::string const game = dir / "src/game.cpp";
    testsupport::writeFile(game, line + "\n" + testsupport::readFile(game));
    return testsupport::runProgram({BLOKFAL_CMAKE, "-DSOURCE_DIR=" + dir.path(),
                                    "-DSTAMP=" + (dir / "stamp"), "-P",
                                    source + "/cmake/seam.cmake"});
}

TEST(SeamCheck, OnlyTheListedHeadersPass) {
    struct Case {
        char const* line;
        char const* refused; // the header the check names; empty when it passes
    } const cases[] = {
        {"", ""},
        {"#include <vector>", ""},
        {"#include <absl/container/flat_hash_map.h>", ""},
        {"#include \"platform/gfx.h\"", ""},
        {"#include <png.h>", "png.h"},
        {"#include <pthread.h>", "pthread.h"},
        {"#include <zlib.h>", "zlib.h"},
        {"#include <SDL.h>", "SDL.h"},
        {"#include <absl/strings/str_cat.h>", "absl/strings/str_cat.h"},
        {"#include \"headless/headless.h\"", "headless/headless.h"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        testsupport::RunResult const r = checkWith(dir, c.line);
        bool const passes = c.refused[0] == '\0';
        EXPECT_EQ(r.status == 0, passes) << r.err;
        if (!passes) {
            EXPECT_NE(r.err.find(std::string("src/game.cpp: ") + c.refused), std::string::npos)
                << r.err;
        }
    }
}

} // namespace
