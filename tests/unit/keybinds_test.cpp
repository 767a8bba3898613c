// The key bindings file: defaults, skipped pairs, decoding failures, and pressing actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/keybinds.h"
#include "game.h"
#include "platform/hid.h"
#include "support/support.h"
#include "unit/config_files.h"

using savefiles::hex;
using savefiles::str;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::writeFile;
using Action = Keybinds::Action;

namespace {

// Checks the key bindings on their way from and to a MessagePack file, and their use by the game.
// Constructing a Keybinds loads the file, so a test puts the bytes in place first, constructs the
// object, and then compares the masks, the new log lines and the files left on disk. The load
// tests separate pairs that are merely skipped, which leave the file alone, from decoding errors,
// which keep a .bad copy and rewrite the file. The last tests go through Game::isPressed instead.
char const* const SOURCE = "src/config/keybinds.cpp";

// The defaults with some masks replaced.
Keybinds::Map bindsWith(std::map<Action, unsigned long> const& changes) {
    // Starting from the defaults lets a case name just the actions its file changes; an empty map
    // means that the defaults must come through untouched.
    Keybinds::Map binds = Keybinds::defaults();
    for (auto [action, mask] : changes) {
        binds[action] = mask;
    }
    return binds;
}

// `expected` needs an entry for each action, since at() does not supply a missing one.
void expectBinds(Keybinds const& keybinds, Keybinds::Map const& expected) {
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        EXPECT_EQ(keybinds.get(Action(a)), expected.at(Action(a))) << "action " << a;
    }
}

class KeybindsFile : public savefiles::SaveFileTest {
protected:
    KeybindsFile() : SaveFileTest("keybinds.mp", SOURCE) {}
};

// Loading also writes the file when there is none. That is not a failure, so failed() stays false.
TEST_F(KeybindsFile, AMissingFileIsCreatedWithTheDefaults) {
    Keybinds keybinds;
    EXPECT_EQ(readFile(path()), savefiles::defaultKeybindsFile());
    expectBinds(keybinds, Keybinds::defaults());
    EXPECT_FALSE(keybinds.failed());
    EXPECT_EQ(savefiles::messages(ownLines(), "INFO"),
              (std::vector<std::string>{"Loading keybinds", "Creating keybinds file",
                                        "Saving keybinds", "Saved keybinds"}));
}

TEST_F(KeybindsFile, TheDefaultFileReadsWithoutComplaint) {
    writeFile(path(), savefiles::defaultKeybindsFile());
    Keybinds keybinds;
    expectBinds(keybinds, Keybinds::defaults());
    auto lines = ownLines();
    EXPECT_EQ(savefiles::messages(lines, "INFO"),
              (std::vector<std::string>{"Loading keybinds", "Loaded keybinds"}));
    EXPECT_EQ(readFile(path()), savefiles::defaultKeybindsFile());
}

