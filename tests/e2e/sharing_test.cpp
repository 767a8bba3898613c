// Copies of the game on one SD folder at the same time: every record any of them saved is in
// the records file afterwards, each with its replay, nothing fails to be written, and their log
// lines stay whole. tools/shared-card-check runs the same groups many times over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "config/mpack.h"
#include "e2e/gameplay_plan.h"
#include "support/support.h"
#include "unit/config_files.h"

using testsupport::readFile;
using testsupport::TempDir;

namespace {

struct Stored {
    uint16_t lines;
    int64_t date;
    bool operator==(Stored const&) const = default;
    bool operator<(Stored const& o) const {
        return lines < o.lines || (lines == o.lines && date < o.date);
    }
};

std::vector<Stored> storedRecords(std::string const& path) {
    std::string bytes = readFile(path);
    mpack_tree_t tree;
    tree.parseData(bytes.data(), bytes.size());
    mpack_node_t root = tree.root();
    std::vector<Stored> out;
    for (size_t i = 0; i < root.arrayLength(); ++i) {
        mpack_node_t lines = root.arrayAt(i).mapOptional("lines");
        out.push_back({lines.type() == mpack_type_uint ? lines.u16() : uint16_t(20),
                       root.arrayAt(i).mapOptional("date").i64()});
    }
    EXPECT_EQ(tree.error(), mpack_ok) << bytes.size() << " bytes";
    std::sort(out.begin(), out.end());
    return out;
}

// How many groups to run: a few here, as many as the environment asks for in the long check.
int rounds(char const* variable, int fallback) {
    char const* value = std::getenv(variable);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

struct Tally {
    int groups = 0;
    int lostRecords = 0;    // records a run saved that the file lacks
    int missingReplays = 0; // records in the file without their replay
    int failedWrites = 0;   // runs that said "Failed to write"
    int tornLines = 0;      // log lines that are not one whole line
    int badExits = 0;
};

// Four sprints that end in four different records: 20 and 40 lines, each from two clocks.
class Sharing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        for (long clock : {1000L, 7000000L}) {
            for (int goal : {20, 40}) {
                Plan plan;
                plan.clock = clock;
                gameplay::planSprint(*dir, plan.sprint, goal, clock);
                if (plan.sprint.lines >= goal) {
                    plans.push_back(plan);
                }
            }
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
        plans.clear();
    }

    struct Plan {
        gameplay::SprintPlan sprint;
        long clock = 0;
    };

    // Starts the first `count` plans at once on one fresh SD folder and checks what they leave.
    static void runGroup(size_t count, Tally& tally) {
        static std::regex const whole("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                      "(INFO |WARN |ERROR|FATAL) [^ :]+:[0-9]+: [^\\x00]*$");
        TempDir sd;
        std::vector<std::string> scripts;
        std::vector<testsupport::RunResult> results(count);
        for (size_t i = 0; i < count; ++i) {
            scripts.push_back(sd / ("script" + std::to_string(i) + ".txt"));
            testsupport::writeFile(scripts[i], plans[i].sprint.script.text());
        }
        std::vector<std::thread> runs;
        for (size_t i = 0; i < count; ++i) {
            runs.emplace_back([&, i] {
                results[i] = testsupport::runBlokfal(
                    {"--headless", "--sdmc", sd / "sdmc", "--clock-ms",
                     std::to_string(plans[i].clock), "--input", scripts[i], "--frames",
                     std::to_string(plans[i].sprint.lastDrop + 3)});
            });
        }
        for (std::thread& run : runs) {
            run.join();
        }
        ++tally.groups;
        std::string folder = sd / "sdmc/3ds/blokfal/";
        std::vector<Stored> records = storedRecords(folder + "games.mp");
        int const lost = int(count) - int(records.size());
        EXPECT_EQ(lost, 0);
        tally.lostRecords += std::max(lost, 0);
        for (size_t i = 0; i < count; ++i) {
            bool const failed = results[i].err.find("Failed to write") != std::string::npos;
            EXPECT_EQ(results[i].status, 0) << results[i].err;
            EXPECT_FALSE(failed) << results[i].err;
            tally.badExits += results[i].status != 0;
            tally.failedWrites += failed;
        }
        for (Stored const& record : records) {
            bool const has =
                testsupport::fileExists(folder + "replays/" + std::to_string(record.date) + "-" +
                                        std::to_string(record.lines) + ".mp");
            EXPECT_TRUE(has) << record.date << "-" << record.lines;
            tally.missingReplays += !has;
        }
        std::string log = readFile(folder + "log.log");
        for (std::string const& line : testsupport::splitLines(log)) {
            bool const ok = std::regex_match(line, whole);
            EXPECT_TRUE(ok) << line;
            tally.tornLines += !ok;
        }
        if (!log.empty() && log.back() != '\n') {
            ADD_FAILURE() << "the log ends inside a line";
            ++tally.tornLines;
        }
    }

    static void report(char const* what, Tally const& t) {
        std::printf("%s: %d groups, %d records lost, %d replays missing, %d runs with "
                    "\"Failed to write\", %d torn log lines, %d runs with another status\n",
                    what, t.groups, t.lostRecords, t.missingReplays, t.failedWrites, t.tornLines,
                    t.badExits);
    }

    static TempDir* dir;
    static std::vector<Plan> plans;
};

TempDir* Sharing::dir = nullptr;
std::vector<Sharing::Plan> Sharing::plans;

// All started together, so that each loaded the file before another saved: without a merge
// the last save leaves out the others' records.
TEST_F(Sharing, GamesStartedTogetherKeepEveryRecordAndWholeLogLines) {
    ASSERT_EQ(plans.size(), 4u) << "no finished sprints";
    Tally pairs, quadruples;
    for (int i = 0, n = rounds("BLOKFAL_SHARING_PAIRS", 3); i < n; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        runGroup(2, pairs);
    }
    for (int i = 0, n = rounds("BLOKFAL_SHARING_QUADRUPLES", 1); i < n; ++i) {
        SCOPED_TRACE("quadruple " + std::to_string(i));
        runGroup(4, quadruples);
    }
    report("pairs", pairs);
    report("quadruples", quadruples);
}

} // namespace
