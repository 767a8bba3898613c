// The real program on a card and assets that misbehave: files that are no files, a missing
// romfs, the records notice at every start, and saves that reach the storage in order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/drawlog.h"
#include "support/support.h"
#include "unit/config_files.h"

using savefiles::hex;
using testsupport::readFile;
using testsupport::runBlokfal;
using testsupport::TempDir;
using testsupport::writeFile;

namespace fs = std::filesystem;

namespace {

std::string dataFile(TempDir const& sd, std::string const& name) {
    return sd / ("3ds/blokfal/" + name);
}

testsupport::RunResult run(TempDir const& sd, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--sdmc", sd.path(), "--frames", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runBlokfal(args);
}

struct Oddity {
    char const* name;
    std::function<void(std::string const&)> make;
    fs::file_type type;
};

std::vector<Oddity> const& oddities() {
    static const std::vector<Oddity> all = {
        {"a FIFO nobody writes",
         [](std::string const& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"a symlink to a device without end",
         [](std::string const& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         fs::file_type::symlink},
    };
    return all;
}

// Neither waited for nor read without end: "cannot be read", moved aside as it is, replaced.
TEST(Reliability, ASaveFileThatIsNoFileIsMovedAsideAtOnce) {
    struct Store {
        char const* file;
        char const* error;
    } const stores[] = {
        {"games.mp", "Failed to decode games, error code 2"},
        {"config.mp", "Failed to decode config, error code 2"},
        {"keybinds.mp", "Failed to decode keybinds, error code 2"},
    };
    for (Store const& store : stores) {
        for (Oddity const& odd : oddities()) {
            SCOPED_TRACE(std::string(store.file) + " as " + odd.name);
            TempDir sd;
            testsupport::makeDirs(dataFile(sd, ""));
            odd.make(dataFile(sd, store.file));
            testsupport::RunResult r = run(sd);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find(store.error), std::string::npos) << r.err;
            EXPECT_EQ(savefiles::messages(savefiles::logLines(dataFile(sd, "log.log")), "ERROR"),
                      std::vector<std::string>{store.error});
            EXPECT_EQ(fs::symlink_status(dataFile(sd, std::string(store.file) + ".bad")).type(),
                      odd.type);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dataFile(sd, store.file))));
        }
    }
}

TEST(Reliability, ALogThatIsNoFileDoesNotStopTheGame) {
    for (Oddity const& odd : oddities()) {
        SCOPED_TRACE(odd.name);
        TempDir sd;
        testsupport::makeDirs(dataFile(sd, ""));
        odd.make(dataFile(sd, "log.log"));
        testsupport::RunResult r = run(sd);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dataFile(sd, "games.mp")), hex("90"));
        EXPECT_EQ(fs::symlink_status(dataFile(sd, "log.log")).type(), odd.type);
    }
}

// A copy of the build's assets to break.
class BrokenAssets : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(testsupport::buildRomfs(), rom.path(), fs::copy_options::recursive);
    }
    testsupport::RunResult start() { return run(sd, {"--romfs", rom.path()}); }
    TempDir sd;
    TempDir rom;
};

TEST_F(BrokenAssets, AnImageSheetThatCannotBeReadIsLogged) {
    std::string sheet = rom / "gfx/images.t3x";
    std::string bytes = readFile(sheet);
    struct Case {
        char const* name;
        std::function<void()> make;
        std::string error;
    } const cases[] = {
        {"truncated", [&] { writeFile(sheet, bytes.substr(0, bytes.size() / 2)); },
         "Failed to load romfs:/gfx/images.t3x, drawing the menus without pictures"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(sheet.c_str(), 0644), 0); },
         "Failed to load romfs:/gfx/images.t3x, drawing the menus without pictures"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(sheet);
        c.make();
        testsupport::RunResult r = start();
        ASSERT_EQ(r.status, 0) << r.err;
        auto lines = savefiles::logLines(dataFile(sd, "log.log"));
        EXPECT_EQ(savefiles::messages(lines, "ERROR"), std::vector<std::string>{c.error});
        EXPECT_NE(r.err.find("ERROR src/game.cpp:"), std::string::npos) << r.err;
    }
}

TEST_F(BrokenAssets, ASoundThatIsNoFileStaysSilentAndWaitsForNothing) {
    for (Oddity const& odd : oddities()) {
        SCOPED_TRACE(odd.name);
        fs::remove(rom / "sfx/back.wav");
        odd.make(rom / "sfx/back.wav");
        testsupport::RunResult r = start();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Cannot open sound romfs:/sfx/back.wav; it stays silent"),
                  std::string::npos)
            << r.err;
    }
}

