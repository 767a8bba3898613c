// Copies of the game on one SD folder at the same time: every record any of them saved is in
// the records file afterwards, each with its replay, and their log lines stay whole.
#include <gtest/gtest.h>

#include <algorithm>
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

// A 20-line and a 40-line sprint, planned once: two runs that end in two different records.
class Sharing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        for (int goal : {20, 40}) {
            gameplay::SprintPlan plan;
            gameplay::planSprint(*dir, plan, goal);
            if (plan.lines >= goal) {
                plans.push_back(plan);
            }
        }
    }
    static void TearDownTestSuite() { delete dir; }

    static TempDir* dir;
    static std::vector<gameplay::SprintPlan> plans;
};

TempDir* Sharing::dir = nullptr;
std::vector<gameplay::SprintPlan> Sharing::plans;

// Both started together, so that each loaded the file before the other saved: without a merge
// the later save leaves out the earlier one's record.
TEST_F(Sharing, TwoGamesOnOneFolderKeepBothRecordsAndWholeLogLines) {
    ASSERT_EQ(plans.size(), 2u) << "no finished sprints";
    std::regex whole("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                     "(INFO |WARN |ERROR|FATAL) [^ :]+:[0-9]+: [^\\x00]*$");
    for (int pair = 0; pair < 3; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        TempDir sd;
        std::vector<std::string> scripts;
        std::vector<testsupport::RunResult> results(plans.size());
        std::vector<std::thread> runs;
        for (size_t i = 0; i < plans.size(); ++i) {
            scripts.push_back(sd / ("script" + std::to_string(i) + ".txt"));
            testsupport::writeFile(scripts[i], plans[i].script.text());
        }
        for (size_t i = 0; i < plans.size(); ++i) {
            runs.emplace_back([&, i] {
                results[i] = testsupport::runBlokfal(
                    {"--headless", "--sdmc", sd / "sdmc", "--clock-ms", "1000", "--input",
                     scripts[i], "--frames", std::to_string(plans[i].lastDrop + 3)});
            });
        }
        for (std::thread& run : runs) {
            run.join();
        }
        std::string folder = sd / "sdmc/3ds/blokfal/";
        std::vector<Stored> records = storedRecords(folder + "games.mp");
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].lines, 20);
        EXPECT_EQ(records[1].lines, 40);
        for (size_t i = 0; i < plans.size(); ++i) {
            EXPECT_EQ(results[i].status, 0) << results[i].err;
            EXPECT_EQ(results[i].err.find("Failed to write"), std::string::npos) << results[i].err;
        }
        for (Stored const& record : records) {
            EXPECT_TRUE(testsupport::fileExists(folder + "replays/" + std::to_string(record.date) +
                                                "-" + std::to_string(record.lines) + ".mp"));
        }
        std::string log = readFile(folder + "log.log");
        for (std::string const& line : testsupport::splitLines(log)) {
            EXPECT_TRUE(std::regex_match(line, whole)) << line;
        }
        EXPECT_TRUE(log.empty() || log.back() == '\n');
    }
}

} // namespace
