// The records table reached from the main menu, over a records file on the SD card: the
// stored sprints sorted by goal and time, scrolling, and back to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/menus_script.h"
#include "support/support.h"

using namespace menutest;
using testsupport::TempDir;

namespace {

// 2026-12-21 09:30:05 UTC.
constexpr uint32_t DATE = 1797845405;

// The time cells (scale 0.8) and the position text (scale 0.65) of the top screen.
std::vector<std::string> timeCells(std::vector<std::string> const& log) {
    std::vector<std::string> out;
    for (DrawnText const& t : texts(log, "top")) {
        if (t.sx == 0.8f) {
            out.push_back(t.text);
        }
    }
    return out;
}

std::string position(std::vector<std::string> const& log) {
    for (DrawnText const& t : texts(log, "top")) {
        if (t.sx == 0.65f) {
            return t.text;
        }
    }
    return "";
}

TEST(RecordsTable, FromTheMenuSortedScrolledAndBack) {
    setenv("TZ", "UTC", 1);
    TempDir sd;
    testsupport::writeFile(sd / "3ds/blokfal/games.mp", gamesFile({{61.5, DATE, 2.0, 40},
                                                                   {30.25, DATE, 2.5, 20},
                                                                   {28.125, DATE + 86400, 2.6, 20},
                                                                   {95.0, DATE, 1.9, 40},
                                                                   {33.0, DATE, 2.2, 20}}));
    Script script;
    script.tap(3, at::RECORDS).press(6, "DUP").press(8, "DDOWN").press(10, "CPAD_DOWN");
    script.hold(12, "B").hold(16, "");
    Outcome r = run(sd.path(), script, 18, {4, 6, 8, 10, 12, 15});
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(screen(r.log(4)), "sprinttimes");
    EXPECT_EQ(timeCells(r.log(4)), (std::vector<std::string>{"28.125s", "30.250s", "33.000s"}));
    EXPECT_EQ(position(r.log(4)), "1/5");
    std::vector<std::string> info = strings(r.log(4), "bottom");
    ASSERT_EQ(info.size(), 2u); // the details, then the back button's caption
    EXPECT_EQ(info[0], "Lines: 20\nTime: 28.125s\nPPS: 2.60\nDate: 2026-12-22 09:30:05");
    EXPECT_EQ(info[1], "Back");

    // Up on the first wraps to the last; down on the last wraps to the first.
    EXPECT_EQ(timeCells(r.log(6)), (std::vector<std::string>{"33.000s", "61.500s", "95.000s"}));
    EXPECT_EQ(position(r.log(6)), "5/5");
    EXPECT_EQ(timeCells(r.log(8)), (std::vector<std::string>{"28.125s", "30.250s", "33.000s"}));
    EXPECT_EQ(position(r.log(8)), "1/5");
    EXPECT_EQ(position(r.log(10)), "2/5");

    // B leaves on its press, though it is held on.
    EXPECT_EQ(screen(r.log(12)), "mainmenu");
    EXPECT_EQ(screen(r.log(15)), "mainmenu");
}

} // namespace