// Why the program stopped is said where whoever started it sees it.
TEST_F(BrokenAssets, AFatalStopIsExplainedOnStderr) {
    struct Case {
        char const* name;
        std::function<void()> make;
        char const* fatal;
    } const cases[] = {
        {"no romfs", [&] { fs::remove_all(rom.path()); },
         "Failed to load English JSON into memory, something's gone horribly wrong"},
        {"English as a FIFO",
         [&] {
             fs::remove(rom / "lang/en_US.json");
             ASSERT_EQ(mkfifo((rom / "lang/en_US.json").c_str(), 0644), 0);
         },
         "Failed to load English JSON into memory, something's gone horribly wrong"},
        {"English broken", [&] { writeFile(rom / "lang/en_US.json", "{\"menu\": 1}"); },
         "Failed to deserialize English JSON: Value of key \"menu\" must be of type string"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        testsupport::RunResult r = start();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(std::regex_search(r.err, std::regex(" FATAL src/config/l10n\\.cpp:[0-9]+: ")))
            << r.err;
        EXPECT_NE(r.err.find(c.fatal), std::string::npos) << r.err;
        fs::remove_all(rom.path());
        fs::copy(testsupport::buildRomfs(), rom.path(), fs::copy_options::recursive);
    }
}

// The end on a FATAL line waits for the records threads (here a load of many records, or
// the save creating the file), so nothing races the exit and the records stay whole.
TEST(Reliability, AFatalStopLeavesTheRecordsWhole) {
    std::string many = hex("dc 4e 20");
    for (int i = 0; i < 20000; ++i) {
        many += hex("83") + savefiles::str("time") + hex("cb 40 24 00 00 00 00 00 00") +
                savefiles::str("date") + hex("ce 65 53 f1 00") + savefiles::str("pps") +
                hex("cb 3f f0 00 00 00 00 00 00");
    }
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "a long load" : "the first save");
        TempDir sd;
        if (present) {
            writeFile(dataFile(sd, "games.mp"), many);
        }
        testsupport::RunResult r = run(sd, {"--romfs", sd / "nowhere"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(readFile(dataFile(sd, "games.mp")), present ? many : hex("90"));
        EXPECT_TRUE(savefiles::hasMessage(savefiles::logLines(dataFile(sd, "log.log")),
                                          present ? "Loaded games" : "Saved games"));
    }
}

// Decided before the first frame: identical starts draw the same, notice included.
TEST(Reliability, TheRecordsNoticeIsUpAtEveryStart) {
    std::string notice;
    {
        std::string json = readFile(testsupport::buildRomfs() + "/lang/en_US.json");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(json, m, std::regex("\"loadfailed.games\": \"([^\"]*)\"")));
        notice = std::regex_replace(m[1].str(), std::regex("\\\\n"), "\n");
    }
    std::vector<std::string> first;
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        TempDir sd;
        writeFile(dataFile(sd, "games.mp"), hex("80"));
        std::string log = sd / "frame1.log";
        testsupport::RunResult r =
            run(sd, {"--clock-ms", "1700000000000", "--draw-log", "1:" + log});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> frame = testsupport::splitLines(readFile(log));
        EXPECT_TRUE(testsupport::shows(frame, "top", notice));
        if (start == 0) {
            first = frame;
        } else {
            EXPECT_EQ(frame, first);
        }
    }
}

