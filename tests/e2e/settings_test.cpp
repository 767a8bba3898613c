// The settings pages, the key binding screen and the language screen through the real
// binary: typed numbers, the texture switch, captured buttons, languages, and what each
// leaves in the save files.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "e2e/menus_script.h"
#include "support/support.h"
#include "unit/config_files.h"

using namespace menutest;
using savefiles::defaultConfigFile;
using savefiles::defaultKeybindsFile;
using savefiles::hex;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// ---- the files as the game writes them ----

// An unsigned number in its shortest MessagePack form.
std::string uint(uint32_t v) {
    std::string out;
    // Values up to 0x7f are their own single byte; anything larger gets a type byte and then the
    // value. The tests compare whole files, so a longer form of the same number would fail them.
    if (v < 0x80) {
        return std::string(1, char(v));
    }
    // There is no three-byte form, so a value from 0x10000 up takes four bytes. 200 becomes cc c8,
    // 1000 becomes cd 03 e8, and 0x20000020 becomes ce 20 00 00 20.
    int bytes = v < 0x100 ? 1 : v < 0x10000 ? 2 : 4;
    out += char(bytes == 1 ? 0xcc : bytes == 2 ? 0xcd : 0xce);
    // The highest byte goes first, as MessagePack wants. For 1000 the shifts are 8 and then 0,
    // giving 03 and e8.
    for (int i = bytes - 1; i >= 0; --i) {
        out += char(v >> (8 * i));
    }
    return out;
}

// Builds the expected config.mp in full, for comparison byte for byte with the file a run leaves.
// The order of the keys therefore matters as much as their values.
std::string configFile(uint16_t das, uint16_t arr, uint16_t dropTimer, bool textures,
                       std::string const& language) {
    using savefiles::str;
    // 0x85 opens a map of five entries, so a setting added below needs a higher count here too. c3
    // and c2 are MessagePack's true and false.
    return hex("85") + str("das") + uint(das) + str("arr") + uint(arr) + str("dropTimer") +
           uint(dropTimer) + str("useTextures") + (textures ? hex("c3") : hex("c2")) +
           str("language") + str(language);
}

// Masks in action order: left, right, rotate cw, rotate ccw, soft drop, hard drop, hold.
using Binds = std::vector<uint32_t>;
// The position in this list is the action's number, which is also its key in the file and the
// `action` of a CaptureCase. Tests copy the list and change one entry to get the file they expect.
Binds const DEFAULT_BINDS = {0x20000020, 0x10000010, 0x2, 0x800, 0x80000080, 0x40000040, 0x401};

std::string keybindsFile(Binds const& masks) {
    // 0x87 opens a map of seven entries whatever the size of `masks`, so callers must pass exactly
    // seven, or the header and the entries disagree.
    std::string out = hex("87");
    for (uint32_t action = 0; action < masks.size(); ++action) {
        // The key is the action's number, a single byte for 0 to 6. The mask takes as many bytes
        // as it needs: 0x2 is one byte, 0x401 is three and 0x20000020 is five.
        out += uint(action) + uint(masks[action]);
    }
    return out;
}

std::string dataFile(TempDir const& sd, std::string const& name) {
    // An empty name gives the folder itself with a slash at its end, which the failed save test
    // uses to create it.
    return sd / ("3ds/blokfal/" + name);
}

// A card whose settings file is already there, so that a start writes nothing.
void withSettingsFile(TempDir const& sd) {
    testsupport::makeDirs(sd / "3ds/blokfal");
    writeFile(dataFile(sd, "config.mp"), defaultConfigFile());
}

bool logged(TempDir const& sd, std::string const& message) {
    return savefiles::hasMessage(savefiles::logLines(dataFile(sd, "log.log")), message);
}

// ---- the way to each screen; each returns the first free scan ----

