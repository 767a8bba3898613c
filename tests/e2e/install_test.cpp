// The installed game: `cmake --install` into a fresh prefix gives a program that finds its
// assets with no option from any folder and draws what the build draws, with a menu entry,
// icons and AppStream data that the desktop's own validators accept.
#include <unistd.h>

#include <string>
#include <vector>

#include "support/picture.h"
#include "support/support.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        RunResult r = testsupport::runProgram(
            {BLOKFAL_CMAKE, "--install", BLOKFAL_BUILD_DIR, "--prefix", prefix.path()});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    // The installed program started from `cwd` with only a home folder of its own.
    RunResult runInstalled(std::string const& cwd, std::vector<std::string> const& args) {
        // As the build's binary is started: behind the emulator in a cross build.
        std::vector<std::string> command = testsupport::blokfalCommand();
        command.back() = prefix / "games/blokfal";
        command.insert(command.end(), args.begin(), args.end());
        return testsupport::runProgram(command, {"HOME=" + home.path(), "XDG_DATA_HOME="}, cwd);
    }
    TempDir prefix, home;
};

// One menu frame and one from play, so both sheets, texts and the board are drawn.
constexpr char const* SCRIPT = "2 touch 160 35\n3\n10 touch 80 120\n11\n";

TEST_F(Installed, DrawsWhatTheBuildDrawsFromAnyFolder) {
    TempDir out;
    testsupport::writeFile(out / "script", SCRIPT);
    RunResult built = testsupport::runBlokfal(
        {"--headless", "--clock-ms", "1000", "--input", out / "script", "--frames", "40", "--sdmc",
         out / "sd", "--romfs", testsupport::buildRomfs(), "--draw-log", "1:" + out / "built-1.log",
         "--draw-log", "40:" + out / "built-40.log", "--screenshot", "40:" + out / "built.png"});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string menu = testsupport::readFile(out / "built-1.log");
    ASSERT_NE(menu.find("romfs:/gfx/images.t3x"), std::string::npos) << menu;

    for (std::string const& cwd : {std::string("/"), out.path()}) {
        SCOPED_TRACE("started in " + cwd);
        RunResult r = runInstalled(
            cwd, {"--headless", "--clock-ms", "1000", "--input", out / "script", "--frames", "40",
                  "--draw-log", "1:" + out / "inst-1.log", "--draw-log",
                  "40:" + out / "inst-40.log", "--screenshot", "40:" + out / "inst.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testsupport::readFile(out / "inst-1.log"), menu);
        EXPECT_EQ(testsupport::readFile(out / "inst-40.log"),
                  testsupport::readFile(out / "built-40.log"));
        EXPECT_EQ(testsupport::readFile(out / "inst.png"),
                  testsupport::readFile(out / "built.png"));
        // The default SD folder, under the home folder.
        EXPECT_TRUE(
            testsupport::fileExists(home / ".local/share/blokfal/sdmc/3ds/blokfal/log.log"));
    }
}

TEST_F(Installed, DesktopEntryAndAppStreamDataPassTheirValidators) {
    const std::string id = BLOKFAL_APP_ID;
    for (char const* tool : {"/usr/bin/desktop-file-validate", "/usr/bin/appstreamcli"}) {
        ASSERT_EQ(access(tool, X_OK), 0) << tool << " is missing (./run installs it)";
    }
    RunResult desktop = testsupport::runProgram(
        {"/usr/bin/desktop-file-validate", prefix / ("share/applications/" + id + ".desktop")});
    EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
    // Offline: the screenshot addresses are not fetched.
    RunResult meta = testsupport::runProgram({"/usr/bin/appstreamcli", "validate", "--no-net",
                                              prefix / ("share/metainfo/" + id + ".metainfo.xml")});
    EXPECT_EQ(meta.status, 0) << meta.out << meta.err;
    const std::string entry =
        testsupport::readFile(prefix / ("share/applications/" + id + ".desktop"));
    EXPECT_NE(entry.find("\nIcon=" + id + "\n"), std::string::npos) << entry;
}

// The menu entry starts the program however the desktop's PATH is set: by its path where
// the prefix puts it in a folder on no usual PATH, by its name where it does.
TEST_F(Installed, TheMenuEntryStartsTheProgram) {
    const std::string menu = "share/applications/" + std::string(BLOKFAL_APP_ID) + ".desktop";
    const std::string entry = testsupport::readFile(prefix / menu);
    const size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos) << entry;
    const std::string exec = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    EXPECT_EQ(exec, prefix / "games/blokfal");
    std::vector<std::string> command = testsupport::blokfalCommand();
    command.back() = exec;
    command.push_back("--version");
    RunResult r = testsupport::runProgram(command, {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("blokfal ", 0), 0u) << r.out;

    // Into /usr through a staging folder, as a package is built: the name, on PATH.
    TempDir stage;
    RunResult staged =
        testsupport::runProgram({BLOKFAL_CMAKE, "--install", BLOKFAL_BUILD_DIR, "--prefix", "/usr"},
                                {"DESTDIR=" + stage.path()});
    ASSERT_EQ(staged.status, 0) << staged.out << staged.err;
    EXPECT_NE(testsupport::readFile(stage / ("usr/" + menu)).find("\nExec=blokfal\n"),
              std::string::npos);
}

TEST_F(Installed, IconsComeInSeveralSizesOfTheLogo) {
    testsupport::Picture logo(testsupport::sourceDir() + "/assets/images/00-logo.png");
    ASSERT_TRUE(logo.ok());
    for (int size : {48, 96, 192, 384}) {
        SCOPED_TRACE(size);
        const std::string s = std::to_string(size);
        testsupport::Picture icon(
            prefix / ("share/icons/hicolor/" + s + "x" + s + "/apps/" + BLOKFAL_APP_ID + ".png"));
        ASSERT_TRUE(icon.ok());
        ASSERT_EQ(icon.width(), size);
        ASSERT_EQ(icon.height(), size);
        // Whole pixels of the logo: every icon pixel is the logo pixel it magnifies.
        int const k = size / logo.width();
        for (int y = 0; y < size; y += 5) {
            for (int x = 0; x < size; x += 3) {
                ASSERT_EQ(icon.at(x, y), logo.at(x / k, y / k)) << x << "," << y;
            }
        }
    }
}

TEST_F(Installed, DocumentsForThePackage) {
    for (char const* doc : {"share/doc/blokfal/copyright", "share/doc/blokfal/changelog.gz",
                            "share/man/man6/blokfal.6.gz"}) {
        EXPECT_TRUE(testsupport::fileExists(prefix / doc)) << doc;
    }
}

} // namespace
