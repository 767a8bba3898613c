// Headless runs are reproducible to the byte: one script and clock, started seconds apart,
// leave the same files (record dates and log time stamps included) and draw the same frames;
// only the order of the log lines that the records threads write may differ.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/gameplay_plan.h"
#include "e2e/recorded_sprint.h"
#include "support/drawlog.h"
#include "support/support.h"

using testsupport::TempDir;

namespace {

using Reproducible = gameplay::FinishedSprint;

bool infoShows(std::vector<std::string> const& log, std::string const& part) {
    for (std::string const& text : testsupport::strings(log, "bottom")) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(Reproducible, RunsSecondsApartWriteTheSameBytes) {
    ASSERT_NE(result, 0) << "no finished sprint";
    // The machine's zone must not show: headless reads local time as UTC.
    setenv("TZ", "XYZ-5", 1);
    TempDir a, b;
    recorded::Session first = recorded::play(testsupport::blokfalCommand(), a, finished, result);
    // A second boundary passes between the runs, so the machine's clock would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    recorded::Session second = recorded::play(testsupport::blokfalCommand(), b, finished, result);
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    ASSERT_EQ(second.result.status, 0) << second.result.err;

    for (auto const& [name, bytes] : first.files) {
        EXPECT_FALSE(bytes.empty()) << name;
        if (name == "log.log") {
            EXPECT_EQ(recorded::sortedLines(bytes), recorded::sortedLines(second.files[name]));
        } else {
            EXPECT_EQ(bytes, second.files[name]) << name;
        }
    }
    for (auto const& [frame, log] : first.drawLogs) {
        EXPECT_FALSE(log.empty()) << "frame " << frame;
        EXPECT_EQ(log, second.drawLogs[frame]) << "frame " << frame;
    }

    // The new record is dated by the virtual clock: 1000 ms at start plus the frames ended
    // before the one that finishes the sprint, in whole seconds.
    uint64_t const ticks = uint64_t(result - 1) * 268111856 / 60;
    uint64_t const date = (1000 + ticks * 1000 / 268111856) / 1000;
    ASSERT_LT(date, 60u);
    std::string const games = first.files["games.mp"];
    ASSERT_GT(games.size(), 19u);
    EXPECT_EQ(games[0], '\x93');
    // Wherever the table's order puts it among the stored ones.
    EXPECT_NE(games.find("\xa4"
                         "date" +
                         std::string(1, char(date)) + "\xa3pps"),
              std::string::npos);
    char shown[40];
    std::snprintf(shown, sizeof shown, "Date: 1970-01-01 00:00:%02u", unsigned(date));
    EXPECT_TRUE(infoShows(first.drawLogs[first.table], shown)) << shown;
    EXPECT_TRUE(infoShows(first.drawLogs[first.scrolled], "Date: 2128-06-11 08:53:20"));
    EXPECT_TRUE(testsupport::shows(first.drawLogs[first.table], "top", "2023-11-14"));

    // The log's time stamps: the clock in UTC.
    std::string const log = first.files["log.log"];
    EXPECT_EQ(log.substr(0, 26), "1970-01-01 00:00:01 INFO  ") << log.substr(0, 80);
}

} // namespace
