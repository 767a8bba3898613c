// The save files through the real program: first and second start, the load-failure notices,
// and records surviving a process killed while it saves.
#include <gtest/gtest.h>

#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "config/games.h"
#include "config/mpack.h"
#include "platform/testhooks.h"
#include "support/drawlog.h"
#include "support/support.h"
#include "unit/config_files.h"

using savefiles::hex;
using testsupport::readFile;
using testsupport::runBlokfal;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

std::string dataFile(TempDir const& sd, std::string const& name) {
    return sd / ("3ds/blokfal/" + name);
}

std::vector<savefiles::LogLine> runLog(TempDir const& sd) {
    return savefiles::logLines(dataFile(sd, "log.log"));
}

testsupport::RunResult run(TempDir const& sd, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--sdmc", sd.path(), "--frames", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runBlokfal(args);
}

TEST(PersistenceStart, AFirstStartCreatesTheFilesAndASecondReadsThemQuietly) {
    TempDir sd;
    testsupport::RunResult first = run(sd);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), savefiles::defaultConfigFile());
    EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), savefiles::defaultKeybindsFile());
    // The byte 90 is an empty MessagePack array, so a first start leaves a valid records file with
    // no records in it.
    EXPECT_EQ(readFile(dataFile(sd, "games.mp")), hex("90"));
    auto lines = runLog(sd);
    for (char const* created :
         {"Creating config file", "Creating keybinds file", "Creating games file", "Saved config",
          "Saved keybinds", "Saved games"}) {
        EXPECT_TRUE(savefiles::hasMessage(lines, created)) << created;
    }

    testsupport::RunResult second = run(sd);
    ASSERT_EQ(second.status, 0) << second.err;
    lines = runLog(sd);
    EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
    EXPECT_TRUE(savefiles::messages(lines, "ERROR").empty());
    for (char const* loaded : {"Loaded config", "Loaded keybinds", "Loaded games"}) {
        EXPECT_TRUE(savefiles::hasMessage(lines, loaded)) << loaded;
    }
    for (char const* saved : {"Saving config", "Saving keybinds", "Saving games"}) {
        EXPECT_FALSE(savefiles::hasMessage(lines, saved)) << saved;
    }
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), savefiles::defaultConfigFile());
    EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), savefiles::defaultKeybindsFile());
    EXPECT_EQ(readFile(dataFile(sd, "games.mp")), hex("90"));
}

// The English text of a key.
std::string english(char const* key) {
    // The language file is flat: a dotted key such as "loadfailed.config" is looked up whole as
    // one member name, not as a path through nested objects.
    std::string json = readFile(testsupport::buildRomfs() + "/lang/en_US.json");
    rapidjson::Document document;
    document.Parse(json.c_str());
    EXPECT_TRUE(document.IsObject() && document.HasMember(key)) << key;
    return document[key].GetString();
}

std::vector<std::string> frame(std::string const& drawLog) {
    return testsupport::splitLines(readFile(drawLog));
}

// The settings and key bindings notices in turn (the records notice has its own test with
// the other reliability cases).
TEST(PersistenceStart, EachFailedFileShowsItsNoticeInTurn) {
    TempDir sd;
    // Two different failures: the settings are well-formed MessagePack but only an empty array,
    // while the key bindings file has no bytes at all.
    writeFile(dataFile(sd, "config.mp"), hex("90"));
    writeFile(dataFile(sd, "keybinds.mp"), "");
    // The touches at frames 2 and 6 each dismiss one notice, so the logged frames 1, 5 and 9 fall
    // before, between and after them. Moving a touch means moving the logged frames too.
    writeFile(sd / "input.txt", "2 touch 160 120\n4\n6 touch 160 120\n8\n");
    std::vector<std::string> logs;
    std::vector<std::string> args = {"--headless",     "--sdmc",   sd.path(), "--input",
                                     sd / "input.txt", "--frames", "9"};
    for (int frame : {1, 5, 9}) {
        logs.push_back(sd / ("frame" + std::to_string(frame) + ".log"));
        args.push_back("--draw-log");
        args.push_back(std::to_string(frame) + ":" + logs.back());
    }
    testsupport::RunResult result = runBlokfal(args);
    ASSERT_EQ(result.status, 0) << result.err;

    using testsupport::shows;
    std::string keybinds = english("loadfailed.keybinds");
    std::string config = english("loadfailed.config");
    std::string ok = english("ok");
    EXPECT_TRUE(shows(frame(logs[0]), "top", keybinds));
    EXPECT_TRUE(shows(frame(logs[0]), "bottom", ok));
    EXPECT_TRUE(shows(frame(logs[1]), "top", config));
    EXPECT_FALSE(shows(frame(logs[1]), "top", keybinds));
    EXPECT_FALSE(shows(frame(logs[2]), "top", config));
    EXPECT_FALSE(shows(frame(logs[2]), "bottom", ok));
    EXPECT_TRUE(shows(frame(logs[2]), "bottom", english("mainmenu.play")));

    // Both files were rewritten and kept.
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), savefiles::defaultConfigFile());
    EXPECT_EQ(readFile(dataFile(sd, "config.mp.bad")), hex("90"));
    EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), savefiles::defaultKeybindsFile());
    EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp.bad")), "");
}