// Main menu → the gameplay page (drawn from frame 4).
long toSettings(Script& s) {
    // A tap takes two scans, touch and release, and the button acts on the release. Touched at 3
    // and released at 4, it shows the page from frame 4; returning 6 leaves a scan free before the
    // next tap.
    s.tap(3, at::SETTINGS);
    return 6;
}
// → the key binding screen: the page acts on the button's flag a frame later (drawn from
// frame 8).
long toKeybinds(Script& s) {
    // The tap falls on scans 6 and 7, the page acts on it in frame 8, and 10 is the next free
    // scan. The keyboard tests rely on frame n - 1, here 9, already showing the binding screen.
    s.tap(toSettings(s), at::CONTROLS);
    return 10;
}
// Main menu → the language screen (drawn from frame 4).
long toLanguages(Script& s) {
    s.tap(3, at::LANGUAGES);
    return 6;
}

// Taps a binding button at `scan`; its capture, in the frame of the release, reads the next
// scan, where `keys` are pressed. From then on scans run one ahead of frames. Returns the
// next free scan.
long capture(Script& s, long scan, Widget const& button, std::string const& keys) {
    s.tap(scan, button);
    // The touch is at `scan` and the release at scan + 1. That same frame reads scan + 2 as well,
    // so keys placed one scan earlier or later would miss the capture. Two captures in one script
    // put scans two ahead of frames, and callers have to subtract that.
    s.press(scan + 2, keys);
    return scan + 5;
}

// The caption drawn inside a binding button.
std::string bindCaption(std::vector<std::string> const& log, Widget const& button) {
    // The button's rectangle is looked up in the same frame's log. The first text whose position
    // lies strictly inside it is taken as the caption, so a text starting on the border does not
    // count.
    testsupport::DrawnRect box = button.box(log);
    for (DrawnText const& t : texts(log, "bottom")) {
        if (t.x > box.x && t.x < box.x + box.w && t.y > box.y && t.y < box.y + box.h) {
            return t.text;
        }
    }
    // A visible word instead of an empty string, so that a failed comparison says that no caption
    // was found.
    return "(none)";
}

// Looks on both screens, for texts whose screen does not matter to the test. Tests that do care
// call testsupport::shows with the screen's name.
bool shows(std::vector<std::string> const& log, std::string const& text) {
    return testsupport::shows(log, "bottom", text) || testsupport::shows(log, "top", text);
}

// ---- the settings pages ----

TEST(SettingsE2E, TypedDasIsSavedAndLive) {
    TempDir sd;
    Script s;
    long n = toSettings(s);
    // The tap opens the keyboard and kbd() supplies what it answers. With n = 6 the release is at
    // 7, the new value is looked for in frame 8, and the save button is touched at 9 and released
    // at 10.
    s.tap(n, at::DAS).kbd("150");
    s.tap(n + 3, at::SAVE);     // saved at frame n + 4, back on the menu
    s.tap(n + 6, at::SETTINGS); // a new page shows the live value
    Outcome out = run(sd.path(), s, n + 10, {n + 2, n + 4, n + 8});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(shows(out.log(n + 2), "150ms"));
    EXPECT_EQ(screen(out.log(n + 4)), "mainmenu");
    EXPECT_EQ(screen(out.log(n + 8)), "gameplay");
    EXPECT_TRUE(shows(out.log(n + 8), "150ms"));
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), configFile(150, 0, 5, true, "en_US"));
    EXPECT_TRUE(logged(sd, "Saved config"));
}

