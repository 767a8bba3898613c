// The sprint times table: sorting, the three-row window and its wrap-around, the cell and
// detail texts, the empty notice and leaving the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "gui/text.h"
#include "platform/hid.h"
#include "states/mainmenu.h"
#include "states/sprinttimes.h"
#include "support/drawlog.h"
#include "support/support.h"

using testsupport::DeviceTest;
using testsupport::rects;
using testsupport::stepFrame;
using testsupport::strings;
using testsupport::texts;

namespace {

// 2026-12-21 09:30:05 UTC.
constexpr int64_t DATE = 1797845405;

SavedGame record(uint16_t lines, double time, double pps = 2.0, int64_t date = DATE) {
    SavedGame game;
    game.lines = lines;
    game.time = time;
    game.pps = pps;
    game.date = date;
    return game;
}

// What the table shows in one frame.
struct Table {
    std::vector<std::string> times; // time cells, top row first
    std::vector<std::string> dates;
    std::vector<std::string> lines;
    // Counted from the first row below the header; stays -1 when no selection frame was drawn.
    int frameRow = -1;    // table row of the selection frame
    std::string position; // "k/n"
    std::string info;     // bottom-screen details
};

// Rebuilds the table from the draw log by scale, colour and size, so a change to those values in
// the screen's drawing must be made here too. Cells keep the order in which they were drawn.
Table readTable(std::vector<std::string> const& log) {
    Table table;
    for (auto const& t : texts(log, "top")) {
        // Cells and the position text are told apart by their scales.
        if (t.sx == 0.8f) {
            table.times.push_back(t.text);
        } else if (t.sx == 0.7f && t.text.find('-') != std::string::npos) {
            // Dates and line counts share the scale 0.7; the hyphen in 2026-12-21 is what tells
            // them apart.
            table.dates.push_back(t.text);
        } else if (t.sx == 0.7f) {
            table.lines.push_back(t.text);
        } else if (t.sx == 0.65f) {
            table.position = t.text;
        }
    }
    for (auto const& r : rects(log, "top")) {
        // The frame's top edge lies 2 px above its row.
        if (r.colour == 0xFFFFFFFF && r.h == 2.0f && r.w == 354.0f && table.frameRow < 0) {
            // The header row starts at y 40 and rows are 40 high, so a top edge at y 78 gives (78
            // + 2 - 40) / 40 - 1 = row 0. The frame's bottom edge has the same size and colour and
            // would give row 1; the frameRow < 0 test keeps the first match. The colour test keeps
            // out the grid lines, which are also 354 x 2.
            table.frameRow = int((r.y + 2.0f - 40.0f) / 40.0f) - 1;
        }
    }
    for (auto const& t : texts(log, "bottom")) {
        if (t.sx == 0.8f) {
            table.info = t.text;
        }
    }
    return table;
}

class SprintTimesTest : public DeviceTest {
protected:
    void SetUp() override {
        // Dates are shown in local time.
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ now; without it a zone read earlier could still
        // shape the expected date texts.
        tzset();
        DeviceTest::SetUp();
    }

    // The table over a main menu, with these records stored in this order.
    void open(std::vector<SavedGame> const& stored) {
        // Adds to whatever the store already holds, so a test that opens the table in a loop has
        // to empty the store between cases.
        Game& game = Game::get();
        for (SavedGame copy : stored) {
            game.getGames().push(std::move(copy));
        }
        game.setState(std::make_unique<MainMenu>(), false, false);
        game.pushState(std::make_unique<SprintTimes>(), false, false);
        // A borrowed pointer: the game owns the state, so screen must not be used once the table
        // has been left or the states replaced.
        screen = static_cast<SprintTimes*>(game.activeState());
    }

    // Presses the keys for one frame and releases them; the pressing frame's log.
    std::vector<std::string> press(unsigned keys) {
        auto log = stepFrame(keys);
        // The key-free frame makes the next press() a fresh press, so the same key can be given
        // twice in a row and count twice.
        stepFrame(0);
        return log;
    }

