// GUI, Button and Panel: the touch model, drawing and the line geometry, read from the draw log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game.h"
#include "gui/button.h"
#include "gui/gui.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "support/drawlog.h"
#include "support/support.h"
#include "unit/gui_frame.h"

using guitest::drawFrame;
using testsupport::lines;
using Rect = testsupport::DrawnRect;
using guitest::scanTouch;
using testsupport::rects;

namespace {

// Tests build a 320 by 240 GUI, add widgets to it, feed it touches and then check pressed() or the
// rectangles and text parsed from a frame drawn by hand. Touches go through frame(), which latches
// one sample and then updates, so a tap takes at least two calls: one touched, one lifted. Held
// state has no check of its own here; it is read from the colour of the drawn fill. The order of
// the drawn rectangles matters, because several checks compare whole lists or take the first entry
// as the fill.
class GuiTest : public testsupport::DeviceTest {
protected:
    // One frame as a screen runs it: the input scan, then the GUI's update.
    static void frame(GUI& gui, bool touched, uint16_t x = 0, uint16_t y = 0) {
        // The sample has to be latched first, since update() takes no touch argument; the other
        // way round the GUI would judge the touch of the frame before.
        scanTouch(touched, x, y);
        gui.update(1.0 / 60.0);
    }
    // Whether the button shows itself held (its fill is the held colour).
    static bool drawnHeld(Button const& button) {
        // Nothing but this button is drawn, so the first rectangle in the log is its fill; the
        // outline bars come after it.
        std::vector<Rect> drawn = rects(drawFrame([&] { button.draw(); }));
        EXPECT_FALSE(drawn.empty());
        // The emptiness test is repeated because EXPECT_FALSE records a failure and carries on,
        // and drawn[0] must not index an empty vector.
        return !drawn.empty() && drawn[0].colour == GUI::getTheme().buttonHeld;
    }
};

// The button of the touch cases: inside is 100 < x < 180 and 50 < y < 90.
constexpr Vector2<float> BOX_POS{100, 50};
constexpr Vector2<float> BOX_SIZE{80, 40};

// One frame of input and the state expected once the GUI has handled it.
struct Sample {
    bool touched;
    uint16_t x, y;
    bool held;    // expected after this frame
    bool pressed; // expected after this frame
};
// A frame without a finger never leaves the button held, so just the pressed result varies.
// lift(true) followed by lift(false) says that a tap is reported for a single frame.
constexpr Sample lift(bool pressed) {
    return {false, 0, 0, false, pressed};
}

// What counts is where the finger was last seen, not where it landed: sliding from (20, 20) to
// (140, 70) and lifting is a tap, sliding the other way is not. The edges are outside the box, so
// x = 100 and x = 180 do nothing while 101 and 179 hold the button.
TEST_F(GuiTest, TapsCountWhenTheFingerIsLifted) {
    struct Case {
        char const* name;
        std::vector<Sample> frames;
    } const cases[] = {
        {"tap inside",
         {{true, 140, 70, true, false}, {true, 140, 70, true, false}, lift(true), lift(false)}},
        {"slide on, lift there",
         {{true, 20, 20, false, false}, {true, 140, 70, true, false}, lift(true)}},
        {"slide off, lift outside",
         {{true, 140, 70, true, false}, {true, 20, 20, false, false}, lift(false)}},
        {"moving inside", {{true, 101, 51, true, false}, {true, 179, 89, true, false}, lift(true)}},
        {"left edge", {{true, 100, 70, false, false}, lift(false)}},
        {"right edge", {{true, 180, 70, false, false}, lift(false)}},
        {"top edge", {{true, 140, 50, false, false}, lift(false)}},
        {"bottom edge", {{true, 140, 90, false, false}, lift(false)}},
        {"no touch at all", {lift(false), lift(false)}},
    };
    // A new GUI per case keeps held and pressed state from carrying over, and each case ends with
    // a lift, so no touch is left latched either.
    for (Case const& c : cases) {
        GUI gui(320, 240);
        Button& button = gui.add<Button>(BOX_POS, BOX_SIZE, String("Play"));
        // Both states are checked after each frame, not just the last, so a press that comes too
        // early or lasts too long fails too.
        for (size_t i = 0; i < c.frames.size(); i++) {
            Sample const& s = c.frames[i];
            frame(gui, s.touched, s.x, s.y);
            EXPECT_EQ(button.pressed(), s.pressed) << c.name << ", frame " << i;
            EXPECT_EQ(drawnHeld(button), s.held) << c.name << ", frame " << i;
        }
    }
}

// The second box spans x 150 to 230 and y 60 to 100, so (160, 70) lies in both. A button does not
// use up the touch, and both report the tap.
TEST_F(GuiTest, OverlappingButtonsAreBothPressed) {
    GUI gui(320, 240);
    Button& first = gui.add<Button>(BOX_POS, BOX_SIZE, String("first"));
    Button& second = gui.add<Button>(Vector2<float>{150, 60}, BOX_SIZE, String("second"));
    frame(gui, true, 160, 70);
    frame(gui, false);
    EXPECT_TRUE(first.pressed());
    EXPECT_TRUE(second.pressed());
}

// The panel covers the whole screen and is added after the button, so it would get in the way if
// widgets blocked touches for those added before them.
TEST_F(GuiTest, APanelIgnoresTouchAndDoesNotShieldButtons) {
    GUI gui(320, 240);
    Button& button = gui.add<Button>(BOX_POS, BOX_SIZE, String("Play"));
    Theme const& theme = GUI::getTheme();
    Panel& panel = gui.add<Panel>(Vector2<float>{0, 0}, Vector2<float>{320, 240}, true, theme.panel,
                                  theme.panelOutline);
    // This log, taken before any touch, is the reference: the panel must draw exactly the same
    // through touch, hold and lift.
    std::vector<std::string> const untouched = drawFrame([&] { panel.draw(); });
    for (Sample const& s :
         {Sample{true, 20, 20, false, false}, Sample{true, 140, 70, true, false}, lift(true)}) {
        frame(gui, s.touched, s.x, s.y);
        EXPECT_EQ(drawFrame([&] { panel.draw(); }), untouched);
    }
    EXPECT_TRUE(button.pressed());
}

// The lift is the first sample this GUI sees. It must not count as a tap, even though the finger
// was last at (140, 70), inside the new button.
TEST_F(GuiTest, AFreshScreenIgnoresATouchFromTheScreenBefore) {
    // The finger was put down while another screen ran.
    scanTouch(true, 140, 70);
    scanTouch(true, 140, 70);
    GUI gui(320, 240);
    Button& button = gui.add<Button>(BOX_POS, BOX_SIZE, String("Play"));
    frame(gui, false);
    EXPECT_FALSE(button.pressed());
}

// add() hands out references that callers keep, so a widget must not move when more are added.
// Storing widgets by value in a growing vector would leave `first` dangling. The extra buttons lie
// at y 200 to 210, clear of the tap.
TEST_F(GuiTest, WidgetReferencesStayValidAsMoreAreAdded) {
    GUI gui(320, 240);
    Button& first = gui.add<Button>(BOX_POS, BOX_SIZE, String("first"));
    for (int i = 0; i < 64; i++) {
        gui.add<Button>(Vector2<float>{0, 200}, Vector2<float>{10, 10}, String("x"));
    }
    frame(gui, true, 140, 70);
    frame(gui, false);
    EXPECT_TRUE(first.pressed());
}

TEST_F(GuiTest, ButtonDrawsFillOutlineAndCaption) {
    Theme const& theme = GUI::getTheme();
    GUI gui(320, 240);
    Button& button =
        gui.add<Button>(Vector2<float>{110, 6}, Vector2<float>{100, 45}, String("Play"));
    std::vector<std::string> log = drawFrame([&] { gui.draw(); });
    uint32_t const o = theme.buttonOutline;
    // The fill is at depth 0 and the four bars, 2 thick, at depth 1. The top bar starts at 110 - 2
    // = 108 and 6 - 2 = 4 and is 100 + 2 * 2 = 104 wide; the bottom bar starts at 6 + 45 = 51.
    EXPECT_EQ(rects(log), (std::vector<Rect>{{110, 6, 100, 45, 0, theme.button},
                                             {108, 4, 104, 2, 1, o},
                                             {108, 6, 2, 45, 1, o},
                                             {210, 6, 2, 45, 1, o},
                                             {108, 51, 104, 2, 1, o}}));
    // This is an ASSERT because the next check indexes the first text line.
    ASSERT_EQ(lines(log, "text").size(), 1u);
    EXPECT_EQ(log.back(), lines(log, "text")[0]) << "the caption is drawn last";
    frame(gui, true, 160, 30);
    EXPECT_EQ(rects(drawFrame([&] { button.draw(); }))[0].colour, theme.buttonHeld);
}

// The caption line's x, y, sx and sy.
struct Placed {
    float x, y, sx, sy;
};
// Expects exactly one text line, on the bottom target, and gives all zeros otherwise. The %*f
// skips the number between y and sx.
Placed captionOf(std::vector<std::string> const& log) {
    std::vector<std::string> text = lines(log, "text");
    Placed p{};
    if (text.size() == 1) {
        std::sscanf(text[0].c_str(), "text bottom %f %f %*f %f %f", &p.x, &p.y, &p.sx, &p.sy);
    }
    return p;
}

TEST_F(GuiTest, CaptionIsFittedAndCentred) {
    struct Case {
        char const* caption;
        float width;
    } const cases[] = {{"Play", 100}, {"Sprint times and records", 100}, {"", 60}};
    for (Case const& c : cases) {
        float const natural = Text(String(c.caption)).getWH().x;
        // The caption shrinks until 10 units of the width stay free, but is never scaled above
        // 0.7. A text 200 wide in a 100 wide button gets 90 / 200 = 0.45; one 60 wide would get
        // 1.5 and is capped. The zero test avoids dividing by the width of an empty caption.
        float const expected = natural > 0 ? std::min((c.width - 10) / natural, 0.7f) : 0.7f;
        GUI gui(320, 240);
        Button& button =
            gui.add<Button>(Vector2<float>{20, 30}, Vector2<float>{c.width, 45}, String(c.caption));
        std::vector<std::string> log = drawFrame([&] { button.draw(); });
        // An empty caption leaves no text line in the log, so there is no placement to check.
        if (natural == 0) {
            EXPECT_TRUE(lines(log, "text").empty());
            continue;
        }
        Placed p = captionOf(log);
        EXPECT_FLOAT_EQ(p.sx, expected) << c.caption;
        EXPECT_FLOAT_EQ(p.sy, expected) << c.caption;
        // Centred: equal room on both sides and above and below.
        EXPECT_NEAR(p.x - 20, 20 + c.width - (p.x + natural * p.sx), 1e-3) << c.caption;
        // The two kinds of 30 differ: one is the button's y, the one multiplied by sy is the
        // text's unscaled height. At scale 0.7 the text is 21 high, 24 remain, and y is 30 + 12 =
        // 42.
        EXPECT_NEAR(p.y - 30, 30 + 45 - (p.y + 30 * p.sy), 1e-3) << c.caption;
        EXPECT_LE(natural * p.sx, c.width - 10 + 1e-3) << c.caption;
    }
}

// A set flag centres the box on the screen: x = (320 - 100) / 2 = 110 and y = (240 - 45) / 2 =
// 97.5. An unset one keeps the coordinate passed in.
TEST_F(GuiTest, CentringFlagsReplaceThatCoordinate) {
    struct Case {
        bool centerX, centerY;
        float x, y;
    } const cases[] = {{false, false, 7, 9},
                       {true, false, 110, 9},
                       {false, true, 7, 97.5f},
                       {true, true, 110, 97.5f}};
    // The tap aims at the expected box, not the requested one. For y, 97.5 + 20 is cut to 117,
    // still between 97.5 and 142.5.
    for (Case const& c : cases) {
        GUI gui(320, 240);
        Button& button = gui.add<Button>(Vector2<float>{7, 9}, Vector2<float>{100, 45},
                                         String("Go"), c.centerX, c.centerY);
        Rect fill = rects(drawFrame([&] { button.draw(); }))[0];
        EXPECT_EQ(fill.x, c.x) << c.centerX << c.centerY;
        EXPECT_EQ(fill.y, c.y) << c.centerX << c.centerY;
        // The caption is centred in the moved box.
        Placed p = captionOf(drawFrame([&] { button.draw(); }));
        // Loose bounds suffice, as the exact placement is tested above; a caption left behind in
        // the box at x = 7 would start too far left.
        EXPECT_GT(p.x, c.x);
        EXPECT_LT(p.x, c.x + 100);
        // The centred button's tap area moved with it.
        frame(gui, true, uint16_t(c.x + 50), uint16_t(c.y + 20));
        frame(gui, false);
        EXPECT_TRUE(button.pressed()) << c.centerX << c.centerY;
    }
}

TEST_F(GuiTest, PanelFillsAndOutlinesWithTheReferencedColours) {
    Config& config = Game::get().getConfig();
    GUI gui(320, 240);
    Panel& outlined = gui.add<Panel>(Vector2<float>{10, 20}, Vector2<float>{30, 40}, true,
                                     config.theme.panel, config.theme.panelOutline);
    Panel& plain = gui.add<Panel>(Vector2<float>{50, 20}, Vector2<float>{30, 40}, false,
                                  config.theme.panel, config.theme.panelOutline);
    // References, not copies: a changed theme shows at the next draw.
    config.theme.panel = 0xFF112233;
    config.theme.panelOutline = 0xFF445566;
    uint32_t const f = 0xFF112233;
    uint32_t const o = 0xFF445566;
    EXPECT_EQ(rects(drawFrame([&] { outlined.draw(); })),
              (std::vector<Rect>{{10, 20, 30, 40, 0, f},
                                 {8, 18, 34, 2, 1, o},
                                 {8, 20, 2, 40, 1, o},
                                 {40, 20, 2, 40, 1, o},
                                 {8, 60, 34, 2, 1, o}}));
    // Without the outline flag the fill is the sole rectangle, and it follows the changed theme as
    // well.
    EXPECT_EQ(rects(drawFrame([&] { plain.draw(); })), (std::vector<Rect>{{50, 20, 30, 40, 0, f}}));
}

// The order of add() calls is the drawing order, so a background panel goes in first. It has no
// outline here, which puts the button's fill at index 1.
TEST_F(GuiTest, GuiDrawsWidgetsInTheOrderAdded) {
    Theme const& theme = GUI::getTheme();
    GUI gui(320, 240);
    gui.add<Panel>(Vector2<float>{0, 0}, Vector2<float>{320, 240}, false, theme.panel,
                   theme.panelOutline);
    gui.add<Button>(BOX_POS, BOX_SIZE, String("Play"));
    std::vector<Rect> drawn = rects(drawFrame([&] { gui.draw(); }));
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].colour, theme.panel);
    EXPECT_EQ(drawn[1].colour, theme.button);
}

