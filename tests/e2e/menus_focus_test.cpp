// Menus driven by buttons alone through the real binary: directions show and move a
// highlight by geometry, A taps the highlighted widget, a touch hides it, and no press of
// A (Enter on a keyboard) leaves the program.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/menus_script.h"
#include "support/support.h"

using namespace menutest;
using testsupport::shows;
using testsupport::TempDir;

namespace {

// Presses the keys one every other scan from `from`; the next free scan.
long presses(Script& s, long from, std::vector<char const*> const& keys) {
    for (char const* key : keys) {
        s.press(from, key);
        from += 2;
    }
    return from;
}

struct FocusCase {
    char const* name;
    std::vector<char const*> keys; // pressed from scan 3 on, one every other scan
    char const* screen;            // shown after the last press
    std::optional<Widget> focused; // highlighted then, or none
};

void PrintTo(FocusCase const& c, std::ostream* out) {
    *out << c.name;
}

class Focus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(Focus, KeysReachTheScreenAndTheWidget) {
    FocusCase const& c = GetParam();
    TempDir sd;
    Script script;
    long const end = presses(script, 3, c.keys);
    Outcome r = run(sd.path(), script, end, {2, end - 1});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(highlighted(r.log(2))) << "no highlight before a press";
    std::vector<std::string> const& log = r.log(end - 1);
    ASSERT_EQ(screen(log), c.screen);
    std::optional<DrawnRect> const box = highlighted(log);
    ASSERT_EQ(box.has_value(), c.focused.has_value());
    if (box) {
        DrawnRect const want = c.focused->box(log);
        EXPECT_EQ(box->x, want.x);
        EXPECT_EQ(box->y, want.y);
        EXPECT_EQ(box->w, want.w);
    }
}

std::vector<FocusCase> const CASES = {
    {"AnyFirstDirectionShowsTheTopWidget", {"DLEFT"}, "mainmenu", at::PLAY},
    {"TheLeftStickMovesToo", {"CPAD_DOWN", "CPAD_DOWN"}, "mainmenu", at::SETTINGS},
    {"DownGoesToTheNearestBelow", {"DDOWN", "DDOWN", "DDOWN"}, "mainmenu", at::EXIT},
    {"LeftAndRightAlongTheBottomRow",
     {"DDOWN", "DDOWN", "DDOWN", "DLEFT"},
     "mainmenu",
     at::RECORDS},
    {"RightPastTheMiddle",
     {"DDOWN", "DDOWN", "DDOWN", "DLEFT", "DRIGHT", "DRIGHT"},
     "mainmenu",
     at::LANGUAGES},
    {"UpFromACornerGoesToTheClosestAbove",
     {"DDOWN", "DDOWN", "DDOWN", "DRIGHT", "DUP"},
     "mainmenu",
     at::SETTINGS},
    {"NothingThatWayStays", {"DDOWN", "DUP", "DUP"}, "mainmenu", at::PLAY},
    {"AFirstOnlyShowsTheHighlight", {"A"}, "mainmenu", at::PLAY},
    {"AActivatesTheHighlight", {"DDOWN", "A"}, "modeselect", std::nullopt},
    {"ANewScreenStartsWithout", {"DDOWN", "DDOWN", "A"}, "gameplay", std::nullopt},
    {"OnTheSettingsTheFirstField", {"DDOWN", "DDOWN", "A", "DDOWN"}, "gameplay", at::DAS},
    {"ToTheControlsButton", {"DDOWN", "DDOWN", "A", "DDOWN", "DRIGHT"}, "gameplay", at::CONTROLS},
    {"KeysThroughTheSprintSelect",
     {"DDOWN", "A", "DDOWN", "DRIGHT", "A", "DDOWN"},
     "sprintselect",
     at::TWENTY},
    {"BackByBKeepsTheHighlightThere", {"DDOWN", "A", "B"}, "mainmenu", at::PLAY},
};

INSTANTIATE_TEST_SUITE_P(Menus, Focus, ::testing::ValuesIn(CASES),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(FocusTouch, ATouchHidesTheHighlightAndTheNextDirectionShowsItAgain) {
    TempDir sd;
    Script script;
    script.press(3, "DDOWN").press(5, "DDOWN").tap(7, Point{20, 20}).press(10, "DDOWN");
    Outcome r = run(sd.path(), script, 11, {6, 8, 10});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(highlighted(r.log(6)));
    EXPECT_FALSE(highlighted(r.log(8)));
    std::optional<DrawnRect> const again = highlighted(r.log(10));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->y, at::PLAY.box(r.log(10)).y) << "shown afresh, at the top";
}

// A, held or pressed over and over on the main menu, never ends the program; START does.
TEST(FocusExit, ANeverLeavesTheMainMenu) {
    TempDir sd;
    Script script;
    // Each A that would confirm lands on a fresh main menu: B comes back from the screen it
    // opened.
    long scan = 3;
    for (int i = 0; i < 6; ++i) {
        script.press(scan, i % 2 == 0 ? "A" : "B");
        scan += 2;
    }
    script.hold(scan, "A");
    Outcome r = run(sd.path(), script, scan + 30, {scan + 30});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.logged(scan + 30)) << "the program ran to the last frame";
}

