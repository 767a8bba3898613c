// Text: placement, fitting, re-parsing into a resized buffer, moves and the theme colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "gui/text.h"
#include "support/drawlog.h"
#include "support/support.h"
#include "unit/gui_frame.h"

using guitest::drawFrame;
using testsupport::lines;

namespace {

// Gives the tests texts of an exact pixel width. The expected positions and scales can then be
// worked out by hand, without relying on the widths of particular letters.
class TextTest : public testsupport::DeviceTest {
protected:
    // A string exactly `width` px wide at scale 1, built from glyphs whose advances are
    // measured first (whole pixels in the system font); "" when none adds up.
    static std::string stringOfWidth(int width) {
        // Each character is measured alone at scale 1. Zero and fractional widths are dropped, so
        // that the sums below stay whole numbers.
        std::vector<std::pair<char, int>> glyphs;
        for (char c : std::string("ilftrsaeonmwMW0123456789")) {
            // The explicit length of 1 is needed because a single char has no terminating zero
            // after it.
            float w = Text(String(&c, 1)).getWH().x;
            if (w > 0 && w == std::floor(w)) {
                glyphs.push_back({c, static_cast<int>(w)});
            }
        }
        // reach[v] holds a string v px wide and ok[v] says whether one was found. The separate
        // flag is needed because the empty string is a real answer for v = 0. With glyphs of 5 and
        // 7 px, 12 is reached as reach[7] plus the 5 px glyph if that one is listed first.
        std::vector<std::string> reach(width + 1);
        std::vector<bool> ok(width + 1, false);
        ok[0] = true;
        // Widths are filled in ascending order, so ok[v - w] is already settled when v asks for
        // it. One way to reach v is enough, hence the break.
        for (int v = 1; v <= width; v++) {
            for (auto const& [c, w] : glyphs) {
                if (w <= v && ok[v - w]) {
                    ok[v] = true;
                    reach[v] = reach[v - w] + c;
                    break;
                }
            }
        }
        // A width of 0 also gives "", just like a width that cannot be reached.
        return ok[width] ? reach[width] : std::string();
    }

