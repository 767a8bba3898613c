// Button glyphs drawn as the input in use: the keyboard map's keycaps, a controller's
// buttons, or the handheld's own (the default, and the headless one).
#include <SDL.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/font.h"
#include "core/prompts.h"
#include "platform/hid.h"
#include "window/keymap.h"

namespace {

using platform::PromptSet;

// The glyph's coverage as the system font renders it in the set in use.
std::vector<u32> pixels(u32 cp) {
    int dx = 0, dy = 0;
    SDL_Surface* s = platform::SystemFont::get().render(cp, dx, dy);
    std::vector<u32> out;
    if (s == nullptr) {
        return out;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto const* row =
            reinterpret_cast<u32 const*>(static_cast<u8 const*>(s->pixels) + size_t(y) * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

class Prompts : public ::testing::Test {
protected:
    void TearDown() override { platform::usePromptSet(PromptSet::Handheld); }
};

TEST_F(Prompts, TheSetInUseChangesTheGlyphsPicture) {
    ASSERT_EQ(platform::promptSet(), PromptSet::Handheld) << "the default";
    platform::setKeycap(0xE000, "Z");
    std::vector<u32> const handheld = pixels(0xE000);
    ASSERT_FALSE(handheld.empty());
    EXPECT_TRUE(platform::usePromptSet(PromptSet::Keyboard));
    EXPECT_FALSE(platform::usePromptSet(PromptSet::Keyboard)) << "already in use";
    std::vector<u32> const keyboard = pixels(0xE000);
    platform::usePromptSet(PromptSet::Controller);
    std::vector<u32> const controller = pixels(0xE000);
    EXPECT_NE(keyboard, handheld);
    EXPECT_NE(controller, handheld);
    EXPECT_NE(controller, keyboard);
    // The same box: the text around it is laid out as before.
    EXPECT_EQ(keyboard.size(), handheld.size());
    EXPECT_EQ(controller.size(), handheld.size());
    platform::usePromptSet(PromptSet::Handheld);
    EXPECT_EQ(pixels(0xE000), handheld);
}

TEST_F(Prompts, AGlyphWithoutAKeycapKeepsTheHandheldsOwn) {
    platform::setKeycap(0xE01D, "");
    std::vector<u32> const handheld = pixels(0xE01D);
    platform::usePromptSet(PromptSet::Keyboard);
    EXPECT_EQ(pixels(0xE01D), handheld);
}

TEST_F(Prompts, AWideKeycapIsNarrowedIntoTheBox) {
    platform::usePromptSet(PromptSet::Keyboard);
    platform::setKeycap(0xE000, "W");
    std::vector<u32> const narrow = pixels(0xE000);
    platform::setKeycap(0xE000, "Backspace");
    std::vector<u32> const wide = pixels(0xE000);
    ASSERT_EQ(wide.size(), narrow.size());
    EXPECT_NE(wide, narrow);
    // Its edges stay the keycap's: the label is cut out inside, never past the sides.
    int const side = platform::SystemFont::ICON_SIZE;
    for (int y = 4; y < side - 4; ++y) {
        EXPECT_EQ(wide[size_t(y) * side + 1] >> 24, narrow[size_t(y) * side + 1] >> 24) << y;
    }
}

struct KeycapCase {
    u32 button;
    char const* keycap;
};

class Keycaps : public ::testing::TestWithParam<KeycapCase> {};

TEST_P(Keycaps, EnterAndArrowsThenLettersThenTheRest) {
    EXPECT_EQ(platform::KeyMap().keycap(GetParam().button), GetParam().keycap);
}

INSTANTIATE_TEST_SUITE_P(
    Keymap, Keycaps,
    ::testing::Values(KeycapCase{KEY_A, "\u21B5"}, KeycapCase{KEY_B, "X"}, KeycapCase{KEY_Y, "Z"},
                      KeycapCase{KEY_X, "V"}, KeycapCase{KEY_L, "A"}, KeycapCase{KEY_R, "S"},
                      KeycapCase{KEY_DUP, "\u2191"}, KeycapCase{KEY_DLEFT, "\u2190"},
                      KeycapCase{KEY_CPAD_UP, "Space"}, KeycapCase{KEY_START, "Esc"},
                      KeycapCase{KEY_CSTICK_UP, ""}));

} // namespace
