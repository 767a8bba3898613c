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
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::string const& path() const { return dir; }
    // path() + "/" + relative
    std::string operator/(std::string const& relative) const;

private:
    std::string dir;
};

// The most readFile reads.
constexpr size_t MAX_READ = 64u << 20;
// The bytes of a file (empty when it cannot be read); a failure, and nothing, when there
// are more than MAX_READ (a device, a pipe).
std::string readFile(std::string const& path);
void writeFile(std::string const& path, std::string const& bytes);
bool fileExists(std::string const& path);
// Creates every missing directory of `path`.
void makeDirs(std::string const& path);
std::vector<std::string> splitLines(std::string const& text);

// Where a test keeps a screenshot named `name` ("name.png") for a look: in the folder
// BLOKFAL_SCREENSHOT_DIR names (made when missing); empty when it is unset.
std::string keptScreenshot(std::string const& name);

// The romfs folder the build produced (language files, packed sheets).
std::string buildRomfs();
std::string sourceDir();
// The English text of a language key ("mainmenu.play" -> "Play"), from the build's romfs;
// a failure, and the key itself, when there is none.
std::string caption(std::string const& key);
// Its text in every language file that has it, English first.
std::vector<std::string> captions(std::string const& key);

struct RunResult {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};
// Runs a program (searched on PATH unless given with a path; no shell involved), with
// `env` ("NAME=value", each replacing that variable) added to this process's environment,
// in folder `cwd` (empty: this one).
RunResult runProgram(std::vector<std::string> const& command,
                     std::vector<std::string> const& env = {}, std::string const& cwd = "");
// The command that starts the real blokfal binary: the binary, behind the emulator in a
// cross build.
std::vector<std::string> blokfalCommand();
// Runs the real blokfal binary with these arguments.
RunResult runBlokfal(std::vector<std::string> const& args);

// Fixture for in-process tests that need the device layer: a temporary SD folder,
// the build's romfs, and a headless layer set up before anything touches the Game.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    TempDir sd;
    // "<sd>/3ds/blokfal/" + name
    std::string dataFile(std::string const& name) const;
};

// One pass of the game's frame loop (blokfalFrame) on the active screen, with `held` (and
// a touch when touched) as the scan's input and a frame time of dt.
void runFrame(unsigned held = 0, double dt = 1.0 / 60.0, bool touched = false, unsigned short x = 0,
              unsigned short y = 0);
// The same; returns the frame's draw log (host::lastFrameLog()).
std::vector<std::string> stepFrame(unsigned held = 0, double dt = 1.0 / 60.0, bool touched = false,
                                   unsigned short x = 0, unsigned short y = 0);

} // namespace testsupport