// Files that decode: odd pairs are dropped, the rest applied; nothing is rewritten.
TEST_F(KeybindsFile, PairsAreAppliedOrSkipped) {
    // A pair whose key or mask is not an unsigned number is dropped silently; an unsigned key that
    // is no action is dropped with a warning. "mixed" shows all outcomes: action 7 is warned
    // about, HARD_DROP gets 0x80, and the last pair vanishes without a word. A mask of 0 is valid
    // and unbinds the action.
    struct Case {
        char const* name;
        std::string file;
        std::map<Action, unsigned long> changed;
        std::vector<std::string> warnings;
    } const cases[] = {
        {"LEFT on R alone", hex("81 00 cd 01 00"), {{Action::LEFT, 0x100}}, {}},
        {"an unknown action", hex("81 09 01"), {}, {"Invalid action 9 in saved keybinds"}},
        {"action 255", hex("81 cc ff 01"), {}, {"Invalid action 255 in saved keybinds"}},
        {"a string mask", hex("81 00") + str("x"), {}, {}},
        {"a string key", hex("81") + str("0") + hex("01"), {}, {}},
        {"a key in a signed form", hex("81 d0 00 01"), {}, {}},
        {"a negative mask", hex("81 00 ff"), {}, {}},
        {"a mask of 0", hex("81 06 00"), {{Action::HOLD, 0}}, {}},
        {"a 32-bit mask", hex("81 03 ce ff ff ff ff"), {{Action::ROTATE_CCW, 0xffffffff}}, {}},
        {"the later pair wins", hex("82 01 01 01 02"), {{Action::RIGHT, 2}}, {}},
        {"an empty map", hex("80"), {}, {}},
        {"mixed",
         hex("83 07 01 05 cc 80 02 c3"),
         {{Action::HARD_DROP, 0x80}},
         {"Invalid action 7 in saved keybinds"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        // Removing any old copy makes the .bad check below speak for this case alone.
        std::filesystem::remove(path() + ".bad");
        // Taken before the load, so that ownLines(from) leaves out what earlier cases logged.
        size_t from = logLength();
        Keybinds keybinds;
        expectBinds(keybinds, bindsWith(c.changed));
        auto lines = ownLines(from);
        EXPECT_EQ(savefiles::messages(lines, "WARN"), c.warnings);
        EXPECT_TRUE(savefiles::messages(lines, "ERROR").empty());
        EXPECT_FALSE(keybinds.failed());
        // Skipped pairs are dropped in memory only; the file keeps them byte for byte.
        EXPECT_EQ(readFile(path()), c.file) << "rewritten";
        EXPECT_FALSE(fileExists(path() + ".bad"));
    }
}

// Decoding stops at the first error but keeps what came before: in the second case LEFT already
// has 0x100 when key 300 fails, and the pair after it is not applied. The borders with the skipped
// pairs are close: key 255 is skipped but 300 is an error, and a 32-bit mask is accepted but a
// larger one is not.
TEST_F(KeybindsFile, UndecodableFilesAreKeptAndRewritten) {
    struct Case {
        char const* name;
        std::string file;
        unsigned code;
        std::map<Action, unsigned long> changed;
    } const cases[] = {
        {"key 300", hex("81 cd 01 2c 01"), 5, {}},
        {"the pairs before the error stand",
         hex("83 00 cd 01 00 cd 01 2c 01 01 01"),
         5,
         {{Action::LEFT, 0x100}}},
        {"a mask above 32 bits", hex("81 02 cf 00 00 00 01 00 00 00 00"), 5, {}},
        {"an empty file", "", 3, {}},
        {"an array", hex("90"), 5, {}},
        {"truncated", savefiles::defaultKeybindsFile().substr(0, 20), 3, {}},
        {"an extension value", hex("81 00 d4 00 00"), 4, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.file);
        std::filesystem::remove(path() + ".bad");
        size_t from = logLength();
        {
            // The inner block ends this object's life before the files are examined and loaded
            // again.
            Keybinds keybinds;
            expectBinds(keybinds, bindsWith(c.changed));
            EXPECT_TRUE(keybinds.failed());
        }
        auto lines = ownLines(from);
        EXPECT_EQ(savefiles::messages(lines, "ERROR"),
                  std::vector<std::string>{"Failed to decode keybinds, error code " +
                                           std::to_string(c.code)});
        EXPECT_TRUE(savefiles::hasMessage(lines, "Saved keybinds"));
        EXPECT_FALSE(savefiles::hasMessage(lines, "Loaded keybinds"));
        // The undecodable bytes survive here, because the file itself has been replaced.
        EXPECT_EQ(readFile(path() + ".bad"), c.file);

        from = logLength();
        // The second load reads the rewritten file. It has to succeed with the same bindings,
        // including those read before the error, so a damaged file is reported once and not at
        // each start.
        Keybinds again;
        expectBinds(again, bindsWith(c.changed));
        EXPECT_FALSE(again.failed());
        EXPECT_TRUE(savefiles::hasMessage(ownLines(from), "Loaded keybinds"));
    }
}

TEST_F(KeybindsFile, SavingWritesEveryPairInActionOrder) {
    Keybinds keybinds;
    Keybinds::Map edited = keybinds.all();
    edited[Action::LEFT] = 0x100;
    edited[Action::HOLD] = 0;
    // Assigning through all() changes the bindings in memory; the file follows at save().
    keybinds.all() = edited;
    keybinds.save();
    // All seven pairs are written, also the unchanged ones and HOLD with its mask of 0. Numbers
    // take their shortest form, so LEFT's 0x100 becomes cd 01 00 while a mask of 2 is one byte.
    EXPECT_EQ(readFile(path()),
              hex("87 00 cd 01 00 01 ce 10 00 00 10 02 02 03 cd 08 00 04 ce 80 00 "
                  "00 80 05 ce 40 00 00 40 06 00"));
}

TEST_F(KeybindsFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
    Keybinds keybinds;
    // Blocking has to wait until the constructor has written the default file, which the last
    // check compares with.
    savefiles::blockTemporaries(path());
    size_t from = logLength();
    // Without an edit the old and new contents would be equal, and an overwritten file would go
    // unnoticed.
    keybinds.all()[Action::LEFT] = 1;
    keybinds.save();
    auto lines = ownLines(from);
    EXPECT_EQ(savefiles::messages(lines, "ERROR"),
              std::vector<std::string>{"Failed to write sdmc:/3ds/blokfal/keybinds.mp"});
    EXPECT_FALSE(savefiles::hasMessage(lines, "Saved keybinds"));
    EXPECT_EQ(readFile(path()), savefiles::defaultKeybindsFile());
}

// Actions run from 0 to 6, so 7 is the first value out of range. EXPECT_DEATH runs the call in a
// child process, which lets the other tests go on.
TEST_F(KeybindsFile, AnActionOutsideTheSevenStopsTheProgram) {
    Keybinds keybinds;
    EXPECT_DEATH(keybinds.get(Action(7)), "");
}

class KeybindsPressed : public testsupport::DeviceTest {};

TEST_F(KeybindsPressed, AnActionIsPressedByAnyOfItsButtons) {
    // Written before Game::get(), so that the game finds these bindings: LEFT gets 0, RIGHT gets
    // 0x100, and the five actions not listed keep their defaults.
    writeFile(dataFile("keybinds.mp"), hex("82 00 00 01 cd 01 00"));
    Game& game = Game::get();
    // One shared bit between the keys and the mask is enough, so HOLD answers to A, to X and to
    // both. A mask of 0 shares no bit with anything, which keeps LEFT unpressed even with all 32
    // bits set.
    struct Case {
        char const* name;
        unsigned long keys;
        Action action;
        bool pressed;
    } const cases[] = {
        {"HOLD by A", KEY_A, Action::HOLD, true},
        {"HOLD by X", KEY_X, Action::HOLD, true},
        {"HOLD by A and X", KEY_A | KEY_X, Action::HOLD, true},
        {"HOLD not by B", KEY_B, Action::HOLD, false},
        {"ROTATE_CW by B", KEY_B, Action::ROTATE_CW, true},
        {"HARD_DROP by the circle pad", KEY_CPAD_UP, Action::HARD_DROP, true},
        {"RIGHT rebound to R", KEY_R, Action::RIGHT, true},
        {"RIGHT no longer on the D-pad", KEY_DRIGHT, Action::RIGHT, false},
        {"LEFT bound to nothing", 0xffffffff, Action::LEFT, false},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(game.isPressed(c.keys, c.action), c.pressed) << c.name;
    }
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        // LEFT is the interesting one: testing whether all bits of its mask are set would report
        // the empty mask as pressed here.
        EXPECT_FALSE(game.isPressed(0, Action(a))) << "no keys, action " << a;
    }
}

} // namespace
