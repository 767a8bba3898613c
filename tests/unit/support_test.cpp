// The test support itself, where a fault of its own would hide others: reads stay bounded.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "support/support.h"

namespace {

// A device that never ends (a bad save's symlink can lead there) is not read into memory.
TEST(TestSupport, ReadingWhatNeverEndsFailsAndGivesNothing) {
    static std::string bytes = "unread";
    EXPECT_NONFATAL_FAILURE(bytes = testsupport::readFile("/dev/zero"), "larger than any file");
    EXPECT_TRUE(bytes.empty());
}

TEST(TestSupport, AFileIsReadWhole) {
    testsupport::TempDir dir;
    std::string const big(3 * 65536 + 7, 'x');
    testsupport::writeFile(dir / "big", big);
    EXPECT_EQ(testsupport::readFile(dir / "big"), big);
    EXPECT_EQ(testsupport::readFile(dir / "none"), "");
}

} // namespace
