// Save files on a card that misbehaves: leftovers under the temporary's name, bad files moved
// aside without replacing earlier ones, no space to spare.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "config/savefile.h"
#include "support/support.h"
#include "unit/config_files.h"

using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

char const* const FILE_PATH = "sdmc:/3ds/blokfal/data.mp";

class SaveFiles : public testsupport::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        testsupport::makeDirs(dataFile(""));
    }
    std::string host() const { return dataFile("data.mp"); }
    std::vector<std::string> errors() const {
        return savefiles::messages(savefiles::logLines(dataFile("log.log")), "ERROR");
    }
    bool replace(std::string const& bytes) {
        SaveLock lock(SaveLock::BRIEFLY);
        return file.replace(lock, bytes.data(), bytes.size());
    }
    SaveFile file{FILE_PATH};
};

// Whatever was left under the temporary's name, a save still goes through.
TEST_F(SaveFiles, ALeftoverTemporaryOfAnyKindDoesNotStopASave) {
    std::string tmp = host() + ".tmp";
    struct Case {
        char const* name;
        std::function<void()> make;
        bool stays; // cannot be cleared, so it is passed over
    } const cases[] = {
        {"a file from a crash", [&] { writeFile(tmp, "half a sa"); }, false},
        {"an empty folder", [&] { std::filesystem::create_directory(tmp); }, false},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(tmp.c_str(), 0644), 0); }, false},
        {"a symlink to a device", [&] { ASSERT_EQ(symlink("/dev/zero", tmp.c_str()), 0); }, false},
        {"a symlink to the file itself",
         [&] { ASSERT_EQ(symlink(host().c_str(), tmp.c_str()), 0); }, false},
        {"a folder with something in it", [&] { testsupport::makeDirs(tmp + "/inside/"); }, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(host(), "old");
        std::filesystem::remove_all(tmp);
        c.make();
        EXPECT_TRUE(replace(std::string("new ") + c.name));
        EXPECT_EQ(readFile(host()), std::string("new ") + c.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(host())));
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(tmp)), c.stays);
        EXPECT_FALSE(fileExists(tmp + ".1"));
    }
}

TEST_F(SaveFiles, BadFilesTakeTheNextFreeNameAndNeverReplaceAnEarlierOne) {
    // Each a new file, as the game replaces its files and never writes into one; past ".bad.9"
    // the numbers go on, so that a card full of old copies still keeps the newest.
    for (int i = 0; i < 12; ++i) {
        std::filesystem::remove(host());
        writeFile(host(), "bad " + std::to_string(i));
        ASSERT_TRUE(file.keepBad("the undecodable file")) << i;
    }
    EXPECT_EQ(readFile(host() + ".bad"), "bad 0");
    for (int i = 1; i < 12; ++i) {
        EXPECT_EQ(readFile(host() + ".bad." + std::to_string(i)), "bad " + std::to_string(i));
    }
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(file.heldBack());
    EXPECT_TRUE(replace("new"));
    EXPECT_EQ(readFile(host()), "new");
    EXPECT_EQ(readFile(host() + ".bad.11"), "bad 11");
}

// A file that cannot be given another name is never replaced, by this store; another store's
// file is not held back with it.
TEST_F(SaveFiles, AFileThatCannotBeKeptIsHeldBack) {
    std::filesystem::remove(host());
    EXPECT_FALSE(file.keepBad("the undecodable file"));
    EXPECT_EQ(errors(), std::vector<std::string>{"Failed to keep sdmc:/3ds/blokfal/data.mp "
                                                 "aside; it will not be overwritten"});
    EXPECT_TRUE(file.heldBack());
    EXPECT_FALSE(replace("new"));
    EXPECT_FALSE(fileExists(host()));

    SaveFile same(FILE_PATH);
    SaveLock lock(SaveLock::BRIEFLY);
    EXPECT_TRUE(same.replace(lock, "other", 5));
    EXPECT_EQ(readFile(host()), "other");
}

TEST_F(SaveFiles, WhatIsNotAFileIsKeptAsItIs) {
    ASSERT_EQ(symlink("/dev/zero", host().c_str()), 0);
    ASSERT_TRUE(file.keepBad("the undecodable file"));
    EXPECT_EQ(std::filesystem::read_symlink(host() + ".bad"), "/dev/zero");
    EXPECT_TRUE(replace("new"));
    EXPECT_EQ(readFile(host()), "new");
    EXPECT_EQ(std::filesystem::read_symlink(host() + ".bad"), "/dev/zero");
}

// A card with no room for another copy of the file.
TEST_F(SaveFiles, ABadFileIsKeptWithoutFreeSpace) {
    std::string bytes(20000, 'x');
    writeFile(host(), bytes);
    signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit full = before;
    full.rlim_cur = 16; // a write past 16 bytes fails as on a full card
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    bool kept = file.keepBad("the undecodable file");
    bool small = replace("small");
    bool large = replace(std::string(100, 'y'));
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, SIG_DFL);

    EXPECT_TRUE(kept);
    EXPECT_EQ(readFile(host() + ".bad"), bytes);
    EXPECT_TRUE(small);
    EXPECT_FALSE(large);
    EXPECT_EQ(readFile(host()), "small");
    EXPECT_FALSE(fileExists(host() + ".tmp"));
}

// Without the lock (another copy holds it past the wait) a save still goes through, under a
// temporary of its own: the other copy's, under the file's own name, is left alone.
TEST_F(SaveFiles, WithoutTheLockTheTemporaryIsThisRunsOwn) {
    std::string const tmp = host() + ".tmp";
    writeFile(tmp, "another copy's save");
    int other = open(dataFile("saves.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    {
        SaveLock lock(SaveLock::NOT);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(file.replace(lock, "new", 3));
    }
    close(other);
    EXPECT_EQ(readFile(host()), "new");
    EXPECT_EQ(readFile(tmp), "another copy's save");
    for (auto const& entry : std::filesystem::directory_iterator(dataFile(""))) {
        std::string const name = entry.path().filename().string();
        EXPECT_TRUE(name == "data.mp" || name == "data.mp.tmp" || name == "saves.lock" ||
                    name == "log.log")
            << name << " left behind";
    }
}

} // namespace