TEST(FocusExit, StartStillLeavesTheMainMenu) {
    TempDir sd;
    Script script;
    script.press(3, "DDOWN").press(5, "START");
    Outcome r = run(sd.path(), script, 40, {4, 40});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.logged(4));
    EXPECT_FALSE(r.logged(40)) << "the program had ended";
}

// The records table keeps its own use of up and down: they move the row, never a highlight,
// and A watches the selected replay as before.
TEST(FocusRecords, DirectionsScrollTheTableAndShowNoHighlight) {
    TempDir sd;
    testsupport::writeFile(sd / "3ds/blokfal/games.mp",
                           gamesFile({{30.0, 1700000000, 1.0, 20}, {31.0, 1700000100, 1.1, 20}}));
    Script script;
    script.tap(3, at::RECORDS).press(6, "DDOWN").press(8, "A");
    Outcome r = run(sd.path(), script, 10, {5, 7, 9});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(screen(r.log(7)), "sprinttimes");
    EXPECT_TRUE(shows(r.log(5), "top", "1/2"));
    EXPECT_TRUE(shows(r.log(7), "top", "2/2"));
    for (long frame : {7L, 9L}) {
        EXPECT_FALSE(highlighted(r.log(frame))) << frame;
    }
    EXPECT_EQ(screen(r.log(9)), "sprinttimes") << "no replay to watch, no tap on Back";
}

// A on a field opens the keypad as a tap does; the answer becomes the field's value.
TEST(FocusFields, AOnAFieldOpensTheKeypad) {
    TempDir sd;
    Script script;
    long const end = presses(script, 3, {"DDOWN", "DDOWN", "A", "DDOWN", "A"});
    script.kbd("7");
    Outcome r = run(sd.path(), script, end + 1, {end});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(shows(r.log(end), "bottom", "7ms"));
}

// A on a binding button starts its capture; the next press is bound, whatever it is (a
// direction too), and moves no highlight.
TEST(FocusBindings, AOnABindingCapturesTheNextPress) {
    TempDir sd;
    Script script;
    long const end = presses(
        script, 3,
        {"DDOWN", "DDOWN", "A", "DDOWN", "DRIGHT", "A", "DDOWN", "DDOWN", "DDOWN", "A", "DRIGHT"});
    Outcome r = run(sd.path(), script, end + 1, {end - 5, end});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(screen(r.log(end)), "keybinds");
    DrawnRect const hold = at::BIND_HOLD.box(r.log(end - 5));
    std::optional<DrawnRect> const before = highlighted(r.log(end - 5));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->y, hold.y);
    std::optional<DrawnRect> const after = highlighted(r.log(end));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->y, hold.y) << "the bound press did not move the highlight";
    auto caption = [](std::vector<std::string> const& log, DrawnRect const& box) {
        for (DrawnText const& t : texts(log, "bottom")) {
            if (t.x >= box.x && t.x < box.x + box.w && t.y >= box.y && t.y < box.y + box.h) {
                return t.text;
            }
        }
        return std::string();
    };
    EXPECT_EQ(caption(r.log(end - 5), hold), "\uE000/\uE002") << "Hold's default, A or X";
    EXPECT_EQ(caption(r.log(end), hold), "\uE07C") << "right is now Hold's button";
}

} // namespace