TEST(SettingsE2E, EveryFieldTakesOnlyAPlainNumber) {
    struct Case {
        char const* name;
        char const* typed; // "" cancels the keyboard
        uint16_t das;
    };
    // Refused input must leave the field at its default of 200, and so must a cancelled keyboard.
    // Accepted input is stored as a number, not as text: "0042" is saved as the single byte for
    // 42.
    std::vector<Case> const cases = {
        {"leading zeros", "0042", 42}, {"zero", "0", 0},      {"four nines", "9999", 9999},
        {"cancelled", "", 200},        {"a sign", "-1", 200}, {"a blank inside", "4 2", 200},
        {"a letter", "12a", 200},
    };
    for (Case const& c : cases) {
        TempDir sd;
        Script s;
        long n = toSettings(s);
        s.tap(n, at::DAS).kbd(c.typed);
        s.tap(n + 3, at::SAVE);
        Outcome out = run(sd.path(), s, n + 6, {n + 2});
        ASSERT_EQ(out.status, 0) << c.name << ": " << out.err;
        EXPECT_TRUE(shows(out.log(n + 2), std::to_string(c.das) + "ms")) << c.name;
        EXPECT_EQ(readFile(dataFile(sd, "config.mp")), configFile(c.das, 0, 5, true, "en_US"))
            << c.name;
    }
}

TEST(SettingsE2E, AllThreeFieldsAreSavedTogether) {
    TempDir sd;
    Script s;
    long n = toSettings(s);
    s.tap(n, at::DAS).kbd("90");
    s.tap(n + 3, at::ARR).kbd("33");
    // The three values also cover two sizes in the file: 90 and 33 take one byte each, 1000 takes
    // three.
    s.tap(n + 6, at::DROP_TIMER).kbd("1000");
    s.tap(n + 9, at::SAVE);
    Outcome out = run(sd.path(), s, n + 12, {});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), configFile(90, 33, 1000, true, "en_US"));
}

TEST(SettingsE2E, CancelAndReleasedBDiscardTheEdits) {
    for (bool byB : {false, true}) {
        SCOPED_TRACE(byB ? "B" : "cancel");
        TempDir sd;
        withSettingsFile(sd);
        Script s;
        long n = toSettings(s);
        s.tap(n, at::DAS).kbd("150");
        // Cancel is touched at n + 3 and acts on its release at n + 4. B goes down at n + 3 and is
        // let go at n + 8. In both cases the frame before `left` must still show the settings
        // page.
        long left = byB ? n + 8 : n + 4; // the frame that returns to the menu
        if (byB) {
            // Held for five frames: nothing until it is let go.
            s.hold(n + 3, "B").hold(left, "");
        } else {
            s.tap(n + 3, at::CANCEL);
        }
        // Opens the page again to read the live value: the file alone would not show an edit that
        // was kept in memory after leaving.
        s.tap(left + 2, at::SETTINGS);
        Outcome out = run(sd.path(), s, left + 6, {n + 3, left - 1, left, left + 4});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(screen(out.log(n + 3)), "gameplay");
        EXPECT_EQ(screen(out.log(left - 1)), "gameplay");
        EXPECT_EQ(screen(out.log(left)), "mainmenu");
        EXPECT_TRUE(shows(out.log(left + 4), "200ms"));
        EXPECT_EQ(readFile(dataFile(sd, "config.mp")), defaultConfigFile());
        // The file's bytes cannot tell a save of unchanged values from no save, so the log is
        // asked whether one was begun.
        EXPECT_FALSE(logged(sd, "Saving config"));
    }
}

TEST(SettingsE2E, BHeldLeavesOnlyOnItsRelease) {
    TempDir sd;
    Script s;
    long n = toSettings(s);
    s.hold(n, "B").hold(n + 30, "");
    // B is down from scan n to n + 29, thirty scans. The last of them must still show the page,
    // and the first scan without B must show the menu.
    Outcome out = run(sd.path(), s, n + 32, {n, n + 15, n + 29, n + 30});
    ASSERT_EQ(out.status, 0) << out.err;
    for (long frame : {n, n + 15, n + 29}) {
        EXPECT_EQ(screen(out.log(frame)), "gameplay") << frame;
    }
    EXPECT_EQ(screen(out.log(n + 30)), "mainmenu");
}

