// Replays through the real binary: a planned 40-line sprint leaves its record and its replay;
// the replay verifies to the bit, plays in the records table frame for frame under other live
// settings and bindings, and a changed, truncated or foreign file is refused.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/games.h"
#include "config/mpack.h"
#include "e2e/gameplay_plan.h"
#include "e2e/menus_script.h"
#include "replay/replay.h"
#include "support/bytes.h"
#include "support/process.h"
#include "support/support.h"

using testsupport::hex;
using testsupport::readFile;
using testsupport::runBlokfal;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// Every file below a folder with its bytes.
std::map<std::string, std::string> snapshot(std::string const& folder) {
    std::map<std::string, std::string> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = readFile(entry.path().string());
        }
    }
    return files;
}

std::vector<std::string> target(std::vector<std::string> const& log, char const* name) {
    std::vector<std::string> out;
    for (std::string const& line : log) {
        std::string const rest = line.substr(line.find(' ') + 1);
        if (rest.rfind(name, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

RunResult verify(std::string const& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--verify-replay", file};
    args.insert(args.end(), extra.begin(), extra.end());
    return runBlokfal(args);
}

// Bytes of a replay with one thing about it changed and a check that fits again.
std::string reencoded(std::string const& bytes, void (*change)(Replay&)) {
    Replay replay;
    String why;
    EXPECT_EQ(Replay::decode(bytes.data(), bytes.size(), replay, why), Replay::Decoded::OK)
        << why.c_str();
    change(replay);
    mpack_writer_t writer;
    replay.encode(writer);
    EXPECT_EQ(writer.finish(), mpack_ok);
    return std::string(writer.data(), writer.size());
}

class SprintReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plan = &gameplay::keptSprint(40);
        if (plan->lines < 40) {
            return;
        }
        result = plan->lastDrop + 1;
        // The run again on a fresh SD folder, with the top and bottom of every frame of play.
        original = new TempDir;
        std::vector<int> frames;
        for (int f = plan->built + 1; f <= plan->lastDrop; ++f) {
            frames.push_back(f);
        }
        played = new gameplay::Played(gameplay::play(*original, plan->script, frames, result + 2));
    }
    static void TearDownTestSuite() {
        delete played;
        delete original;
    }
    void SetUp() override {
        ASSERT_NE(result, 0) << "no finished sprint";
        ASSERT_EQ(played->result.status, 0) << played->result.err;
    }

    static std::string sd() { return *original / "sdmc"; }
    static std::string replayFolder() { return sd() + "/3ds/blokfal/replays"; }
    static std::vector<std::string> replayFiles() {
        std::vector<std::string> names;
        if (testsupport::fileExists(replayFolder())) {
            for (auto const& entry : std::filesystem::directory_iterator(replayFolder())) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
    static std::string replayPath() { return replayFolder() + "/" + replayFiles().at(0); }

    static gameplay::SprintPlan const* plan;
    static int result; // first frame of the result screen
    static TempDir* original;
    static gameplay::Played* played;
};

gameplay::SprintPlan const* SprintReplay::plan = nullptr;
int SprintReplay::result = 0;
TempDir* SprintReplay::original = nullptr;
gameplay::Played* SprintReplay::played = nullptr;

TEST_F(SprintReplay, TheRecordHasAReplayThatVerifiesToTheBit) {
    double const time = testsupport::storedTime(readFile(sd() + "/3ds/blokfal/games.mp"), 4);
    ASSERT_GT(time, 0);
    std::vector<std::string> const names = replayFiles();
    ASSERT_EQ(names.size(), 1u);
    // Named from the record: "<date>-<lines>.mp", the date read in the frame of the finish
    // from the clock (1000 ms at the start, then 1/60 s a frame).
    uint64_t const ms = 1000 + uint64_t(result - 1) * 268111856u / 60 * 1000 / 268111856u;
    EXPECT_EQ(names[0], std::to_string(ms / 1000) + "-40.mp");

    std::map<std::string, std::string> const before = snapshot(sd());
    RunResult r = verify(replayPath());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    char expected[96];
    std::snprintf(expected, sizeof expected, "time %.17g s, pieces %d, pps ", time, plan->pieces);
    EXPECT_EQ(r.out.rfind(expected, 0), 0u) << r.out << "\nexpected " << expected;
    EXPECT_NE(r.out.find("matches the record"), std::string::npos) << r.out;
    // A check writes nowhere, not even into the folder the file is in (and takes no --sdmc).
    EXPECT_EQ(snapshot(sd()), before);
}

TEST_F(SprintReplay, ARecordThatIsNotTheReplaysOwnFailsTheCheck) {
    struct Case {
        char const* name;
        void (*change)(Replay&);
    } const cases[] = {
        {"a time one step off",
         [](Replay& r) { r.record.time = std::nextafter(r.record.time, 0.0); }},
        {"a piece more", [](Replay& r) { r.pieces += 1; }},
        {"other pps", [](Replay& r) { r.record.pps *= 2; }},
        // The same input under other bindings plays another game.
        {"left and right swapped", [](Replay& r) { std::swap(r.binds[0], r.binds[1]); }},
        {"hard drop on another button", [](Replay& r) { r.binds[5] = KEY_X; }},
    };
    std::string const bytes = readFile(replayPath());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir io;
        testsupport::writeFile(io / "changed.mp", reencoded(bytes, c.change));
        RunResult r = verify(io / "changed.mp");
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("differs from the record"), std::string::npos) << r.out;
    }
}

TEST_F(SprintReplay, AnyChangedByteOrTruncationIsRefused) {
    std::string const bytes = readFile(replayPath());
    Replay replay;
    String why;
    ASSERT_EQ(Replay::decode(bytes.data(), bytes.size(), replay, why), Replay::Decoded::OK);
    // Every byte, changed; every length, cut.
    std::vector<size_t> accepted;
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (unsigned char delta : {1, 0x80}) {
            std::string changed = bytes;
            changed[i] = char(static_cast<unsigned char>(changed[i]) + delta);
            if (Replay::decode(changed.data(), changed.size(), replay, why) ==
                Replay::Decoded::OK) {
                accepted.push_back(i);
                // Taken, it must at least fail the check.
                TempDir io;
                testsupport::writeFile(io / "changed.mp", changed);
                EXPECT_EQ(verify(io / "changed.mp").status, 1) << "byte " << i;
            }
        }
    }
    for (size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_NE(Replay::decode(bytes.data(), size, replay, why), Replay::Decoded::OK)
            << "cut to " << size;
    }
    EXPECT_TRUE(accepted.empty()) << accepted.size() << " changed files decoded, the first at byte "
                                  << accepted.front();
}

TEST_F(SprintReplay, FilesThatAreNoReplayGiveOneLineAndStatusTwo) {
    std::string const bytes = readFile(replayPath());
    // The version is the first member's value: map 16 of 17, "version", then fixint 1.
    ASSERT_EQ(bytes.substr(0, 12), std::string("\xde\x00\x11\xa7version\x01", 12));
    std::string version2 = bytes;
    version2[11] = 2;
    std::string changed = bytes;
    changed[bytes.size() / 2] ^= 0x10;
    struct Case {
        char const* name;
        std::string bytes; // written as the file, unless a folder or nothing
        bool folder;
        bool missing;
        char const* says;
        char const* at = nullptr; // a path of its own instead of a written file
    } const cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2), false, false, "truncated"},
        {"empty", "", false, false, "truncated"},
        {"one byte changed", changed, false, false, "not a replay"},
        {"a records file", readFile(sd() + "/3ds/blokfal/games.mp"), false, false, "not a replay"},
        {"a later format version", version2, false, false, "version 2 is not supported"},
        {"a folder", "", true, false, "cannot read"},
        {"no file", "", false, true, "cannot read"},
        {"larger than any replay", std::string((16u << 20) + 1, '\0'), false, false, "larger"},
        {"a device", "", false, false, "not a regular file", "/dev/zero"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir io;
        std::string const path = c.at != nullptr ? c.at : io / "replay.mp";
        bool const written = c.at == nullptr && !c.missing;
        if (written && c.folder) {
            testsupport::makeDirs(path);
        } else if (written) {
            testsupport::writeFile(path, c.bytes);
        }
        RunResult r = verify(path);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(testsupport::splitLines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    }
}

