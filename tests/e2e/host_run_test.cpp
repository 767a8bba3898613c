// Headless runs of the real binary: when a run ends, draw logs and screenshots.
#include <regex>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/support.h"

namespace {

using testsupport::fileExists;
using testsupport::runBlokfal;
using testsupport::TempDir;

// Runs the binary headless and judges a run by the files it leaves. A test asks for draw logs of
// more frames than it expects, and the last log present shows where the run ended. The run helper
// puts a fixed clock, the assets and an SD folder before the test's own arguments. The folder
// belongs to the fixture, which is new for each test, so two runs within one test share it.
class HostRun : public ::testing::Test {
protected:
    // Runs headless on a fresh SD folder with the build's assets.
    testsupport::RunResult run(std::vector<std::string> args) {
        std::vector<std::string> all = {
            "--headless", "--sdmc",       dir / "sd", "--romfs", testsupport::buildRomfs(),
            "--clock-ms", "1700000000000"};
        all.insert(all.end(), args.begin(), args.end());
        return runBlokfal(all);
    }
    std::string log(int frame) { return dir / ("frame" + std::to_string(frame) + ".txt"); }
    // Both ends are included, with one --draw-log per frame: logArgs(1, 2) asks for frame1.txt and
    // frame2.txt.
    std::vector<std::string> logArgs(int from, int to) {
        std::vector<std::string> args;
        for (int n = from; n <= to; ++n) {
            args.push_back("--draw-log");
            args.push_back(std::to_string(n) + ":" + log(n));
        }
        return args;
    }
    TempDir dir;
};

TEST_F(HostRun, WithoutScriptOrFramesOneFrameIsRun) {
    // The log asked for frame 2 is never due, and the run still ends with status 0.
    testsupport::RunResult r = run(logArgs(1, 2));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fileExists(log(1)));
    EXPECT_FALSE(fileExists(log(2)));
}

TEST_F(HostRun, FramesOptionEndsTheRunAfterThatFrame) {
    std::vector<std::string> args = logArgs(1, 4);
    args.insert(args.end(), {"--frames", "3"});
    testsupport::RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fileExists(log(3)));
    EXPECT_FALSE(fileExists(log(4)));
}

TEST_F(HostRun, ScriptEndsOneFrameAfterItsLastRule) {
    // Rules without buttons only mark scans. The last is 3, so frame 4 is still run and frame 5 is
    // not.
    testsupport::writeFile(dir / "in.txt", "# nothing pressed, just time passing\n2\n3\n");
    std::vector<std::string> args = logArgs(1, 5);
    args.insert(args.end(), {"--input", dir / "in.txt"});
    testsupport::RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fileExists(log(4)));
    EXPECT_FALSE(fileExists(log(5)));
}

TEST_F(HostRun, StartAtScanFiveEndsTheGameInFrameFive) {
    testsupport::writeFile(dir / "in.txt", "5 START\n");
    std::vector<std::string> args = logArgs(5, 6);
    // The limit of 100 is far off, so if START were ignored frame 6 would be run and its log
    // written.
    args.insert(args.end(), {"--input", dir / "in.txt", "--frames", "100"});
    testsupport::RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fileExists(log(5)));
    EXPECT_FALSE(fileExists(log(6)));
}

TEST_F(HostRun, DrawLogLinesFollowTheFormat) {
    testsupport::RunResult r = run(logArgs(1, 1));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = testsupport::splitLines(testsupport::readFile(log(1)));
    ASSERT_FALSE(lines.empty());
    const std::string num = R"(-?[0-9.e+-]+)";
    const std::string col = R"(0x[0-9A-F]{8})";
    const std::string tgt = R"((top|bottom))";
    // One alternative per kind of line, and regex_match needs the whole line to fit one. A rect,
    // for example, is a screen, five numbers and a colour of eight upper-case hex digits.
    const std::regex line("clear " + tgt + " " + col + "|rect " + tgt + "( " + num + "){5} " + col +
                          "|image " + tgt + " (romfs|sdmc):/\\S+ [0-9]+( " + num + "){5} (-|" +
                          col + "/" + num + ")|text " + tgt + "( " + num + "){5} " + col +
                          " \".*\"");
    // Once a bottom-screen line has appeared, a later line for the top screen is an error: the top
    // is drawn completely first.
    bool bottomSeen = false;
    for (std::string const& l : lines) {
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        if (l.find(" bottom ") != std::string::npos) {
            bottomSeen = true;
        } else {
            EXPECT_FALSE(bottomSeen) << "top after bottom: " << l;
        }
    }
}

TEST_F(HostRun, SameClockAndScriptGiveTheSameFrames) {
    // The last rule is at scan 12, so frame 13 is the last one run, after both presses and
    // releases.
    testsupport::writeFile(dir / "in.txt", "3 DDOWN\n6\n9 DUP\n12\n");
    std::vector<std::string> args = {"--input", dir / "in.txt", "--draw-log",
                                     "13:" + dir / "a.txt"};
    ASSERT_EQ(run(args).status, 0);
    // Replaces only the log's path, which must therefore stay the last argument. The second run
    // also starts with the SD folder the first one used.
    args.back() = "13:" + dir / "b.txt";
    ASSERT_EQ(run(args).status, 0);
    // Two empty logs would compare equal as well.
    EXPECT_FALSE(testsupport::readFile(dir / "a.txt").empty());
    EXPECT_EQ(testsupport::readFile(dir / "a.txt"), testsupport::readFile(dir / "b.txt"));
}

TEST_F(HostRun, ScreenshotShowsBothScreens) {
    const std::string png = dir / "s.png";
    testsupport::RunResult r = run({"--frames", "3", "--screenshot", "2:" + png});
    ASSERT_EQ(r.status, 0) << r.err;
    testsupport::Picture p(png);
    ASSERT_TRUE(p.ok());
    // The top screen is 400 wide and the bottom one sits below it: 240 + 240 rows.
    EXPECT_EQ(p.width(), 400);
    EXPECT_EQ(p.height(), 480);
    // Beside the narrower bottom screen the picture is opaque black.
    for (auto [x, y] : {std::pair{0, 240}, {39, 479}, {360, 300}, {399, 479}}) {
        // The 320-wide bottom screen is centred, leaving (400 - 320) / 2 = 40 columns on each
        // side. Columns 39 and 360 are the ones touching it.
        EXPECT_EQ(p.at(x, y), 0xFF000000u) << x << "," << y;
    }
}

} // namespace