TEST(SettingsE2E, TheTextureSwitchIsSavedAcrossThePagesAndTakesEffect) {
    TempDir sd;
    Script s;
    long n = toSettings(s);
    s.press(n, "R");            // the visual page, from frame n
    s.tap(n + 2, at::TEXTURES); // switched at n + 3
    s.press(n + 5, "L");        // back on the gameplay page
    s.tap(n + 7, at::SAVE);     // saved at n + 8
    s.tap(n + 10, at::PLAY);    // an endless game, with flat blocks
    s.tap(n + 13, at::ENDLESS);
    Outcome out = run(sd.path(), s, n + 30, {n, n + 4, n + 5, n + 8, n + 30});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(screen(out.log(n)), "visual");
    EXPECT_TRUE(shows(out.log(n + 4), "Textures: Off"));
    EXPECT_EQ(screen(out.log(n + 5)), "gameplay");
    EXPECT_EQ(screen(out.log(n + 8)), "mainmenu");
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), configFile(200, 0, 5, false, "en_US"));
    std::vector<std::string> const& game = out.log(n + 30);
    // Without this check the loop below would pass on a frame that drew no blocks, for instance
    // when the game had not started yet.
    EXPECT_GT(boardBlocks(game), 0);
    for (DrawnImage const& i : images(game, "top")) {
        EXPECT_NE(i.sheet, "romfs:/gfx/sprites.t3x") << "a textured block";
    }
}

TEST(SettingsE2E, AVisitToTheVisualPageShowsTheSwitchAsLeft) {
    TempDir sd;
    Script s;
    long n = toSettings(s);
    s.press(n, "R");
    s.tap(n + 2, at::TEXTURES);
    s.press(n + 5, "L");
    s.press(n + 7, "R"); // a new visual page, from the working copy
    Outcome out = run(sd.path(), s, n + 9, {n + 1, n + 7});
    ASSERT_EQ(out.status, 0) << out.err;
    // Frame n + 1 comes before the tap at n + 2, so it shows the starting state. No save is made
    // in this script, so the "Off" seen later can come only from the page's unsaved values.
    EXPECT_TRUE(shows(out.log(n + 1), "Textures: On"));
    EXPECT_EQ(screen(out.log(n + 7)), "visual");
    EXPECT_TRUE(shows(out.log(n + 7), "Textures: Off"));
}

TEST(SettingsE2E, RAndLOnlyLeadToTheOtherPage) {
    TempDir sd;
    Script s;
    long n = toSettings(s);
    s.press(n, "L"); // nothing on the gameplay page
    s.press(n + 2, "R");
    s.press(n + 4, "R"); // nothing on the visual page
    Outcome out = run(sd.path(), s, n + 6, {n, n + 2, n + 4});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(screen(out.log(n)), "gameplay");
    EXPECT_EQ(screen(out.log(n + 2)), "visual");
    EXPECT_EQ(screen(out.log(n + 4)), "visual");
}

// ---- the key binding screen ----

struct CaptureCase {
    char const* name;
    Widget button;
    // Index of the changed entry in DEFAULT_BINDS. It must belong to the same action as `button`,
    // since the test does not check that the two agree.
    unsigned action;
    char const* keys;
    char const* caption;
    // The mask expected in the file, which may cover more than the keys pressed: CPAD_LEFT is
    // stored as 0x20000020, the same mask as the default for left.
    uint32_t stored;
};