TEST_F(GuiTest, OutlineLiesOutsideTheBox) {
    std::vector<Rect> drawn = rects(drawFrame([] {
        GUI::drawOutline({110, 6}, {100, 45}, 2, 0xFF0000FF, 1);
    }));
    ASSERT_EQ(drawn.size(), 4u);
    // These start far outside the screen so that the first bar replaces them all; the loop leaves
    // the bounding box of the outline.
    float left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (Rect const& r : drawn) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
        // Nothing inside the box itself.
        bool const overlapsBox = r.x < 210 && r.x + r.w > 110 && r.y < 51 && r.y + r.h > 6;
        // The comparisons are strict, so a bar may touch the box: the left one ends at 108 + 2 =
        // 110, which is not an overlap.
        EXPECT_FALSE(overlapsBox) << r;
        EXPECT_EQ(r.depth, 1.0f);
        EXPECT_EQ(r.colour, 0xFF0000FFu);
    }
    EXPECT_EQ(left, 108);
    EXPECT_EQ(right, 212);
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 53);
    // The frame is closed: the side bars join the top and bottom bars.
    EXPECT_EQ(drawn, (std::vector<Rect>{{108, 4, 104, 2, 1, 0xFF0000FF},
                                        {108, 6, 2, 45, 1, 0xFF0000FF},
                                        {210, 6, 2, 45, 1, 0xFF0000FF},
                                        {108, 51, 104, 2, 1, 0xFF0000FF}}));
}

// A line starts one thickness up and left of the given point and is two thicknesses longer than
// asked. From (20, 100) with length 50 and thickness 3 it starts at (17, 97) and is 56 long, so a
// horizontal and a vertical line with the same start share their corner.
TEST_F(GuiTest, LinesOverhangBothEndsAndSitAboveOrLeftOfTheirStart) {
    std::vector<Rect> drawn = rects(drawFrame([] {
        GUI::drawHLine({145, 10}, 110, 1, 0x64483432, 0);
        GUI::drawVLine({145, 10}, 220, 1, 0x64483432, 0);
        GUI::drawHLine({20, 100}, 50, 3, 0xFFFFFFFF, 1);
        GUI::drawVLine({20, 100}, 50, 3, 0xFFFFFFFF, 1);
    }));
    EXPECT_EQ(drawn, (std::vector<Rect>{{144, 9, 112, 1, 0, 0x64483432},
                                        {144, 9, 1, 222, 0, 0x64483432},
                                        {17, 97, 56, 3, 1, 0xFFFFFFFF},
                                        {17, 97, 3, 56, 1, 0xFFFFFFFF}}));
}

} // namespace