TEST_F(SprintReplay, TheTablePlaysItFrameForFrameWithItsOwnSettings) {
    // The records and the replay of the run, and live settings and bindings that would play
    // the same input differently: a short shift delay with repeat, instant soft drop, left
    // and right swapped, and the two rotations swapped.
    TempDir watch;
    std::string const data = watch / "sdmc/3ds/blokfal";
    testsupport::makeDirs(data + "/replays");
    testsupport::writeFile(data + "/games.mp", readFile(sd() + "/3ds/blokfal/games.mp"));
    testsupport::writeFile(data + "/replays/" + replayFiles().at(0), readFile(replayPath()));
    testsupport::writeFile(data + "/config.mp",
                           hex("85 a3 646173 32 a3 617272 1e a9 64726f7054696d6572 00 "
                               "ab 75736554657874757265 73 c3 a8 6c616e6775616765 a5 656e5f5553"));
    testsupport::writeFile(data + "/keybinds.mp",
                           hex("87 00 ce 10000010 01 ce 20000020 02 cd 0800 03 02 "
                               "04 ce 80000080 05 ce 40000040 06 cd 0401"));
    std::map<std::string, std::string> const before = snapshot(data);

    int const frames = plan->lastDrop - plan->built; // the sprint's frames up to the last drop
    long const opened = 3;                           // the table, from the menu's records
    long const pressed = 5;                          // A: the replay's screen
    long const first = pressed + 1;                  // its first recorded frame
    long const back = first + frames + 10;           // B, after it has ended
    menutest::Script script;
    script.tap(2, menutest::at::RECORDS).press(pressed, "A").press(back, "B");
    std::vector<long> logs = {opened, back - 1, back};
    for (long f = first; f < first + frames; ++f) {
        logs.push_back(f);
    }
    menutest::Outcome r = menutest::run(watch / "sdmc", script, back + 2, logs);
    ASSERT_EQ(r.status, 0) << r.err;

    // The table marks the record and offers A.
    EXPECT_TRUE(testsupport::shows(r.log(opened), "top", "\xE2\x96\xB6"));
    EXPECT_TRUE(testsupport::shows(r.log(opened), "bottom", "\xEE\x80\x80 Watch replay"));

    for (int i = 0; i < frames; ++i) {
        int const at = plan->built + 1 + i;
        SCOPED_TRACE("frame " + std::to_string(i) + " of the sprint");
        std::vector<std::string> const& was = played->logs.at(at);
        std::vector<std::string> const& is = r.log(first + i);
        ASSERT_EQ(target(is, "top"), target(was, "top"));
        // Below the sprint's own bottom screen, the replay's title and tip.
        std::vector<std::string> const wasBottom = target(was, "bottom");
        std::vector<std::string> const isBottom = target(is, "bottom");
        ASSERT_GE(isBottom.size(), wasBottom.size());
        ASSERT_EQ(std::vector<std::string>(isBottom.begin(), isBottom.begin() + wasBottom.size()),
                  wasBottom);
        if (i == frames - 1) {
            EXPECT_TRUE(testsupport::shows(is, "bottom", "Replay"));
            EXPECT_TRUE(testsupport::shows(is, "bottom", "\xEE\x80\x81 Back"));
        }
    }
    // It holds its last frame until B, which goes back to the table.
    EXPECT_EQ(target(r.log(back - 1), "top"), target(played->logs.at(plan->lastDrop), "top"));
    EXPECT_EQ(menutest::screen(r.log(back)), "sprinttimes");
    // Nothing stored was touched.
    std::map<std::string, std::string> after = snapshot(data);
    after.erase(data + "/log.log");
    EXPECT_EQ(after, before);
}