    SprintTimes* screen = nullptr;
};

// n records of 20 lines with times 10, 11, ... stored slowest first.
std::vector<SavedGame> ladder(int n) {
    // For n = 3 the order is 12, 11, 10, the reverse of what the table should show. Once sorted,
    // the record at index i has the time 10 + i, which the window test uses to work out its
    // expected texts.
    std::vector<SavedGame> out;
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(record(20, 10.0 + i));
    }
    return out;
}

std::string timeText(double time) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3fs", time);
    return buf;
}

TEST_F(SprintTimesTest, WindowFollowsTheSelectionAndWraps) {
    // The keys are pressed one after the other, one frame each; selected and firstRow are the
    // record indices expected after the last of them.
    struct Case {
        char const* name;
        int records;
        std::vector<unsigned> keys;
        uint32_t selected;
        uint32_t firstRow;
    } const cases[] = {
        {"one record, down stays", 1, {KEY_DDOWN}, 0, 0},
        {"one record, up stays", 1, {KEY_DUP}, 0, 0},
        {"two records, up from the first selects the second", 2, {KEY_DUP}, 1, 0},
        {"two records, down twice wraps to the first", 2, {KEY_DDOWN, KEY_DDOWN}, 0, 0},
        {"five records, down inside the window", 5, {KEY_DDOWN, KEY_DDOWN}, 2, 0},
        {"five records, down from index 2 scrolls", 5, {KEY_DDOWN, KEY_DDOWN, KEY_DDOWN}, 3, 1},
        {"five records, down on the last wraps",
         5,
         {KEY_DDOWN, KEY_DDOWN, KEY_DDOWN, KEY_DDOWN, KEY_DDOWN},
         0,
         0},
        {"five records, up on the first selects the last", 5, {KEY_DUP}, 4, 2},
        {"five records, up inside the window", 5, {KEY_DUP, KEY_DUP, KEY_DUP}, 2, 2},
        {"five records, up past the window's top scrolls",
         5,
         {KEY_DUP, KEY_DUP, KEY_DUP, KEY_DUP},
         1,
         1},
        {"five records, back up from a scrolled window",
         5,
         {KEY_DDOWN, KEY_DDOWN, KEY_DDOWN, KEY_DUP, KEY_DUP, KEY_DUP},
         0,
         0},
        {"the circle pad moves down", 5, {KEY_CPAD_DOWN}, 1, 0},
        {"the circle pad moves up", 5, {KEY_CPAD_UP}, 4, 2},
        {"down and up together: only down acts", 5, {KEY_DDOWN | KEY_DUP}, 1, 0},
        {"other keys do nothing", 5, {KEY_A, KEY_DLEFT, KEY_DRIGHT}, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        open(ladder(c.records));
        std::vector<std::string> log = stepFrame(0);
        for (unsigned keys : c.keys) {
            log = press(keys);
        }
        // With five records and one UP, the selection wraps to index 4 and the window starts at 2,
        // the last start that still fills three rows.
        EXPECT_EQ(screen->getSelected(), c.selected);
        EXPECT_EQ(screen->getFirstRow(), c.firstRow);

        Table table = readTable(log);
        std::vector<std::string> window;
        // A list shorter than the window shows just its own records. With firstRow 2 the expected
        // cells are 12.000s, 13.000s and 14.000s.
        for (int r = 0; r < std::min(3, c.records); ++r) {
            window.push_back(timeText(10.0 + c.firstRow + r));
        }
        EXPECT_EQ(table.times, window);
        // The frame is placed relative to the window: record 4 in a window starting at 2 sits in
        // row 2.
        EXPECT_EQ(table.frameRow, int(c.selected - c.firstRow));
        // The position text counts from 1, so index 4 of five records reads 5/5.
        EXPECT_EQ(table.position, std::to_string(c.selected + 1) + "/" + std::to_string(c.records));
        EXPECT_NE(table.info.find("Time: " + timeText(10.0 + c.selected)), std::string::npos)
            << table.info;

        // Start the next case on an empty store.
        Game::get().getGames().replace({});
    }
}

// The goal outranks the time: the 5-second record comes last because its goal is 9999, and 40
// lines in 10 seconds comes after 20 lines in 30.
TEST_F(SprintTimesTest, SortsByGoalThenTimeOnceWhenBuilt) {
    open({record(40, 60.0), record(20, 30.0), record(20, 25.0), record(40, 10.0),
          record(9999, 5.0)});
    Table first = readTable(stepFrame(0));
    EXPECT_EQ(first.times, (std::vector<std::string>{"25.000s", "30.000s", "10.000s"}));
    EXPECT_EQ(first.lines, (std::vector<std::string>{"20", "20", "40"}));

    // UP on the first record wraps to the last, which brings records 2 to 4 into the window;
    // together the two readings cover the whole list.
    press(KEY_DUP);
    Table last = readTable(stepFrame(0));
    EXPECT_EQ(last.times, (std::vector<std::string>{"10.000s", "60.000s", "5.000s"}));
    EXPECT_EQ(last.lines, (std::vector<std::string>{"40", "40", "9999"}));

    // The store's own list is in that order; a record added later takes its place in it at
    // once, and the open table sees it.
    Records const& stored = Game::get().getGames().all();
    // The checks after the later push rely on stored being a reference to the live list, not a
    // snapshot.
    ASSERT_EQ(stored.size(), 5u);
    std::vector<double> times;
    for (SavedGame const& game : stored) {
        times.push_back(game.time);
    }
    EXPECT_EQ(times, (std::vector<double>{25.0, 30.0, 10.0, 60.0, 5.0}));

    Game::get().getGames().push(record(20, 1.0));
    EXPECT_EQ(stored.front().time, 1.0);
    Game::get().pushState(std::make_unique<SprintTimes>(), false, false);
    // Building a second table over an already sorted list must leave the order alone.
    EXPECT_EQ(stored.front().time, 1.0);
    // This reads the new screen, whose selection starts at the first record; the one below it was
    // left on the last.
    EXPECT_EQ(readTable(stepFrame(0)).times,
              (std::vector<std::string>{"1.000s", "25.000s", "30.000s"}));
}

// The store keeps its list in order; one handed to it out of order is sorted.
TEST_F(SprintTimesTest, AListOutOfOrderIsSortedWhenBuilt) {
    Games& games = Game::get().getGames();
    games.waitForSave();
    // Hands over the whole list at once instead of using push() as open() does, so that the
    // records can start out of order.
    games.replace({record(40, 60.0), record(20, 30.0), record(20, 25.0)});
    Game::get().pushState(std::make_unique<SprintTimes>(), false, false);
    // Reads the store itself and not the drawn cells, to show that the list is sorted and not just
    // its display.
    std::vector<double> times;
    for (SavedGame const& game : games.all()) {
        times.push_back(game.time);
    }
    EXPECT_EQ(times, (std::vector<double>{25.0, 30.0, 60.0}));
    EXPECT_EQ(readTable(stepFrame(0)).times,
              (std::vector<std::string>{"25.000s", "30.000s", "60.000s"}));
    games.replace({});
}

TEST_F(SprintTimesTest, CellsAndDetailsText) {
    // Times stay in seconds without carrying into minutes, so 61.5 reads 61.500s, and they are
    // rounded, not cut: 59.9996 becomes 60.000s. The cell shows the day alone while the details
    // add the time of day. A date of 0 is a valid one, the start of 1970.
    struct Case {
        char const* name;
        SavedGame game;
        std::string time, date, lines, info;
    } const cases[] = {
        {"61.5 s", record(40, 61.5, 2.0, DATE), "61.500s", "2026-12-21", "40",
         "Lines: 40\nTime: 61.500s\nPPS: 2.00\nDate: 2026-12-21 09:30:05"},
        {"rounding to three decimals", record(20, 59.9996, 1.234, 0), "60.000s", "1970-01-01", "20",
         "Lines: 20\nTime: 60.000s\nPPS: 1.23\nDate: 1970-01-01 00:00:00"},
        {"a custom goal", record(9999, 1234.5678, 0.5, DATE + 86400), "1234.568s", "2026-12-22",
         "9999", "Lines: 9999\nTime: 1234.568s\nPPS: 0.50\nDate: 2026-12-22 09:30:05"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        open({c.game});
        Table table = readTable(stepFrame(0));
        EXPECT_EQ(table.times, std::vector<std::string>{c.time});
        EXPECT_EQ(table.dates, std::vector<std::string>{c.date});
        EXPECT_EQ(table.lines, std::vector<std::string>{c.lines});
        EXPECT_EQ(table.info, c.info);
        EXPECT_EQ(table.position, "1/1");
        Game::get().getGames().replace({});
    }
}

// The records file may hold any 64-bit date.
TEST_F(SprintTimesTest, DateBeyondTheCalendarIsLeftBlank) {
    // Counted in seconds, this lies some 292 billion years ahead, a year too large for the int in
    // struct tm, so the C library cannot convert it.
    open({record(20, 30.0, 2.0, INT64_MAX)});
    Table table = readTable(stepFrame(0));
    EXPECT_EQ(table.times, std::vector<std::string>{"30.000s"});
    EXPECT_TRUE(table.dates.empty());
    // The label stays, with nothing after it, and the other details are unaffected.
    EXPECT_EQ(table.info, "Lines: 20\nTime: 30.000s\nPPS: 2.00\nDate: ");
}

TEST_F(SprintTimesTest, EmptyStoreShowsOnlyTheNotice) {
    open({});
    std::vector<std::string> log = stepFrame(0);
    auto top = texts(log, "top");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].text, "No sprint records yet");
    // Built with the scale the screen is expected to use, to learn the text's size; the expected
    // corner then centres it on the 400 x 240 top screen.
    Text notice(String("No sprint records yet"), {0, 0}, {0.75f, 0.75f});
    EXPECT_FLOAT_EQ(top[0].x, (400.0f - notice.getWH().x) * 0.5f);
    EXPECT_FLOAT_EQ(top[0].y, (240.0f - notice.getWH().y) * 0.5f);
    // With no records the panel, the grid and the selection frame are left out as well.
    EXPECT_TRUE(rects(log, "top").empty());
    EXPECT_EQ(strings(log, "bottom"), std::vector<std::string>{"Back"});

    // Comparing the whole log shows that neither key changes anything drawn on either screen when
    // there is nothing to select.
    for (unsigned keys : {KEY_DDOWN, KEY_DUP}) {
        EXPECT_EQ(press(keys), log);
    }
}

