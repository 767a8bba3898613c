// Shared test helpers: temporary folders, files, and runs of the real binary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system temp dir, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

private:
    std::string dir;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// Creates every missing directory of `path`.
void makeDirs(const std::string& path);
std::vector<std::string> splitLines(const std::string& text);

// The romfs folder the build produced (language files, packed sheets).
std::string buildRomfs();
std::string sourceDir();
// The English text of a language key ("mainmenu.play" -> "Play"), from the build's romfs;
// a failure, and the key itself, when there is none.
std::string caption(const std::string& key);
// Its text in every language file that has it, English first.
std::vector<std::string> captions(const std::string& key);

struct RunResult {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};
// Runs a program (searched on PATH unless given with a path; no shell involved), with
// `env` ("NAME=value", each replacing that variable) added to this process's environment,
// in folder `cwd` (empty: this one).
RunResult runProgram(const std::vector<std::string>& command,
                     const std::vector<std::string>& env = {}, const std::string& cwd = "");
// The command that starts the real blokfal binary: the binary, behind the emulator in a
// cross build.
std::vector<std::string> blokfalCommand();
// Runs the real blokfal binary with these arguments.
RunResult runBlokfal(const std::vector<std::string>& args);

// Fixture for in-process tests that need the device layer: a temporary SD folder,
// the build's romfs, and a headless layer set up before anything touches the Game.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    TempDir sd;
    // "<sd>/3ds/blokfal/" + name
    std::string dataFile(const std::string& name) const;
};

// One pass of the game's frame loop (blokfalFrame) on the active screen, with `held` (and
// a touch when touched) as the scan's input and a frame time of dt. Returns the frame's
// draw log (host::lastFrameLog()).
std::vector<std::string> stepFrame(unsigned held = 0, double dt = 1.0 / 60.0, bool touched = false,
                                   unsigned short x = 0, unsigned short y = 0);

} // namespace testsupport