// The viewer's pace: up doubles it, A pauses, right plays one frame and stays paused, down
// halves it; each frame shows the run's own frame at that point, and the controls line
// shows the pace.
TEST_F(SprintReplay, TheViewerPausesStepsAndChangesThePace) {
    TempDir watch;
    std::string const data = watch / "sdmc/3ds/blokfal";
    testsupport::makeDirs(data + "/replays");
    testsupport::writeFile(data + "/games.mp", readFile(sd() + "/3ds/blokfal/games.mp"));
    testsupport::writeFile(data + "/replays/" + replayFiles().at(0), readFile(replayPath()));
    menutest::Script script;
    script.tap(2, menutest::at::RECORDS).press(5, "A");
    // Past the sprint's start wait, when every frame shows another time.
    long const o = 70;
    script.press(o + 7, "DUP").press(o + 12, "A").press(o + 16, "DRIGHT").press(o + 20, "DDOWN");
    script.press(o + 22, "DDOWN").press(o + 24, "A");
    // Recorded frames played by the end of each frame of the viewer (less o), from its
    // first (6).
    struct Shown {
        long frame;
        int played;
        char const* pace;
    };
    std::vector<Shown> const shown = {
        {6, 1, "1\u00D7"},        {7, 3, "2\u00D7"},        {8, 5, "2\u00D7"},
        {11, 11, "2\u00D7"},      {12, 11, "\u2016"},       {15, 11, "\u2016"},
        {16, 12, "\u2016"},       {19, 12, "\u2016"},       {20, 12, "\u2016"},
        {23, 12, "\u2016"},       {24, 12, "\u00BD\u00D7"}, {25, 13, "\u00BD\u00D7"},
        {26, 13, "\u00BD\u00D7"}, {27, 14, "\u00BD\u00D7"},
    };
    std::vector<long> frames;
    for (Shown const& s : shown) {
        frames.push_back(o + s.frame);
    }
    menutest::Outcome r = menutest::run(watch / "sdmc", script, o + 28, frames);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const controls = testsupport::caption("replay.controls");
    for (Shown const& s : shown) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        std::vector<std::string> const& is = r.log(o + s.frame);
        std::vector<std::string> const& was = played->logs.at(plan->built + o + s.played);
        EXPECT_EQ(target(is, "top"), target(was, "top"));
        // The sprint's own bottom screen (its clock), then the viewer's lines.
        std::vector<std::string> const wasBottom = target(was, "bottom");
        std::vector<std::string> const isBottom = target(is, "bottom");
        ASSERT_GE(isBottom.size(), wasBottom.size());
        EXPECT_EQ(std::vector<std::string>(isBottom.begin(), isBottom.begin() + wasBottom.size()),
                  wasBottom);
        EXPECT_TRUE(testsupport::shows(is, "bottom", controls + "  " + s.pace));
    }
}

} // namespace

