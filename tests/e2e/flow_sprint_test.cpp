// A 20-line sprint played to its result through the real binary, and every way on from the
// result screen: its record, the records table and back, restart, the menu, B.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/gameplay_plan.h"
#include "e2e/menus_script.h"
#include "support/bytes.h"
#include "support/support.h"
#include "unit/config_files.h"

using namespace menutest;
using testsupport::TempDir;

namespace {

using SprintResult = gameplay::FinishedSprint;

TEST_F(SprintResult, ShowsTheTimeAndStoresTheRecord) {
    ASSERT_NE(result, 0) << "no finished sprint";
    TempDir sd;
    Script script;
    script.raw(finished);
    Outcome r = run(sd.path(), script, result + 2, {result - 1, result});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen(r.log(result - 1)), "sprint");
    EXPECT_EQ(screen(r.log(result)), "sprintresults");

    double time = testsupport::storedTime(testsupport::readFile(sd / "3ds/blokfal/games.mp"), 3);
    ASSERT_GT(time, 0);
    char title[32];
    std::snprintf(title, sizeof title, "Time: %.3fs", time);
    EXPECT_TRUE(testsupport::shows(r.log(result), "top", title)) << title;
    // Scale 1.3, centred on the top screen.
    for (DrawnText const& t : texts(r.log(result), "top")) {
        if (t.text == title) {
            EXPECT_EQ(t.sx, 1.3f);
            EXPECT_EQ(t.y, (240 - 30 * 1.3f) * 0.5f);
        }
    }
    EXPECT_EQ(strings(r.log(result), "bottom"),
              (std::vector<std::string>{"Restart", "Records", "Menu"}));
}

TEST_F(SprintResult, EveryWayOn) {
    ASSERT_NE(result, 0) << "no finished sprint";
    long const r0 = result + 2; // first free scan on the result screen
    struct Case {
        char const* name;
        std::function<void(Script&)> more;
        // Frames after r0 and the screen each must show.
        std::vector<std::pair<long, char const*>> expected;
    } const cases[] = {
        {"the times table, then B back to the same result",
         [&](Script& s) { s.tap(r0, at::SPRINT_TIMES).hold(r0 + 3, "B").hold(r0 + 6, ""); },
         {{1, "sprinttimes"}, {2, "sprinttimes"}, {3, "sprintresults"}, {5, "sprintresults"}}},
        {"the times table, then its back button",
         [&](Script& s) { s.tap(r0, at::SPRINT_TIMES).tap(r0 + 3, at::BACK); },
         {{3, "sprinttimes"}, {4, "sprintresults"}}},
        {"restart",
         [&](Script& s) { s.tap(r0, at::SPRINT_RESTART); },
         {{0, "sprintresults"}, {1, "game"}, {3, "game"}}},
        {"menu", [&](Script& s) { s.tap(r0, at::RESULTS_MENU); }, {{1, "mainmenu"}}},
        {"B", [&](Script& s) { s.press(r0, "B"); }, {{0, "mainmenu"}, {2, "mainmenu"}}},
        {"B, then the records from the menu",
         [&](Script& s) { s.press(r0, "B").tap(r0 + 3, at::RECORDS); },
         {{0, "mainmenu"}, {4, "sprinttimes"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        Script script;
        script.raw(finished);
        c.more(script);
        std::vector<long> frames;
        for (auto const& [offset, name] : c.expected) {
            frames.push_back(r0 + offset);
        }
        Outcome r = run(sd.path(), script, r0 + 8, frames);
        ASSERT_EQ(r.status, 0) << r.err;
        for (auto const& [offset, name] : c.expected) {
            EXPECT_EQ(screen(r.log(r0 + offset)), name) << "frame r0 + " << offset;
            std::string shown = screen(r.log(r0 + offset));
            if (shown == "sprinttimes") {
                // The run just finished is already in the table.
                EXPECT_TRUE(testsupport::shows(r.log(r0 + offset), "top", "1/1"));
            }
            if (shown == "game" && offset == 1) {
                // A fresh board: the falling piece and its ghost only.
                EXPECT_EQ(boardBlocks(r.log(r0 + offset)), 8);
            }
        }
        // Whatever came next, the record was stored once.
        EXPECT_GT(testsupport::storedTime(testsupport::readFile(sd / "3ds/blokfal/games.mp"), 3),
                  0);
    }
}

// A record or replay the card does not take is said on the result screen and in the table,
// in the game's language; the record is not in the file, or the replay is not beside it.
TEST_F(SprintResult, ASaveThatFailsIsToldOnTheResultAndInTheTable) {
    ASSERT_NE(result, 0) << "no finished sprint";
    long const r0 = result + 2;
    // Long after the result, so that the background save has ended: it runs in real time,
    // and headless frames do not wait for it (a loaded machine needed more than 60).
    long const later = r0 + 600;
    struct Case {
        char const* name;
        std::function<void(std::string const& folder)> make;
        bool recordStored;
    } const cases[] = {
        {"the replay folder is a file",
         [](std::string const& folder) { testsupport::writeFile(folder + "replays", "x"); }, true},
        {"the records file cannot be replaced",
         [](std::string const& folder) {
             testsupport::writeFile(folder + "games.mp", std::string(1, char(0x90)));
             savefiles::blockTemporaries(folder + "games.mp");
         },
         false},
    };
    std::vector<std::string> const notice = testsupport::captions("notsaved");
    ASSERT_FALSE(notice.empty());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        std::string folder = sd / "3ds/blokfal/";
        testsupport::makeDirs(folder);
        c.make(folder);
        Script script;
        script.raw(finished);
        script.tap(later, at::SPRINT_TIMES);
        Outcome r = run(sd.path(), script, later + 4, {later - 1, later + 3});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(screen(r.log(later - 1)), "sprintresults");
        EXPECT_TRUE(testsupport::shows(r.log(later - 1), "top", notice[0]));
        EXPECT_EQ(screen(r.log(later + 3)), "sprinttimes");
        // The table tells of the records file only.
        EXPECT_EQ(testsupport::shows(r.log(later + 3), "bottom", notice[0]), !c.recordStored);
        EXPECT_NE(r.err.find("Failed to write"), std::string::npos) << r.err;
        EXPECT_EQ(testsupport::storedTime(testsupport::readFile(folder + "games.mp"), 3) > 0,
                  c.recordStored);
    }
}

// With all saves going through, the line is never shown.
TEST_F(SprintResult, ASavedRecordShowsNoNotice) {
    ASSERT_NE(result, 0) << "no finished sprint";
    long const later = result + 62;
    TempDir sd;
    Script script;
    script.raw(finished);
    script.tap(later, at::SPRINT_TIMES);
    Outcome r = run(sd.path(), script, later + 4, {later - 1, later + 3});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string notice = testsupport::caption("notsaved");
    EXPECT_FALSE(testsupport::shows(r.log(later - 1), "top", notice));
    EXPECT_FALSE(testsupport::shows(r.log(later + 3), "bottom", notice));
}

} // namespace