// Each save file: its temporary reaches the storage before the rename, the folder after it.
TEST(Reliability, SavesReachTheStorageBeforeAndAfterTheRename) {
    TempDir sd;
    std::string trace = sd / "trace.txt";
    // An emulator passes the game's calls on as its own, which the tracer sees.
    std::vector<std::string> args = {"/usr/bin/strace",
                                     "-f",
                                     "-y",
                                     "-qq",
                                     "-o",
                                     trace,
                                     "-e",
                                     "trace=fsync,rename,renameat,renameat2"};
    for (std::string const& word : testsupport::blokfalCommand()) {
        args.push_back(word);
    }
    for (std::string const& word : {std::string("--headless"), std::string("--sdmc"), sd.path(),
                                    std::string("--frames"), std::string("1")}) {
        args.push_back(word);
    }
    // The leak checker cannot run under a tracer.
    std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";
    for (std::string const& a : args) {
        command += "'" + a + "' ";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    struct Event {
        std::string pid, call, path;
    };
    std::vector<Event> events;
    std::regex line("^([0-9]+) +(fsync|rename|renameat2?)\\((?:[0-9]+<([^>]*)>|\"([^\"]*)\")");
    for (std::string const& text : testsupport::splitLines(readFile(trace))) {
        std::smatch m;
        if (std::regex_search(text, m, line)) {
            events.push_back({m[1], m[2], m[3].matched ? m[3].str() : m[4].str()});
        }
    }
    std::string folder = fs::canonical(dataFile(sd, "")).string();
    for (char const* name : {"config.mp", "keybinds.mp", "games.mp"}) {
        SCOPED_TRACE(name);
        std::string temporary = folder + "/" + name + ".tmp";
        auto renamed = std::find_if(events.begin(), events.end(), [&](Event const& e) {
            return e.call.rfind("rename", 0) == 0 && fs::weakly_canonical(e.path) == temporary;
        });
        ASSERT_NE(renamed, events.end()) << readFile(trace);
        bool fileSynced = std::any_of(events.begin(), renamed, [&](Event const& e) {
            return e.pid == renamed->pid && e.call == "fsync" && e.path == temporary;
        });
        bool folderSynced = std::any_of(renamed, events.end(), [&](Event const& e) {
            return e.pid == renamed->pid && e.call == "fsync" && e.path == folder;
        });
        EXPECT_TRUE(fileSynced);
        EXPECT_TRUE(folderSynced);
    }
}

// Every output the host writes: a FIFO under its name neither blocks the run nor gets the
// output (a new file takes the name), and a card that takes no bytes ends the run with a line
// on stderr and status 2, never an empty file and status 0.
TEST(Reliability, TheHostsOutputsAreNeitherBlockedNorLostSilently) {
    struct Output {
        char const* name;
        std::function<std::vector<std::string>(std::string const&)> options;
        char const* message;
        bool written; // three frames of the menu give it bytes (they start no sound)
    } const outputs[] = {
        {"a screenshot",
         [](std::string const& p) {
             return std::vector<std::string>{"--screenshot", "2:" + p};
         },
         "cannot write screenshot", true},
        {"a draw log",
         [](std::string const& p) {
             return std::vector<std::string>{"--draw-log", "2:" + p};
         },
         "cannot write draw log", true},
        {"a sound log",
         [](std::string const& p) {
             return std::vector<std::string>{"--sound-log", p};
         },
         "cannot write the sound log", false},
        {"the recorded input",
         [](std::string const& p) {
             return std::vector<std::string>{"--record-input", p};
         },
         "cannot write the recorded input", true},
    };
    for (Output const& output : outputs) {
        SCOPED_TRACE(output.name);
        {
            TempDir sd;
            std::string path = sd / "out.png";
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            testsupport::RunResult r = run(sd, output.options(path));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        }
        if (output.written) {
            TempDir sd;
            std::string path = sd / "out.png";
            // A card with no room: every write past 0 bytes fails (and does not kill). The
            // messages go through a pipe, which the limit does not bind, with the status last.
            std::vector<std::string> command = {
                "/bin/sh", "-c",
                "{ (trap '' XFSZ; ulimit -f 0; exec \"$@\"); echo \"status $?\"; } 2>&1 | cat >&2",
                "sh"};
            for (std::string const& word : testsupport::blokfalCommand()) {
                command.push_back(word);
            }
            for (std::string const& word : {std::string("--headless"), std::string("--sdmc"),
                                            sd.path(), std::string("--frames"), std::string("3")}) {
                command.push_back(word);
            }
            for (std::string const& word : output.options(path)) {
                command.push_back(word);
            }
            testsupport::RunResult r = testsupport::runProgram(command);
            EXPECT_NE(r.err.find("status 2\n"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(output.message), std::string::npos) << r.err;
            // A picture or a frame's log is all or nothing; the recorded input is kept as far
            // as it got.
            if (output.options(path)[0] != "--record-input") {
                EXPECT_FALSE(fs::exists(path)) << "a file not whole";
            }
        }
    }
}

// A replay's temporary that a killed run left goes at the next start, unless another copy of
// the game holds the save lock (its save may be writing that very file).
TEST(Reliability, ReplayTemporariesLeftByAKillGoAtTheNextStart) {
    for (bool lockedElsewhere : {false, true}) {
        SCOPED_TRACE(lockedElsewhere ? "the lock held elsewhere" : "the lock free");
        TempDir sd;
        std::string replays = dataFile(sd, "replays/");
        testsupport::makeDirs(replays);
        for (char const* name : {"1700000000-20.mp.tmp", "1700000001-40.mp.tmp.1"}) {
            writeFile(replays + name, "half a replay");
        }
        writeFile(replays + "1700000000-20.mp", "a replay");
        // Nothing to save at the start, so that the game never waits for the lock.
        writeFile(dataFile(sd, "config.mp"), savefiles::defaultConfigFile());
        writeFile(dataFile(sd, "keybinds.mp"), savefiles::defaultKeybindsFile());
        writeFile(dataFile(sd, "games.mp"), hex("90"));
        int lock = -1;
        if (lockedElsewhere) {
            lock = open(dataFile(sd, "saves.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_EQ(flock(lock, LOCK_EX), 0);
        }
        testsupport::RunResult r = run(sd);
        if (lock >= 0) {
            close(lock);
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testsupport::fileExists(replays + "1700000000-20.mp.tmp"), lockedElsewhere);
        EXPECT_EQ(testsupport::fileExists(replays + "1700000001-40.mp.tmp.1"), lockedElsewhere);
        EXPECT_EQ(readFile(replays + "1700000000-20.mp"), "a replay");
    }
}

// What stops a run says what is wrong and where: the assets folder and the option that gives
// it (before the game's own FATAL line), an SD folder that cannot be made, a script that
// would run for ever.
TEST(Reliability, MessagesNameTheProblem) {
    struct Case {
        char const* name;
        std::function<std::vector<std::string>(TempDir const&)> args;
        int status;
        std::function<std::string(TempDir const&)> message;
        char const* before; // a later line the message comes before, or null
    } const cases[] = {
        {"no assets where --romfs points",
         [](TempDir const& d) {
             return std::vector<std::string>{"--sdmc", d / "sd", "--romfs", d / "nowhere"};
         },
         1,
         [](TempDir const& d) {
             return "--romfs " + (d / "nowhere") + " holds no lang/en_US.json";
         },
         "FATAL"},
        {"an SD folder below a file",
         [](TempDir const& d) {
             writeFile(d / "file", "x");
             return std::vector<std::string>{"--sdmc", d / "file/sd"};
         },
         2, [](TempDir const& d) { return "--sdmc " + (d / "file/sd") + " cannot be created"; },
         nullptr},
        {"a rule past the end of any run",
         [](TempDir const& d) {
             writeFile(d / "script.txt", "9223372036854775807 A\n");
             return std::vector<std::string>{"--sdmc", d / "sd", "--input", d / "script.txt"};
         },
         2, [](TempDir const&) { return std::string("is beyond the end of any run"); }, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args = {"--headless"};
        for (std::string const& a : c.args(dir)) {
            args.push_back(a);
        }
        testsupport::RunResult r = runBlokfal(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        size_t at = r.err.find(c.message(dir));
        EXPECT_NE(at, std::string::npos) << r.err;
        if (c.before != nullptr) {
            EXPECT_LT(at, r.err.find(c.before)) << r.err;
        }
    }
}

// An undecodable records file when the first ten names for a bad copy are taken: it is kept
// under the next free one and saving goes on. Only when no name at all can be had is it held
// back, and the notice then says that it stays and nothing is saved over it.
TEST(Reliability, AKeptBadFileNeverBlocksSaving) {
    struct Case {
        char const* name;
        int taken; // bad copies already there: ".bad", ".bad.1", …
        bool held;
    } const cases[] = {
        {"ten copies there", 10, false},
        {"every name taken", 1000, true},
    };
    std::string const notice = testsupport::caption("loadfailed.games");
    std::string const held = notice + "\n\n" + testsupport::caption("loadfailed.heldback");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        testsupport::makeDirs(dataFile(sd, ""));
        std::string const games = dataFile(sd, "games.mp");
        for (int i = 0; i < c.taken; ++i) {
            writeFile(games + ".bad" + (i == 0 ? "" : "." + std::to_string(i)), "older");
        }
        writeFile(games, hex("80"));
        std::string const log = sd / "frame1.log";
        testsupport::RunResult r = run(sd, {"--draw-log", "1:" + log});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> frame = testsupport::splitLines(readFile(log));
        EXPECT_TRUE(testsupport::shows(frame, "top", c.held ? held : notice));
        EXPECT_EQ(readFile(games), hex(c.held ? "80" : "90"));
        auto lines = savefiles::logLines(dataFile(sd, "log.log"));
        if (c.held) {
            EXPECT_TRUE(savefiles::hasMessage(
                lines,
                "Failed to keep sdmc:/3ds/blokfal/games.mp aside; it will not be overwritten"));
        } else {
            EXPECT_EQ(readFile(games + ".bad.10"), hex("80"));
            EXPECT_TRUE(savefiles::hasMessage(
                lines, "Kept the undecodable file as sdmc:/3ds/blokfal/games.mp.bad.10"));
        }
    }
}

} // namespace