namespace {

TEST_F(SprintReplay, TheTableMarksOnlyRecordsWithAReplayAndSaysWhenOneCannotPlay) {
    // The run's record with its replay, an older record with none, and one whose replay file
    // is broken; sorted: the two 20-line records, then the run's.
    TempDir watch;
    std::string const data = watch / "sdmc/3ds/blokfal";
    testsupport::makeDirs(data + "/replays");
    std::string const games = readFile(sd() + "/3ds/blokfal/games.mp");
    ASSERT_EQ(games[0], '\x91');
    std::string const older =
        menutest::gamesFile({{30.5, 1000000000u, 1.5, 20}, {31.5, 1000000100u, 1.5, 20}});
    // Both older records, then the run's, in one array.
    testsupport::writeFile(data + "/games.mp", "\x93" + older.substr(1) + games.substr(1));
    testsupport::writeFile(data + "/replays/" + replayFiles().at(0), readFile(replayPath()));
    testsupport::writeFile(data + "/replays/1000000100-20.mp", "not a replay");

    menutest::Script script;
    script.tap(2, menutest::at::RECORDS)
        .press(5, "A")      // the first record: no replay, nothing happens
        .press(7, "DDOWN")  // the broken one
        .press(9, "A")      // says so
        .press(11, "DDOWN") // the run's
        .press(13, "A");    // plays
    menutest::Outcome r = menutest::run(watch / "sdmc", script, 16, {4, 6, 8, 10, 12, 14});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const mark = "\xE2\x96\xB6";
    std::string const tip = "\xEE\x80\x80 Watch replay";
    std::string const broken = "This replay cannot be played";
    auto count = [](std::vector<std::string> const& texts, std::string const& text) {
        return std::count(texts.begin(), texts.end(), text);
    };
    struct Expect {
        long frame;
        char const* screen;
        int marks;
        bool tip, broken;
    } const expected[] = {
        {4, "sprinttimes", 2, false, false}, // first selected: no replay
        {6, "sprinttimes", 2, false, false}, // A did nothing
        {8, "sprinttimes", 2, true, false},  // the broken one looks playable until tried
        {10, "sprinttimes", 1, false, true}, // tried: no longer marked, and a notice
        {12, "sprinttimes", 1, true, false}, // the run's
        {14, "replay", 0, false, false},     // its replay plays
    };
    for (Expect const& e : expected) {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        std::vector<std::string> const& log = r.log(e.frame);
        if (std::string(e.screen) == "replay") {
            EXPECT_TRUE(testsupport::shows(log, "bottom", "Replay"));
            EXPECT_GT(menutest::boardBlocks(log), 0);
            continue;
        }
        EXPECT_EQ(menutest::screen(log), e.screen);
        EXPECT_EQ(count(testsupport::strings(log, "top"), mark), e.marks);
        EXPECT_EQ(count(testsupport::strings(log, "bottom"), tip), e.tip ? 1 : 0);
        EXPECT_EQ(count(testsupport::strings(log, "bottom"), broken), e.broken ? 1 : 0);
    }
    // The records and their order stay as the table left them; the broken file stays too.
    EXPECT_TRUE(testsupport::fileExists(data + "/replays/1000000100-20.mp"));
}

} // namespace

