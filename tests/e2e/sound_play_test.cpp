// Sounds through the real binary: a planned 20-line sprint played with --sound-log (one
// lock per piece, the right clear per clearing lock, the finish, the same log twice),
// broken sound files, and the host preferences that headless runs leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/gameplay_plan.h"
#include "support/drawlog.h"
#include "support/logfile.h"
#include "support/support.h"

using testsupport::TempDir;

namespace {

struct Started {
    int frame = 0;
    int channel = -1;
    std::string name;
};

std::vector<Started> parseSounds(std::string const& text) {
    std::vector<Started> out;
    std::regex const line(R"((\d+) (\d+) ([a-z0-9]+))");
    for (std::string const& l : testsupport::splitLines(text)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(l, m, line)) << l;
        if (!m.empty()) {
            out.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3]});
        }
    }
    return out;
}

// The lines count on the sprint's bottom screen ("Lines: 3/20 ...").
int linesShown(std::vector<std::string> const& log) {
    std::regex const count(R"(Lines: (\d+)/)");
    for (std::string const& s : testsupport::strings(log, "bottom")) {
        std::smatch m;
        if (std::regex_search(s, m, count)) {
            return std::stoi(m[1]);
        }
    }
    return -1;
}

TEST(SoundPlay, APlannedSprintSoundsEveryLockClearAndTheFinish) {
    gameplay::SprintPlan const& sprint = gameplay::keptSprint(20);
    ASSERT_GE(sprint.lines, 20);
    int const frames = sprint.lastDrop + 3;

    // First run: the sounds alone.
    TempDir first;
    gameplay::Played a =
        gameplay::play(first, sprint.script, {}, frames, {"--sound-log", first / "sounds.txt"});
    ASSERT_EQ(a.result.status, 0) << a.result.err;
    std::string const logText = testsupport::readFile(first / "sounds.txt");
    std::vector<Started> const sounds = parseSounds(logText);

    std::map<std::string, std::vector<int>> framesOf;
    std::map<std::string, int> channelOf;
    for (Started const& s : sounds) {
        framesOf[s.name].push_back(s.frame);
        if (channelOf.count(s.name) == 0) {
            channelOf[s.name] = s.channel;
        }
        EXPECT_EQ(channelOf[s.name], s.channel) << s.name << " moved channel";
    }
    // Every piece is placed by a hard drop: one of each per piece, in the same frames.
    EXPECT_EQ(framesOf["lock"].size(), size_t(sprint.pieces));
    EXPECT_EQ(framesOf["harddrop"], framesOf["lock"]);
    EXPECT_EQ(framesOf["lock"].back(), sprint.lastDrop);
    // The three menu taps come before the sprint exists; nothing fails, nothing is lost.
    EXPECT_EQ(framesOf["tap"].size(), 3u);
    EXPECT_LT(framesOf["tap"].back(), sprint.built + 1);
    EXPECT_TRUE(framesOf["gameover"].empty());
    // The finish: once, in the frame the result screen opens, right after the last lock.
    EXPECT_EQ(framesOf["finish"], std::vector<int>{sprint.lastDrop + 1});

    // Second run: the clears, checked against the line count the sprint shows. The count
    // drawn in frame F is the one before F's lock; frame F + 1 shows it after.
    std::vector<int> clearFrames, clearSizes;
    for (Started const& s : sounds) {
        if (s.name.starts_with("clear")) {
            clearFrames.push_back(s.frame);
            clearSizes.push_back(s.name.back() - '0');
            EXPECT_NE(std::find(framesOf["lock"].begin(), framesOf["lock"].end(), s.frame),
                      framesOf["lock"].end())
                << "a clear without a lock in frame " << s.frame;
        }
    }
    ASSERT_FALSE(clearFrames.empty());
    std::vector<int> logFrames;
    for (int f : clearFrames) {
        logFrames.push_back(f);
        if (f != sprint.lastDrop) { // the frame after the last shows the result screen
            logFrames.push_back(f + 1);
        }
    }
    TempDir second;
    gameplay::Played b = gameplay::play(second, sprint.script, logFrames, frames,
                                        {"--sound-log", second / "sounds.txt"});
    ASSERT_EQ(b.result.status, 0) << b.result.err;
    int total = 0;
    for (size_t i = 0; i < clearFrames.size(); ++i) {
        int const f = clearFrames[i];
        total += clearSizes[i];
        if (f != sprint.lastDrop) {
            EXPECT_EQ(linesShown(b.logs[f + 1]) - linesShown(b.logs[f]), clearSizes[i])
                << "clear in frame " << f;
        }
    }
    EXPECT_EQ(total, sprint.lines);
    // The same script gives the same sounds, frame for frame.
    EXPECT_EQ(testsupport::readFile(second / "sounds.txt"), logText);
}

TEST(SoundPlay, AMissingOrBrokenFileSilencesThatSoundWithOneErrorLine) {
    TempDir dir;
    std::filesystem::copy(testsupport::buildRomfs(), dir / "romfs",
                          std::filesystem::copy_options::recursive);
    std::remove((dir / "romfs/sfx/lock.wav").c_str());
    testsupport::writeFile(dir / "romfs/sfx/harddrop.wav",
                           std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    std::string wrongFormat = testsupport::readFile(dir / "romfs/sfx/rotate.wav");
    wrongFormat[22] = 2; // stereo
    testsupport::writeFile(dir / "romfs/sfx/rotate.wav", wrongFormat);

    gameplay::Script script;
    gameplay::startNormalGame(script);
    script.press("B");   // rotate: silent now
    script.press("DUP"); // hard drop and lock: silent now
    script.press("DLEFT");
    testsupport::writeFile(dir / "in.txt", script.text());
    testsupport::RunResult r = testsupport::runBlokfal(
        {"--headless", "--clock-ms", "1000", "--sdmc", dir / "sdmc", "--romfs", dir / "romfs",
         "--input", dir / "in.txt", "--sound-log", dir / "sounds.txt"});
    ASSERT_EQ(r.status, 0) << r.err;

    std::vector<std::string> errors;
    for (testsupport::LogEntry const& e : testsupport::readLog(dir / "sdmc/3ds/blokfal/log.log")) {
        if (e.level == "ERROR" || e.level == "WARN" || e.level == "FATAL") {
            errors.push_back(e.message);
        }
    }
    ASSERT_EQ(errors.size(), 3u);
    for (char const* file : {"harddrop.wav", "lock.wav", "rotate.wav"}) {
        int named = 0;
        for (std::string const& e : errors) {
            named += e.find(file) != std::string::npos;
        }
        EXPECT_EQ(named, 1) << file;
    }
    std::string names;
    for (Started const& s : parseSounds(testsupport::readFile(dir / "sounds.txt"))) {
        names += s.name + " ";
    }
    // The other sounds go on as before.
    EXPECT_EQ(names, "tap tap move ");
}

TEST(SoundPlay, HeadlessRunsLeaveTheHostPreferencesAlone) {
    TempDir dir;
    testsupport::writeFile(dir / "host.cfg", "volume=5\nmuted=1\n");
    testsupport::RunResult r =
        testsupport::runBlokfal({"--headless", "--frames", "3", "--sdmc", dir / "sd"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::readFile(dir / "host.cfg"), "volume=5\nmuted=1\n");
    TempDir fresh;
    r = testsupport::runBlokfal({"--headless", "--frames", "3", "--sdmc", fresh / "sd"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(testsupport::fileExists(fresh / "host.cfg"));
}

} // namespace