TEST(KeybindsE2E, ACaptureShowsAndSavesTheButton) {
    std::vector<CaptureCase> const cases = {
        {"circle pad left folds to the D-pad", at::BIND_HOLD, 6, "CPAD_LEFT", "\uE07B", 0x20000020},
        {"C-stick up folds too", at::BIND_SOFT_DROP, 4, "CSTICK_UP", "\uE079", 0x40000040},
        {"D-pad right alone", at::BIND_ROTATE_CCW, 3, "DRIGHT", "\uE07C", 0x10000010},
        {"A and X together", at::BIND_ROTATE_CW, 2, "A X", "\uE000/\uE002", 0x401},
        {"L and R together have no glyph", at::BIND_HARD_DROP, 5, "L R", "?", 0x300},
        {"ZL", at::BIND_LEFT, 0, "ZL", "\uE054", 0x4000},
        {"B binds B and stays", at::BIND_RIGHT, 1, "B", "\uE001", 0x2},
    };
    for (CaptureCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        Script s;
        // With toKeybinds at 10, the capture uses scans 10 to 12 and returns 15. Frame 13 shows
        // the new caption. The save is touched at scan 15 and released at scan 16, which is frame
        // 15.
        long next = capture(s, toKeybinds(s), c.button, c.keys);
        s.tap(next, at::SAVE);
        // Frames run one behind the scans after the capture.
        long shown = next - 2, saved = next;
        Outcome out = run(sd.path(), s, saved + 2, {shown, saved});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(screen(out.log(shown)), "keybinds");
        EXPECT_EQ(bindCaption(out.log(shown), c.button), c.caption);
        EXPECT_EQ(screen(out.log(saved)), "gameplay");
        // One entry changes and the other six stay, even when the new mask is already in use.
        // Binding B to right gives it 0x2 while rotate cw keeps its own 0x2, so a capture does not
        // take a button away from another action.
        Binds expected = DEFAULT_BINDS;
        expected[c.action] = c.stored;
        EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), keybindsFile(expected));
    }
}

TEST(KeybindsE2E, StartCancelsACaptureAndSelectRestoresTheDefault) {
    struct Case {
        char const* name;
        char const* first;  // a capture before, "" for none
        char const* second; // START or SELECT
        char const* caption;
        uint32_t stored;
    };
    std::vector<Case> const cases = {
        {"START keeps the binding", "", "START", "\uE001", 0x2},
        {"START keeps a capture not yet saved", "Y", "START", "\uE003", 0x800},
        {"SELECT restores the default", "Y", "SELECT", "\uE001", 0x2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        Script s;
        long next = toKeybinds(s);
        // Each capture reads one extra scan within a frame, so this grows by one per capture and
        // turns a scan number into a frame number.
        long behind = 0; // scans ahead of frames
        if (*c.first) {
            next = capture(s, next, at::BIND_ROTATE_CW, c.first);
            ++behind;
        }
        next = capture(s, next, at::BIND_ROTATE_CW, c.second);
        ++behind;
        // The frame of the last scan before the save is touched. With one capture next is 15 and
        // this is 13; with two, next is 20 and this is 17.
        long shown = next - 1 - behind;
        s.tap(next, at::SAVE);
        Outcome out = run(sd.path(), s, next + 3, {shown});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(bindCaption(out.log(shown), at::BIND_ROTATE_CW), c.caption);
        Binds expected = DEFAULT_BINDS;
        expected[2] = c.stored;
        EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), keybindsFile(expected));
    }
}

TEST(KeybindsE2E, ResetThenSaveWritesTheDefaultsAndCancelChangesNothing) {
    // Differs from DEFAULT_BINDS at each of the seven actions, so a reset that missed one, or a
    // cancel that changed one, would show in the file.
    Binds const custom = {0x4000, 0x8000, 0x1, 0x400, 0x200, 0x100, 0x800};
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "cancel");
        TempDir sd;
        testsupport::makeDirs(sd / "3ds/blokfal");
        writeFile(dataFile(sd, "keybinds.mp"), keybindsFile(custom));
        Script s;
        long n = toKeybinds(s);
        s.tap(n, at::RESET);
        s.tap(n + 3, save ? at::SAVE : at::CANCEL);
        Outcome out = run(sd.path(), s, n + 6, {n - 1, n + 2, n + 4});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(bindCaption(out.log(n - 1), at::BIND_LEFT), "\uE054");
        // The reset shows on the screen at once in both runs. What separates them is the file: the
        // defaults after a save, the custom masks after a cancel.
        EXPECT_EQ(bindCaption(out.log(n + 2), at::BIND_LEFT), "\uE07B");
        EXPECT_EQ(screen(out.log(n + 2)), "keybinds");
        EXPECT_EQ(screen(out.log(n + 4)), "gameplay");
        EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")),
                  save ? keybindsFile(DEFAULT_BINDS) : keybindsFile(custom));
    }
}