    // A text measured at exactly `width` px wide at scale 1.
    static Text textOfWidth(int width) {
        std::string s = stringOfWidth(width);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_FALSE(s.empty()) << "no glyph combination is " << width << " px wide";
        Text text{String(s.c_str())};
        // The glyphs were measured one by one. Measuring the joined string makes sure that it
        // really is as wide as their sum.
        EXPECT_EQ(text.getWH().x, static_cast<float>(width)) << s;
        return text;
    }
};

// The screens are 240 px high, 400 px wide at the top and 320 px at the bottom. Screen centring
// gives x = (400 - 100) / 2 = 150 or (320 - 100) / 2 = 110, and y = (240 - 20) / 2 = 110. Centring
// in the box gives x = 10 + (200 - 100) / 2 = 60 and y = 50 + (40 - 20) / 2 = 60.
TEST_F(TextTest, PlacementFollowsTheRule) {
    // The text is 100 x 20; the box (10, 50, 200 x 40); the text starts at (3, 7).
    struct Case {
        char const* name;
        Text::Align align;
        bool bottom;
        float x, y;
    } const cases[] = {
        {"screen centre, top screen", Text::SCREEN_CENTER, false, 150, 110},
        {"screen centre, bottom screen", Text::SCREEN_CENTER, true, 110, 110},
        {"centre", Text::CENTER, false, 60, 60},
        {"centre horizontally keeps y", Text::CENTER_H, false, 60, 7},
        {"centre vertically keeps x", Text::CENTER_V, false, 3, 60},
        {"value 4 changes nothing", static_cast<Text::Align>(4), false, 3, 7},
        {"value 200 changes nothing", static_cast<Text::Align>(200), true, 3, 7},
    };
    for (Case const& c : cases) {
        Text text = textOfWidth(100);
        // A line is 30 px high at scale 1, so 20 / 30 makes it 20 px high while the width stays
        // 100.
        text.setScale({1.0f, 20.0f / 30.0f});
        ASSERT_NEAR(text.getWH().y, 20.0f, 1e-4f);
        // Must come before align: the one-axis cases and the unknown values are expected to keep
        // these coordinates.
        text.setPos({3, 7});
        text.align(c.align, {10, 50}, {200, 40}, c.bottom);
        EXPECT_NEAR(text.getX(), c.x, 1e-4f) << c.name;
        EXPECT_NEAR(text.getY(), c.y, 1e-4f) << c.name;
    }
}

// The box lies well away from the middle of either screen, so a result that depended on it would
// differ from the plain form.
TEST_F(TextTest, ScreenCentreWithoutABoxMatchesTheBoxedForm) {
    for (bool bottom : {false, true}) {
        Text boxed("Sprint");
        Text plain("Sprint");
        boxed.align(Text::SCREEN_CENTER, {40, 40}, {10, 10}, bottom);
        plain.align(Text::SCREEN_CENTER, bottom);
        EXPECT_EQ(plain.getX(), boxed.getX()) << bottom;
        EXPECT_EQ(plain.getY(), boxed.getY()) << bottom;
    }
}

// The expected values follow (width - 10) / text width, capped at the maximum. 200 px into 100
// gives 90 / 200 = 0.45, while 50 px gives 90 / 50 = 1.8 and is cut to 0.7. An empty text divides
// by zero, giving 0 / 0 for width 10 and 90 / 0 for width 100, and both must end at the maximum.
TEST_F(TextTest, FittingScalesIntoTheWidthUpToTheMaximum) {
    struct Case {
        char const* name;
        int textWidth; // at scale 1; 0 = empty text
        float width;
        float maximum;
        float expected;
    } const cases[] = {
        {"200 px into 100 shrinks", 200, 100, 0.7f, 0.45f},
        {"50 px into 100 stops at the maximum", 50, 100, 0.7f, 0.7f},
        {"empty into 10 (0 / 0) takes the maximum", 0, 10, 0.7f, 0.7f},
        {"empty into 100 takes the maximum", 0, 100, 0.635f, 0.635f},
    };
    for (Case const& c : cases) {
        // Width 0 takes a default Text, since textOfWidth reports a failure when its string is
        // empty.
        Text text = c.textWidth > 0 ? textOfWidth(c.textWidth) : Text();
        // Fitting measures at scale 1, whatever the scale was before.
        text.setScale({3.0f, 0.25f});
        text.scale(c.width, c.maximum);
        EXPECT_FLOAT_EQ(text.getScale().x, c.expected) << c.name;
        EXPECT_FLOAT_EQ(text.getScale().y, c.expected) << c.name;
    }
}

// The log line reads: screen, x, y, depth, x scale, y scale, colour, text. The numbers all differ,
// so two swapped arguments would show.
TEST_F(TextTest, DrawsAtItsPositionScaleAndDepthInTheThemeColour) {
    Text text("Play", {12.5f, 40}, {0.5f, 0.75f});
    EXPECT_EQ(lines(drawFrame([&] { text.draw(0.25f); }), "text"),
              std::vector<std::string>{"text bottom 12.5 40 0.25 0.5 0.75 0xFFE6E6E6 \"Play\""});
}

// The theme is changed after the text is built, so a colour stored at construction would fail
// here.
TEST_F(TextTest, ColourIsReadFromTheThemeAtEveryDraw) {
    Text text("Play");
    Game::get().getConfig().theme.text = 0xFF0000FF;
    EXPECT_EQ(lines(drawFrame([&] { text.draw(1); }), "text"),
              std::vector<std::string>{"text bottom 0 0 1 1 1 0xFF0000FF \"Play\""});
}

TEST_F(TextTest, DefaultTextDrawsNothing) {
    Text text;
    EXPECT_TRUE(lines(drawFrame([&] { text.draw(1); }), "text").empty());
}

// One Text goes through all the steps, because what matters is the state left by the previous
// string: growing, multi-byte characters, emptying, refilling and shrinking to a single letter.
TEST_F(TextTest, SetTextGrowsTheBufferAndEmptyDrawsNothing) {
    struct Step {
        char const* text;
        char const* drawn; // null: nothing drawn
    } const steps[] = {
        {"ab", "\"ab\""},
        {"a much longer caption", "\"a much longer caption\""},
        {"Größe Äpfel", "\"Größe Äpfel\""},
        {"", nullptr},
        {"back again", "\"back again\""},
        {"x", "\"x\""},
    };
    Text text("");
    for (Step const& step : steps) {
        text.setText(step.text);
        std::vector<std::string> drawn = lines(drawFrame([&] { text.draw(1); }), "text");
        if (step.drawn == nullptr) {
            EXPECT_TRUE(drawn.empty()) << "after \"" << step.text << "\"";
        } else {
            // Fatal, because the next line reads drawn[0].
            ASSERT_EQ(drawn.size(), 1u) << step.text;
            EXPECT_TRUE(drawn[0].ends_with(step.drawn)) << drawn[0];
        }
    }
}

// The new string holds "ab" three times plus two spaces, so it must be wider than three times the
// first width.
TEST_F(TextTest, WidthFollowsTheNewString) {
    Text text("ab");
    float const shortWidth = text.getWH().x;
    text.setText("ab ab ab");
    EXPECT_GT(text.getWH().x, 3 * shortWidth);
    text.setText("");
    EXPECT_EQ(text.getWH().x, 0.0f);
}

// Covers move construction and move assignment. Four draws give only two lines: the moved-from
// texts must still accept a draw, but log nothing. The constructed target also takes over the
// position (5, 6), and "old" is gone from the assigned one.
TEST_F(TextTest, MovesCarryTheTextAndLeaveTheSourceEmpty) {
    Text source("moved", {5, 6});
    Text target(std::move(source));
    Text assigned("old");
    Text other("other");
    assigned = std::move(other);
    std::vector<std::string> drawn = lines(drawFrame([&] {
                                               source.draw(1);
                                               target.draw(1);
                                               other.draw(1);
                                               assigned.draw(1);
                                           }),
                                           "text");
    EXPECT_EQ(drawn, (std::vector<std::string>{"text bottom 5 6 1 1 1 0xFFE6E6E6 \"moved\"",
                                               "text bottom 0 0 1 1 1 0xFFE6E6E6 \"other\""}));
}

// Without a reserve the vector reallocates several times on the way to 40, so the earlier texts
// must survive being relocated.
TEST_F(TextTest, TextsInAGrowingArrayAllDraw) {
    std::vector<Text> texts;
    for (int i = 0; i < 40; i++) {
        texts.emplace_back(String(std::to_string(i).c_str()), Vector2<float>{0, float(i)});
    }
    std::vector<std::string> drawn = lines(drawFrame([&] {
                                               for (Text const& t : texts) {
                                                   t.draw(1);
                                               }
                                           }),
                                           "text");
    ASSERT_EQ(drawn.size(), texts.size());
    EXPECT_TRUE(drawn[39].ends_with("\"39\"")) << drawn[39];
}

} // namespace
