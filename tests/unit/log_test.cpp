// The log file: line format, levels, thread safety, an unopenable file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "support/support.h"
#include "util/log.h"

using testsupport::DeviceTest;
using testsupport::readFile;
using testsupport::splitLines;

namespace {

class LogTest : public DeviceTest {
protected:
    std::vector<std::string> lines() const { return splitLines(readFile(dataFile("log.log"))); }
};

TEST_F(LogTest, FirstLineIsTheBanner) {
    Log::get();
    std::vector<std::string> all = lines();
    ASSERT_FALSE(all.empty());
    std::regex banner(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d INFO  src/util/log\.cpp:\d+: )"
                      R"(Blokfal v1\.6\.9-[0-9a-f]{7}$)");
    EXPECT_TRUE(std::regex_match(all[0], banner)) << all[0];
}

TEST_F(LogTest, LevelNamesArePaddedToFive) {
    struct Case {
        Log::Level level;
        char const* head;
    } const cases[] = {
        {Log::INFO, " INFO  file.cpp:7: message"},
        {Log::WARN, " WARN  file.cpp:7: message"},
        {Log::ERROR, " ERROR file.cpp:7: message"},
        {Log::FATAL, " FATAL file.cpp:7: message"},
    };
    for (Case const& c : cases) {
        Log::get().log(c.level, "file.cpp", 7, "message");
    }
    std::vector<std::string> all = lines();
    // The banner plus four messages makes five lines. This has to be an ASSERT, since the loop
    // below indexes up to all[4].
    ASSERT_EQ(all.size(), 1 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // "YYYY-MM-DD HH:MM:SS" is 19 characters.
        EXPECT_EQ(all[i + 1].substr(19), cases[i].head);
    }
}

TEST_F(LogTest, TraceAndDebugNeverReachTheFile) {
    Log::get().log(Log::TRACE, "f.cpp", 1, "hidden");
    Log::get().log(Log::DEBUG, "f.cpp", 2, "hidden %d", 3);
    Log::get().log(Log::INFO, "f.cpp", 3, "shown %s %u", "x", 4u);
    std::vector<std::string> all = lines();
    // Three calls leave two lines, the banner and the INFO message. That message also shows that
    // the log was working when the first two were dropped.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[1].find("f.cpp:3: shown x 4"), std::string::npos);
}

TEST_F(LogTest, MacroNamesTheCallSite) {
    LOG(WARN, "Invalid action %d in saved keybinds", 9);
    std::vector<std::string> all = lines();
    ASSERT_EQ(all.size(), 2u);
    // The 19 dots stand for the timestamp and \d+ for the line number, so edits above the LOG call
    // do not break the test. The path is matched in full, so moving this file does.
    std::regex line(
        R"(^.{19} WARN  tests/unit/log_test\.cpp:\d+: Invalid action 9 in saved keybinds$)");
    EXPECT_TRUE(std::regex_match(all[1], line)) << all[1];
}

TEST_F(LogTest, ThreadsNeverInterleaveInsideALine) {
    constexpr int THREADS = 8;
    constexpr int LINES = 300;
    Log::get();
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < LINES; ++i) {
                // The thread number goes in twice, as the source line and as an argument, so a
                // line mixed from two threads can be told by its two numbers differing.
                Log::get().log(Log::INFO, "thread.cpp", t, "thread %d line %d of a longer message",
                               t, i);
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    std::vector<std::string> all = lines();
    // 1 + 8 * 300 = 2401 lines, so a lost or split line shows here first.
    ASSERT_EQ(all.size(), 1u + THREADS * LINES);
    // A single \d is enough for thread numbers 0 to 7; with more than ten threads both groups
    // would need \d+.
    std::regex line(R"(^.{19} INFO  thread\.cpp:(\d): thread (\d) line \d+ of a longer message$)");
    for (size_t i = 1; i < all.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(all[i], m, line)) << all[i];
        EXPECT_EQ(m[1], m[2]);
    }
}

TEST_F(LogTest, UnopenableFileDisablesLogging) {
    // A directory where the file should be: the open fails, every call is a no-op.
    testsupport::makeDirs(dataFile("log.log"));
    Log::get().log(Log::ERROR, "f.cpp", 1, "lost");
    LOG(INFO, "lost too %d", 1);
    EXPECT_TRUE(std::filesystem::is_directory(dataFile("log.log")));
}

TEST_F(LogTest, CreatesTheDataDirectory) {
    // The folder must be absent at first, or finding it after Log::get() would prove nothing.
    EXPECT_FALSE(testsupport::fileExists(sd / "3ds"));
    Log::get();
    EXPECT_TRUE(std::filesystem::is_directory(sd / "3ds/blokfal"));
}

} // namespace