TEST(KeybindsE2E, APressOfBClosesTheScreenAndItsReleaseLeavesTheSettings) {
    TempDir sd;
    Script s;
    long n = toKeybinds(s);
    // One long press passes through two screens, since the binding screen acts on B going down and
    // the settings page on B coming up. Frames n to n + 2 must stay on the settings page while B
    // is still held.
    s.hold(n, "B").hold(n + 3, "");
    Outcome out = run(sd.path(), s, n + 5, {n - 1, n, n + 2, n + 3});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(screen(out.log(n - 1)), "keybinds");
    EXPECT_EQ(screen(out.log(n)), "gameplay");
    EXPECT_EQ(screen(out.log(n + 2)), "gameplay");
    EXPECT_EQ(screen(out.log(n + 3)), "mainmenu");
    EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), defaultKeybindsFile());
}

TEST(KeybindsE2E, SavedBindingsOutliveASettingsCancel) {
    TempDir sd;
    Script s;
    // Hard drop on A, saved; then the settings are cancelled.
    long next = capture(s, toKeybinds(s), at::BIND_HARD_DROP, "A");
    s.tap(next, at::SAVE);
    // The capture has put scans one ahead of frames: cancel is touched at scan next + 3 and
    // released at next + 4, which is frame next + 3, where the menu is expected.
    s.tap(next + 3, at::CANCEL);
    Outcome out = run(sd.path(), s, next + 8, {next + 3});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(screen(out.log(next + 3)), "mainmenu");
    Binds expected = DEFAULT_BINDS;
    // Entry 5 is hard drop. It must survive the cancel because the bindings went to their own file
    // when their screen was saved.
    expected[5] = 0x1;
    EXPECT_EQ(readFile(dataFile(sd, "keybinds.mp")), keybindsFile(expected));
}

// ---- the language screen ----

TEST(LanguageE2E, ASavedLanguageRebuildsTheMenuInItAndIsStored) {
    TempDir sd;
    Script s;
    long n = toLanguages(s);
    s.tap(n, at::language("de_DE"));
    s.tap(n + 3, at::SAVE);
    s.tap(n + 6, at::SETTINGS); // a settings save later keeps it
    // The settings page writes the whole config file, language included. If it held the language
    // from the start of the run, this save would put en_US back.
    s.tap(n + 10, at::SAVE);
    Outcome out = run(sd.path(), s, n + 14, {n + 2, n + 4, n + 12});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(screen(out.log(n + 2)), "languageselect");
    EXPECT_TRUE(testsupport::shows(out.log(n + 4), "bottom", "Spielen"));
    EXPECT_TRUE(testsupport::shows(out.log(n + 4), "bottom", "Optionen"));
    EXPECT_TRUE(testsupport::shows(out.log(n + 12), "bottom", "Spielen"));
    EXPECT_EQ(readFile(dataFile(sd, "config.mp")), configFile(200, 0, 5, true, "de_DE"));
}

TEST(LanguageE2E, SavingTheCurrentLanguageWritesNothing) {
    for (bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "tapped en_US" : "tapped nothing");
        TempDir sd;
        withSettingsFile(sd);
        Script s;
        long n = toLanguages(s);
        if (tapped) {
            s.tap(n, at::language("en_US"));
        }
        s.tap(n + 3, at::SAVE);
        Outcome out = run(sd.path(), s, n + 6, {n + 4});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(screen(out.log(n + 4)), "mainmenu");
        // These are also the bytes that a needless save would write, so the log check below is
        // what proves that nothing was written.
        EXPECT_EQ(readFile(dataFile(sd, "config.mp")), defaultConfigFile());
        EXPECT_FALSE(logged(sd, "Saving config"));
    }
}