TEST(PersistenceStart, AnUndecodableRecordsFileIsKeptAndReplaced) {
    TempDir sd;
    // Well-formed MessagePack of the wrong shape: a map from "a" to an empty array, where the
    // records file has an array at its root.
    std::string broken = hex("81 a1 61 90");
    writeFile(dataFile(sd, "games.mp"), broken);
    testsupport::RunResult result = run(sd);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(savefiles::messages(runLog(sd), "ERROR"),
              std::vector<std::string>{"Failed to decode games, error code 5"});
    EXPECT_EQ(readFile(dataFile(sd, "games.mp")), hex("90"));
    EXPECT_EQ(readFile(dataFile(sd, "games.mp.bad")), broken);

    // The first run logged an ERROR, so finding none now shows both that the replacement loads and
    // that log.log holds the latest run alone.
    result = run(sd);
    EXPECT_TRUE(savefiles::messages(runLog(sd), "ERROR").empty());
}

// ---- records surviving a kill ----

constexpr int FILLER = 20000; // so that each save writes about a megabyte
constexpr int ROUNDS = 20;

// Saves one new record after another and reports each date once its save has ended.
[[noreturn]] void saveForever(std::string const& sdmc, int report) {
    // Runs in the forked child, so each round loads afresh whatever the previous kill left on the
    // card.
    host::initForTest(sdmc, testsupport::buildRomfs());
    Games games;
    games.waitForLoad(30'000'000'000ull);
    Records const& all = games.all();
    // Dates double as positions, counted from 0 without gaps. A file ending at date 20003 gives
    // next = 20004, which skips the filling loop; only a list shorter than FILLER is topped up.
    int64_t next = all.empty() ? 0 : all.back().date + 1;
    for (; next < FILLER; ++next) {
        games.push(SavedGame{1.0, 1.0, next, 40});
    }
    // The list holds the dates 0 to next - 1.
    for (;;) {
        // The first save of a round writes the list as loaded or filled, before any new record is
        // added. After filling up to FILLER it therefore reports 19999.
        games.save();
        games.waitForSave();
        int64_t saved = next - 1;
        // Sent only after waitForSave() returns, because the parent treats each reported date as a
        // promise that the file must keep. Eight bytes fit in one atomic pipe write, so a kill
        // cannot leave half a number for the parent to read.
        if (write(report, &saved, sizeof saved) != sizeof saved) {
            // _exit skips the exit handlers and stream flushing that the child inherited from the
            // test process.
            _exit(3);
        }
        games.push(SavedGame{2.0, 0.5, next++, 40});
    }
}

// The dates of the records in the file, which must decode as a whole.
std::vector<int64_t> savedDates(std::string const& path) {
    std::string bytes = readFile(path);
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    mpack_node_t root = tree.root();
    std::vector<int64_t> dates;
    for (size_t i = 0; i < root.arrayLength(); ++i) {
        dates.push_back(root.arrayAt(i).mapOptional("date").i64());
    }
    // Checked after the loop so that a failure while reading a date counts as well as one from
    // parsing.
    EXPECT_EQ(tree.error(), mpack_ok) << bytes.size() << " bytes";
    return dates;
}

// Waits until some file of the records ("games.mp", its temporary or its copy) is opened or
// written, which is when a save is most fragile. False after ten seconds without one.
bool waitForRecordsFileActivity(int inotify) {
    // The buffer is read through inotify_event pointers below, hence the alignment.
    alignas(inotify_event) char buffer[4096];
    // What happened before now does not count.
    while (read(inotify, buffer, sizeof buffer) > 0) {
    }
    for (;;) {
        pollfd ready = {inotify, POLLIN, 0};
        // The ten seconds start again with each poll, so events for other files, such as log.log,
        // extend the total wait.
        if (poll(&ready, 1, 10000) <= 0) {
            return false;
        }
        ssize_t got = read(inotify, buffer, sizeof buffer);
        for (char* p = buffer; got > 0 && p < buffer + got;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            // A prefix match, so "games.mp.tmp" counts as well as "games.mp". An event about the
            // watched folder itself has len 0 and carries no name to compare.
            if (event->len > 0 && std::string(event->name).rfind("games.mp", 0) == 0) {
                return true;
            }
            // Events vary in size: len covers the name with its padding, and one read may return
            // several of them back to back.
            p += sizeof(inotify_event) + event->len;
        }
    }
}

TEST(PersistenceDurability, RecordsSurviveKillsDuringSaves) {
    TempDir sd;
    // The folder must exist before a watch can be put on it, and the game has not run yet.
    testsupport::makeDirs(dataFile(sd, ""));
    // Without IN_NONBLOCK, the loop that discards old events in waitForRecordsFileActivity would
    // block once the queue is empty.
    int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, dataFile(sd, "").c_str(),
                                IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
              0);
    // A fixed seed repeats the same delays in each run of the test, though the scheduler still
    // shifts the exact moment of a kill.
    std::mt19937 random(1234);
    int64_t confirmed = -1;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            saveForever(sd.path(), pipes[1]);
        }
        // The child must hold the only write end. Otherwise the reads from this pipe would never
        // see its end, and the draining loop after the kill would hang.
        close(pipes[1]);

        // Let a few saves end, then kill: in every other round just as a later save touches
        // the files, otherwise at some moment.
        int wanted = 1 + round % 3;
        int64_t value = 0;
        for (int i = 0; i < wanted; ++i) {
            ASSERT_EQ(read(pipes[0], &value, sizeof value), ssize_t(sizeof value));
            confirmed = value;
        }
        if (round % 2 == 0) {
            EXPECT_TRUE(waitForRecordsFileActivity(inotify));
            // The short random delay spreads the kills over the steps of a save instead of hitting
            // its first file access each time.
            usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(random));
        } else {
            usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
        }
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first means that nothing is still writing when the file is read below.
        waitpid(child, &status, 0);
        // Rules out a child that ended by itself, through a crash or the exit with status 3.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Saves may have ended between the last read and the kill. Their dates are still in the
        // pipe and count as confirmed too; the loop stops at end of file.
        while (read(pipes[0], &value, sizeof value) == ssize_t(sizeof value)) {
            confirmed = value;
        }
        close(pipes[0]);

        // Every record whose save ended is there, in order, with nothing missing.
        std::vector<int64_t> dates = savedDates(dataFile(sd, "games.mp"));
        // Dates start at 0, so a file that holds date 20001 has at least 20002 records. More are
        // allowed, since the interrupted save may already have replaced the file.
        ASSERT_GT(int64_t(dates.size()), confirmed);
        for (size_t i = 0; i < dates.size(); ++i) {
            ASSERT_EQ(dates[i], int64_t(i));
        }

        // And the program starts on it without complaint.
        testsupport::RunResult result =
            runBlokfal({"--headless", "--sdmc", sd.path(), "--frames", "1"});
        ASSERT_EQ(result.status, 0) << result.err;
        auto lines = runLog(sd);
        EXPECT_TRUE(savefiles::hasMessage(lines, "Loaded games"));
        EXPECT_TRUE(savefiles::messages(lines, "ERROR").empty());
        EXPECT_TRUE(savefiles::messages(lines, "WARN").empty());
    }
    close(inotify);
    // Shows that the rounds build on each other: the first report is 19999, and later rounds must
    // have carried the list past 20000.
    EXPECT_GT(confirmed, FILLER);
}

} // namespace