namespace {

// Decoded records of a records file.
std::vector<SavedGame> records(std::string const& path) {
    mpack_tree_t tree;
    std::string const bytes = readFile(path);
    tree.parseData(bytes.data(), bytes.size());
    std::vector<SavedGame> out;
    bool discarded = false;
    Games::decode(tree, out, discarded);
    return out;
}

TEST_F(SprintReplay, AHeadlessSessionRecordedRunsAgainFromItsScript) {
    TempDir io;
    std::string const recorded = io / "session.txt";
    gameplay::Played first =
        gameplay::play(io, plan->script, {result + 1}, result + 2, {"--record-input", recorded});
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    std::string const session = readFile(recorded);
    EXPECT_NE(session.find("--clock-ms 1000\n"), std::string::npos) << session;

    TempDir again;
    std::string const last = std::to_string(result + 1);
    RunResult rerun = runBlokfal({"--headless", "--input", recorded, "--clock-ms", "1000", "--sdmc",
                                  again / "sd", "--draw-log", last + ":" + (again / "log")});
    ASSERT_EQ(rerun.status, 0) << rerun.err;
    // Frame for frame: the last frame the session drew, and the record it wrote.
    EXPECT_EQ(testsupport::splitLines(readFile(again / "log")), first.logs.at(result + 1));
    std::vector<SavedGame> const was = records(io / "sdmc/3ds/blokfal/games.mp");
    std::vector<SavedGame> const is = records(again / "sd/3ds/blokfal/games.mp");
    ASSERT_EQ(was.size(), 1u);
    ASSERT_EQ(is.size(), 1u);
    EXPECT_EQ(std::memcmp(&was[0].time, &is[0].time, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&was[0].pps, &is[0].pps, sizeof(double)), 0);
    EXPECT_EQ(is[0].lines, 40);
    EXPECT_EQ(is[0].date, was[0].date);
    std::string const replay = "3ds/blokfal/replays/" + std::to_string(is[0].date) + "-40.mp";
    ASSERT_TRUE(testsupport::fileExists(again / ("sd/" + replay)));
    EXPECT_EQ(readFile(again / ("sd/" + replay)), readFile(io / ("sdmc/" + replay)));
}

// A check that a kill ended leaves its folder; the next check removes it, but never the
// folder of a check still running (its lock held) or one just made.
TEST(VerifyFolders, AKilledChecksFolderGoesAtTheNextCheck) {
    TempDir temp;
    struct Folder {
        char const* name;
        bool old;
        bool locked;
        bool stays;
    } const folders[] = {
        {"blokfal-verify-killed", true, false, false},
        {"blokfal-verify-running", true, true, true},
        {"blokfal-verify-justmade", false, false, true},
        {"another-program-folder", true, false, true},
    };
    std::vector<int> locks;
    for (Folder const& f : folders) {
        std::string const dir = temp / f.name;
        testsupport::makeDirs(dir + "/sdmc/3ds/blokfal/");
        testsupport::writeFile(dir + "/sdmc/3ds/blokfal/log.log", "x");
        if (f.locked) {
            int fd = open((dir + "/running.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
        if (f.old) {
            timespec const times[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
        }
    }
    std::string const replay = temp / "not-a-replay.mp";
    testsupport::writeFile(replay, "no replay");
    std::vector<std::string> command = testsupport::blokfalCommand();
    command.insert(command.end(), {"--headless", "--verify-replay", replay});
    testsupport::RunResult r = testsupport::runProgram(command, {"TMPDIR=" + temp.path()});
    EXPECT_EQ(r.status, 2) << r.err;
    for (int fd : locks) {
        close(fd);
    }
    for (Folder const& f : folders) {
        EXPECT_EQ(testsupport::fileExists(temp / f.name), f.stays) << f.name;
    }
    // Its own folder is gone too.
    size_t left = 0;
    for (auto const& entry : std::filesystem::directory_iterator(temp.path())) {
        left += entry.path().filename().string().rfind("blokfal-verify-", 0) == 0;
    }
    EXPECT_EQ(left, 2u);
}

} // namespace

namespace {

// The sounds of a sound log from frame `from` to frame `to`, as "<frame - from> <name>".
std::vector<std::string> soundsBetween(std::string const& log, long from, long to) {
    std::vector<std::string> out;
    for (std::string const& line : testsupport::splitLines(log)) {
        long const frame = std::stol(line);
        if (frame >= from && frame <= to) {
            out.push_back(std::to_string(frame - from) + line.substr(line.rfind(' ')));
        }
    }
    return out;
}

TEST_F(SprintReplay, TheLastFrameShownIsTheFinishWithItsMarkAndItsSound) {
    TempDir watch;
    std::string const data = watch / "sdmc/3ds/blokfal";
    testsupport::makeDirs(data + "/replays");
    testsupport::writeFile(data + "/games.mp", readFile(sd() + "/3ds/blokfal/games.mp"));
    testsupport::writeFile(data + "/replays/" + replayFiles().at(0), readFile(replayPath()));
    std::vector<SavedGame> const stored = records(sd() + "/3ds/blokfal/games.mp");
    ASSERT_EQ(stored.size(), 1u);

    int const frames = plan->lastDrop - plan->built; // up to the last drop; then the finish
    long const first = 6;                            // the replay's first recorded frame
    long const lastDrop = first + frames - 1;
    long const finish = first + frames;
    long const later = finish + 5;
    menutest::Script script;
    script.tap(2, menutest::at::RECORDS).press(5, "A");
    std::string const sounds = watch / "sounds.txt";
    menutest::Outcome r = menutest::run(watch / "sdmc", script, later + 1,
                                        {lastDrop, finish, later}, {}, {"--sound-log", sounds});
    ASSERT_EQ(r.status, 0) << r.err;

    // The finish shows what the record holds: all the lines, its time and its pace.
    char expected[128];
    std::snprintf(expected, sizeof expected, testsupport::caption("sprint.info").c_str(),
                  unsigned(plan->lines), 40u, stored[0].time, stored[0].pps);
    std::string const mark = testsupport::caption("replay.finished");
    auto texts = [&](long frame) { return testsupport::strings(r.log(frame), "bottom"); };
    auto has = [](std::vector<std::string> const& all, std::string const& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    EXPECT_FALSE(has(texts(lastDrop), expected)) << "the progress before the last clear";
    EXPECT_FALSE(has(texts(lastDrop), mark));
    for (long frame : {finish, later}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_TRUE(has(texts(frame), expected)) << expected;
        EXPECT_TRUE(has(texts(frame), mark));
        EXPECT_TRUE(has(texts(frame), "Replay"));
        EXPECT_EQ(target(r.log(frame), "top"), target(played->logs.at(plan->lastDrop), "top"));
    }

    // Heard as the run was: the same sounds in the same frames, the finish last.
    TempDir live;
    gameplay::Played heard =
        gameplay::play(live, plan->script, {}, result + 2, {"--sound-log", live / "sounds.txt"});
    ASSERT_EQ(heard.result.status, 0) << heard.result.err;
    std::vector<std::string> const replayed = soundsBetween(readFile(sounds), first, finish);
    EXPECT_EQ(replayed, soundsBetween(readFile(live / "sounds.txt"), plan->built + 1,
                                      plan->built + 1 + frames));
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back(), std::to_string(frames) + " finish");
    EXPECT_TRUE(soundsBetween(readFile(sounds), finish + 1, later).empty()) << "heard once";
}

// A small file can stand for hours of idle frames: the check of one ends on a request to
// close (SIGTERM), with a line and status 2, instead of playing on to the end.
TEST(VerifyFolders, ALongCheckEndsWhenAskedToClose) {
    TempDir temp;
    Replay replay;
    for (int i = 0; i < 3'000'000; ++i) {
        replay.append(0, 0, touchPosition{0, 0}, Replay::ticksToSeconds(4468530));
    }
    replay.record.time = 1;
    replay.record.date = 1;
    mpack_writer_t writer;
    replay.encode(writer);
    ASSERT_EQ(writer.finish(), mpack_ok);
    std::string const path = temp / "idle.mp";
    testsupport::writeFile(path, std::string(writer.data(), writer.size()));

    std::vector<std::string> command = testsupport::blokfalCommand();
    command.insert(command.end(), {"--headless", "--verify-replay", path});
    std::string const err = temp / "stderr.txt";
    pid_t const child =
        testsupport::spawn({.command = command, .env = {"TMPDIR=" + temp.path()}, .err = err});
    ASSERT_GE(child, 0);
    // The game is up (its signal handling too) once the check's folder has a log. Under an
    // emulator that takes seconds; the bound only keeps a broken start from hanging the test.
    bool up = false;
    for (int i = 0; i < 24000 && !up; ++i) {
        for (auto const& entry : std::filesystem::directory_iterator(temp.path())) {
            up = up || testsupport::fileExists(entry.path().string() + "/3ds/blokfal/log.log");
        }
        if (!up) {
            usleep(5000);
        }
    }
    if (!up) {
        testsupport::stop(child);
    }
    ASSERT_TRUE(up) << testsupport::readFile(err);
    kill(child, SIGTERM);
    EXPECT_EQ(testsupport::waitFor(child), 2);
    EXPECT_NE(testsupport::readFile(err).find("the check was stopped before the replay's end"),
              std::string::npos)
        << testsupport::readFile(err);
}

} // namespace