TEST(LanguageE2E, CancelAndReleasedBChangeNothing) {
    for (bool byB : {false, true}) {
        SCOPED_TRACE(byB ? "B" : "cancel");
        TempDir sd;
        Script s;
        long n = toLanguages(s);
        s.tap(n, at::language("ru_RU")); // then not saved
        long left = byB ? n + 8 : n + 4;
        if (byB) {
            s.hold(n + 3, "B").hold(left, "");
        } else {
            s.tap(n + 3, at::CANCEL);
        }
        Outcome out = run(sd.path(), s, left + 2, {left - 1, left});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(screen(out.log(left - 1)), "languageselect");
        EXPECT_EQ(screen(out.log(left)), "mainmenu");
        EXPECT_EQ(readFile(dataFile(sd, "config.mp")), defaultConfigFile());
    }
}

TEST(LanguageE2E, OneButtonPerFileInCodeOrder) {
    TempDir sd;
    Script s;
    // The returned scan is not needed, since nothing is tapped afterwards. The screen is drawn
    // from frame 4 and frame 5 is read.
    toLanguages(s);
    Outcome out = run(sd.path(), s, 5, {5});
    ASSERT_EQ(out.status, 0) << out.err;
    std::vector<std::string> codes;
    for (DrawnText const& t : texts(out.log(5), "bottom")) {
        // Picks the language codes out of the other captions by shape: five bytes with an
        // underscore third, as in "de_DE". They are collected in drawing order, so the comparison
        // below checks the order as well as the set.
        if (t.text.size() == 5 && t.text[2] == '_') {
            codes.push_back(t.text);
        }
    }
    std::vector<std::string> const expected = {"bg_BG", "da_DK", "de_DE", "en_US",
                                               "fr_FR", "id_ID", "ja_JP", "mk_MK",
                                               "nb_NO", "pl_PL", "pt_BR", "ru_RU"};
    EXPECT_EQ(codes, expected);
}

// A settings page or the key binding screen whose file cannot be written stays, and says so
// in the game's language; the values are in use all the same.
TEST(SettingsE2E, ASaveThatFailsIsToldOnItsScreen) {
    struct Case {
        char const* name;
        char const* file;
        std::string bytes;
        // Adds the taps that lead to the screen and returns the first free scan, so frame n - 1
        // already shows the screen and can be checked for having no notice yet.
        std::function<long(Script&)> toScreen; // the frame from which to tap save
        char const* screenName;
    } const cases[] = {
        {"a settings page", "config.mp", savefiles::defaultConfigFile(), toSettings, "gameplay"},
        {"the key bindings", "keybinds.mp", savefiles::defaultKeybindsFile(), toKeybinds,
         "keybinds"},
    };
    // Looked up by its key, so the test does not depend on the wording.
    std::string const notice = testsupport::caption("notsaved");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sd;
        testsupport::makeDirs(dataFile(sd, ""));
        testsupport::writeFile(dataFile(sd, c.file), c.bytes);
        // Comes after the file itself is written, so the game starts with a good file and it is
        // the later save that fails.
        savefiles::blockTemporaries(dataFile(sd, c.file));
        Script s;
        long n = c.toScreen(s);
        s.tap(n, at::SAVE);
        Outcome out = run(sd.path(), s, n + 4, {n - 1, n + 3});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(screen(out.log(n - 1)), c.screenName);
        EXPECT_FALSE(shows(out.log(n - 1), notice));
        EXPECT_EQ(screen(out.log(n + 3)), c.screenName);
        EXPECT_TRUE(shows(out.log(n + 3), notice));
        // The failed save must leave the earlier file whole, neither emptied nor cut short.
        EXPECT_EQ(readFile(dataFile(sd, c.file)), c.bytes);
    }
}

} // namespace
