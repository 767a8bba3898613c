// The window's numeric keypad without a pointer: directions show and move a highlight to
// the nearest key that way, and the highlighted key is pressed like a tap on it.
#include "window/keypad.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Keypad;
using D = Keypad::Direction;

SwkbdState numpad(char const* initial) {
    SwkbdState s;
    swkbdInit(&s, SWKBD_TYPE_NUMPAD, 1, 3);
    swkbdSetValidation(&s, SWKBD_NOTEMPTY_NOTBLANK, 0, 0);
    swkbdSetInitialText(&s, initial);
    return s;
}

// What a key does, pressed on an entry of "5": a digit, "erase", "ok" or "cancel".
std::string pressing(int key) {
    Keypad pad(numpad("5"));
    Keypad::Outcome const outcome = pad.press(key);
    if (outcome == Keypad::Outcome::Cancelled) {
        return "cancel";
    }
    if (outcome == Keypad::Outcome::Confirmed) {
        return "ok";
    }
    return pad.text().empty() ? "erase" : pad.text().substr(1);
}

struct MoveCase {
    char const* name;
    std::vector<D> moves;
    char const* key; // what the highlighted key does
};

class KeypadFocus : public ::testing::TestWithParam<MoveCase> {};

TEST_P(KeypadFocus, MovesToTheNearestKeyThatWay) {
    Keypad pad(numpad(""));
    EXPECT_EQ(pad.focused(), -1) << "none before a move";
    for (D d : GetParam().moves) {
        pad.move(d);
    }
    ASSERT_GE(pad.focused(), 0);
    EXPECT_EQ(pressing(pad.focused()), GetParam().key);
}

std::vector<MoveCase> const MOVES = {
    {"AnyFirstMoveShowsTheTopLeftKey", {D::Up}, "1"},
    {"RightAlongTheTopRow", {D::Down, D::Right, D::Right}, "3"},
    {"PastTheDigitsToErase", {D::Down, D::Right, D::Right, D::Right}, "erase"},
    {"NothingThatWayStays", {D::Down, D::Right, D::Right, D::Right, D::Right, D::Up}, "erase"},
    {"DownTheFirstColumn", {D::Down, D::Down, D::Down}, "7"},
    {"BelowTheLastRowTheZero", {D::Down, D::Down, D::Down, D::Down}, "0"},
    {"FromCancelDownToTheTallOk", {D::Down, D::Right, D::Right, D::Right, D::Down, D::Down}, "ok"},
    {"FromNineRightToOk", {D::Down, D::Down, D::Down, D::Right, D::Right, D::Right}, "ok"},
    {"FromOkLeftToTheNearerRow",
     {D::Down, D::Down, D::Down, D::Right, D::Right, D::Right, D::Left},
     "9"},
};

INSTANTIATE_TEST_SUITE_P(Keypad, KeypadFocus, ::testing::ValuesIn(MOVES),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(KeypadFocusPress, AFirstPressOnlyShowsTheHighlightThenPressesIt) {
    Keypad pad(numpad("40"));
    EXPECT_EQ(pad.pressFocused(), Keypad::Outcome::Open);
    EXPECT_EQ(pad.text(), "40") << "nothing pressed yet";
    ASSERT_GE(pad.focused(), 0);
    for (D d : {D::Right, D::Right, D::Right}) {
        pad.move(d);
    }
    pad.pressFocused();
    pad.pressFocused();
    EXPECT_EQ(pad.text(), "");
    EXPECT_EQ(pad.pressFocused(), Keypad::Outcome::Open) << "an empty entry is refused";
    for (D d : {D::Left, D::Left, D::Left, D::Down, D::Down}) {
        pad.move(d);
    }
    pad.pressFocused();
    EXPECT_EQ(pad.text(), "7");
    for (D d : {D::Right, D::Right, D::Right}) {
        pad.move(d);
    }
    EXPECT_EQ(pad.pressFocused(), Keypad::Outcome::Confirmed);
}

// The highlight is drawn only once shown, around the highlighted key.
TEST(KeypadFocusView, TheHighlightFramesTheKey) {
    constexpr u32 HIGHLIGHT = 0xFF20C0FF;
    auto framed = [&](Keypad const& pad) {
        std::vector<platform::Command> out;
        for (platform::Command const& c : pad.view().commands) {
            if (c.kind == platform::CommandKind::Rect && c.color == HIGHLIGHT) {
                out.push_back(c);
            }
        }
        return out;
    };
    Keypad pad(numpad(""));
    EXPECT_TRUE(framed(pad).empty());
    pad.move(D::Down);
    pad.move(D::Right);
    std::vector<platform::Command> const frame = framed(pad);
    ASSERT_EQ(frame.size(), 4u);
    // Its top edge just above the "2" key, which a tap at the frame's middle presses.
    float const midX = frame[0].x + frame[0].w / 2;
    float const midY = frame[2].y + frame[2].h / 2;
    EXPECT_EQ(pressing(Keypad::keyAt(int(midX), int(midY))), "2");
}

} // namespace
