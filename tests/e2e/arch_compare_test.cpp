// A cross build and the native build play one session to the same bytes: the save files, the
// log, the draw logs and the picture (built into cross builds only).
#include <gtest/gtest.h>

#include <string>

#include "e2e/gameplay_plan.h"
#include "e2e/recorded_sprint.h"
#include "support/drawlog.h"
#include "support/picture.h"
#include "support/support.h"

using testsupport::TempDir;

namespace {

TEST(ArchCompare, ASprintAndTheRecordsTableMatchTheNativeBuild) {
    int result = 0;
    std::string const finished = gameplay::finishedSprintScript(result);
    ASSERT_NE(result, 0) << "no finished sprint";

    TempDir here, native;
    recorded::Session cross = recorded::play(testsupport::blokfalCommand(), here, finished, result);
    recorded::Session reference = recorded::play({BLOKFAL_HOST_BINARY}, native, finished, result);
    ASSERT_EQ(cross.result.status, 0) << cross.result.err;
    ASSERT_EQ(reference.result.status, 0) << reference.result.err;

    for (auto const& [name, bytes] : reference.files) {
        EXPECT_FALSE(bytes.empty()) << name;
        if (name == "log.log") {
            EXPECT_EQ(recorded::sortedLines(cross.files[name]), recorded::sortedLines(bytes));
        } else {
            EXPECT_EQ(cross.files[name], bytes) << name;
        }
    }
    for (auto const& [frame, log] : reference.drawLogs) {
        EXPECT_FALSE(log.empty()) << "frame " << frame;
        EXPECT_EQ(cross.drawLogs[frame], log) << "frame " << frame;
    }
    // The session reached the table, far-future date included.
    EXPECT_TRUE(testsupport::shows(cross.drawLogs[cross.table], "top", "2128-06-11"));

    testsupport::Picture mine(cross.screenshot), theirs(reference.screenshot);
    ASSERT_TRUE(mine.ok());
    ASSERT_TRUE(theirs.ok());
    ASSERT_EQ(mine.width(), theirs.width());
    ASSERT_EQ(mine.height(), theirs.height());
    int differing = 0;
    for (int y = 0; y < mine.height(); ++y) {
        for (int x = 0; x < mine.width(); ++x) {
            differing += mine.at(x, y) != theirs.at(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ";
}

} // namespace
