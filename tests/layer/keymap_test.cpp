// The keyboard map: today's keys by default, and the player's "key.NAME=BUTTON" lines in
// host.cfg on top, a line that names no key or no button left out with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/prefs.h"
#include "platform/hid.h"
#include "support/support.h"
#include "window/keymap.h"

namespace {

using platform::KeyMap;

// Checks which buttons a KeyMap gives for a key, first as constructed and then after configure()
// has applied lines from host.cfg. prefsWith() takes the same road as a real file: it writes the
// text to a temporary folder and loads it through host::Prefs. configure() then changes the map
// and returns its messages, and buttons() shows what each key ended up with.
host::Prefs prefsWith(std::string const& text) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "host.cfg", text);
    host::Prefs prefs;
    EXPECT_TRUE(prefs.load(dir / "host.cfg"));
    return prefs;
}

TEST(KeyMap, TheDefaultIsTheOneHelpLists) {
    const KeyMap map;
    struct Key {
        SDL_Scancode key;
        u32 buttons;
    };
    // The first element spells out Key so that the list's type can be deduced; the bare braces
    // after it convert to Key. X and Backspace share KEY_B, and a key without a button gives 0.
    for (Key const& k : {Key{SDL_SCANCODE_UP, KEY_DUP},
                         {SDL_SCANCODE_X, KEY_B},
                         {SDL_SCANCODE_Z, KEY_Y},
                         {SDL_SCANCODE_C, KEY_A},
                         {SDL_SCANCODE_SPACE, KEY_CPAD_UP},
                         {SDL_SCANCODE_ESCAPE, KEY_START},
                         {SDL_SCANCODE_BACKSPACE, KEY_B},
                         {SDL_SCANCODE_TAB, KEY_SELECT},
                         {SDL_SCANCODE_I, 0},
                         {SDL_SCANCODE_F11, 0}}) {
        EXPECT_EQ(map.buttons(k.key), k.buttons) << SDL_GetScancodeName(k.key);
    }
}

TEST(KeyMap, HostCfgLinesAssignKeysToButtons) {
    // cfg is the whole file's text, key is the one looked up afterwards, and problems is how many
    // messages configure() must return.
    struct Case {
        char const* name;
        char const* cfg;
        SDL_Scancode key;
        u32 buttons;
        size_t problems;
    };
    // The refused lines look up Up, whose default is KEY_DUP, to show that nothing changed. A line
    // counts as a whole: "key.Up=B+JUMP" leaves KEY_DUP rather than KEY_B, with one message.
    const Case cases[] = {
        {"a key given another button", "key.Up=B\n", SDL_SCANCODE_UP, KEY_B, 0},
        {"a key that had none", "key.F=DUP\n", SDL_SCANCODE_F, KEY_DUP, 0},
        {"names in any case", "key.space=DUP\n", SDL_SCANCODE_SPACE, KEY_DUP, 0},
        {"two-word key names", "key.Keypad Enter=A\n", SDL_SCANCODE_KP_ENTER, KEY_A, 0},
        {"several buttons", "key.F=A+X\n", SDL_SCANCODE_F, KEY_A | KEY_X, 0},
        {"several buttons by spaces", "key.F=A X\n", SDL_SCANCODE_F, KEY_A | KEY_X, 0},
        {"an empty value frees the key", "key.Return=\n", SDL_SCANCODE_RETURN, 0, 0},
        {"the last line for a key wins", "key.Up=B\nkey.Up=Y\n", SDL_SCANCODE_UP, KEY_Y, 0},
        {"other keys stay", "key.Up=B\n", SDL_SCANCODE_DOWN, KEY_DDOWN, 0},
        {"other lines are not keys", "scale=2\nkeys=1\n", SDL_SCANCODE_UP, KEY_DUP, 0},
        {"no such key", "key.Nokey=A\n", SDL_SCANCODE_UP, KEY_DUP, 1},
        {"no key name", "key.=A\n", SDL_SCANCODE_UP, KEY_DUP, 1},
        {"no such button: the key keeps its own", "key.Up=JUMP\n", SDL_SCANCODE_UP, KEY_DUP, 1},
        {"one bad button spoils the line", "key.Up=B+JUMP\n", SDL_SCANCODE_UP, KEY_DUP, 1},
    };
    for (Case const& c : cases) {
        // A new map for each case, so that one case's keys don't carry over into the next.
        KeyMap map;
        const std::vector<std::string> problems = map.configure(prefsWith(c.cfg));
        EXPECT_EQ(map.buttons(c.key), c.buttons) << c.name;
        EXPECT_EQ(problems.size(), c.problems) << c.name;
        for (std::string const& p : problems) {
            // The line itself, so the player can find it.
            EXPECT_EQ(p.rfind(std::string(c.cfg).substr(0, std::string(c.cfg).find('\n')), 0), 0u)
                << c.name << ": " << p;
        }
    }
}

} // namespace