TEST_F(SprintTimesTest, TableGeometry) {
    open(ladder(2));
    std::vector<std::string> log = stepFrame(0);
    auto top = rects(log, "top");
    // Compares positions, sizes and depth exactly but not the colour, so a rectangle of the wrong
    // colour would still be found.
    auto has = [&](float x, float y, float w, float h, float depth) {
        for (auto const& r : top) {
            if (r.x == x && r.y == y && r.w == w && r.h == h && r.depth == depth) {
                return true;
            }
        }
        return false;
    };
    // The panel, the grid for three rows even with two records, the two column lines.
    EXPECT_TRUE(has(25, 40, 350, 160, 0.0f));
    // These are the top edges of the three record rows below the header, which spans 40 to 80.
    // Each line lies in the 2 px above its edge, at 78, 118 and 158, and reaches 2 px past the
    // panel on both sides.
    for (float y : {80.0f, 120.0f, 160.0f}) {
        EXPECT_TRUE(has(23, y - 2, 354, 2, 0.5f)) << y;
    }
    // The columns are 116, 156 and 78 wide: 25 + 116 = 141, 141 + 156 = 297, and 297 + 78 = 375,
    // the panel's right edge.
    for (float x : {141.0f, 297.0f}) {
        EXPECT_TRUE(has(x - 2, 38, 2, 164, 0.5f)) << x;
    }
    // The selection frame around table row 0, 350 x 38, outside the row.
    std::vector<testsupport::DrawnRect> frame;
    for (auto const& r : top) {
        if (r.colour == 0xFFFFFFFF) {
            frame.push_back(r);
        }
    }
    // Equality of the vectors also fixes the count and the drawing order: top, left, right,
    // bottom. The row's box runs from y 80 to 118, so the bottom edge starts at 80 + 38.
    EXPECT_EQ(frame, (std::vector<testsupport::DrawnRect>{{23, 78, 354, 2, 1, 0xFFFFFFFF},
                                                          {23, 80, 2, 38, 1, 0xFFFFFFFF},
                                                          {375, 80, 2, 38, 1, 0xFFFFFFFF},
                                                          {23, 118, 354, 2, 1, 0xFFFFFFFF}}));

    // Headers are fitted (at most scale 1) and centred in their cells of the header row; the
    // title is centred across the top at y 5, the position text at y 210.
    struct Placed {
        char const* text;
        float boxX, boxWidth;
        float y;     // < 0: centred in the header row
        float scale; // 0: fitted into the box
    } const placed[] = {
        {"Time", 25, 116, -1, 0},  {"Date", 141, 156, -1, 0},   {"Lines", 297, 78, -1, 0},
        {"Records", 0, 400, 5, 1}, {"1/2", 0, 400, 210, 0.65f},
    };
    for (Placed const& p : placed) {
        SCOPED_TRACE(p.text);
        // The width at scale 1, from which the expected scale and position are worked out.
        float const natural = Text(String(p.text)).getWH().x;
        ASSERT_GT(natural, 0);
        // Fitting leaves 5 px free on each side and never enlarges. In the 116 px Time box a
        // natural width of 212 gives 106 / 212 = 0.5, while 100 would give 1.06 and is held at 1.
        float const scale = p.scale > 0 ? p.scale : std::min((p.boxWidth - 10) / natural, 1.0f);
        int found = 0;
        for (auto const& t : texts(log, "top")) {
            if (t.text != p.text) {
                continue;
            }
            ++found;
            EXPECT_FLOAT_EQ(t.sx, scale);
            EXPECT_FLOAT_EQ(t.x, p.boxX + (p.boxWidth - natural * scale) * 0.5f);
            EXPECT_FLOAT_EQ(t.y, p.y >= 0 ? p.y : 40 + (40 - 30 * scale) * 0.5f);
            EXPECT_EQ(t.depth, 1.0f);
        }
        // Without the count, a text that was not drawn would pass, since the loop would then check
        // nothing.
        EXPECT_EQ(found, 1);
    }
}

TEST_F(SprintTimesTest, BAndBackLeaveOnThePress) {
    struct Case {
        char const* name;
        unsigned keys;
        bool touched;
    } const cases[] = {
        {"B", KEY_B, false},
        {"the back button", 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        open(ladder(2));
        stepFrame(0);
        if (c.touched) {
            // The touch alone does not close the screen: two states remain after this frame, and
            // the next one, without touch or keys, leaves.
            stepFrame(0, 1.0 / 60, true, 160, 210);
            EXPECT_EQ(Game::get().stateCount(), 2u);
        }
        // For B this is the frame of the press itself; for the button it is the frame after the
        // touch. Either way the main menu alone is left.
        stepFrame(c.keys);
        EXPECT_EQ(Game::get().stateCount(), 1u);
        Game::get().getGames().replace({});
    }
}

} // namespace
