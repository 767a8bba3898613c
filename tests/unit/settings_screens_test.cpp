// The specialised widgets and the settings, key binding and language screens in-process:
// what each widget draws and does, the screens' layouts, and that no text of these screens
// runs out of its button, panel or screen in any shipped language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/l10n.h"
#include "game.h"
#include "gui/gui.h"
#include "gui/integerinputfield.h"
#include "gui/languagebutton.h"
#include "gui/text.h"
#include "gui/togglebutton.h"
#include "platform/testhooks.h"
#include "states/gameplay.h"
#include "states/keybindselect.h"
#include "states/languageselect.h"
#include "states/visual.h"
#include "support/drawlog.h"
#include "support/support.h"
#include "unit/gui_frame.h"

using guitest::drawFrame;
using guitest::scanTouch;
using testsupport::DrawnImage;
using testsupport::DrawnRect;
using testsupport::DrawnText;
using testsupport::images;
using testsupport::rects;
using testsupport::stepFrame;
using testsupport::texts;

namespace {

// A tap: touched in one frame, lifted in the next, the GUI updated after each scan.
void tap(GUI& gui, uint16_t x, uint16_t y) {
    // A widget acts on the lift, so one scan is not enough: the first update sees the touch begin,
    // the second sees it end. Each scan needs its own update, or the GUI would miss one of the two
    // states.
    scanTouch(true, x, y);
    gui.update(1.0 / 60);
    scanTouch(false);
    gui.update(1.0 / 60);
}

// Width and height of a drawn text, measured as the game measures it.
Vector2<float> size(DrawnText const& t) {
    return Text(String(t.text.c_str()), {t.x, t.y}, {t.sx, t.sy}).getWH();
}

class WidgetTest : public testsupport::DeviceTest {};

// ---- widgets ----

TEST_F(WidgetTest, AToggleShowsItsNameAndWordAndFlipsOnATap) {
    GUI gui(320, 240);
    // The box covers x 102 to 217 and y 75 to 105, so the taps at (160, 90) land inside it and the
    // one at (5, 5) does not.
    ToggleButton& toggle = gui.add<ToggleButton>(Vector2<float>{102, 75}, Vector2<float>{115, 30},
                                                 String("Textures"), false);
    auto caption = [&] { return texts(drawFrame([&] { gui.draw(); }))[0].text; };
    EXPECT_EQ(caption(), "Textures: Off");
    EXPECT_FALSE(toggle.getValue());
    tap(gui, 160, 90);
    EXPECT_EQ(caption(), "Textures: On");
    EXPECT_TRUE(toggle.getValue());
    tap(gui, 160, 90);
    EXPECT_FALSE(toggle.getValue());
    tap(gui, 5, 5); // outside
    EXPECT_FALSE(toggle.getValue());
}

TEST_F(WidgetTest, TheToggleWordsComeFromTheLanguage) {
    Game::get().loadLanguage(String("de_DE"));
    GUI gui(320, 240);
    gui.add<ToggleButton>(Vector2<float>{102, 75}, Vector2<float>{115, 30}, String("Texturen"),
                          true);
    // The expected word is read from the loaded language itself, so a changed translation does not
    // break the test.
    EXPECT_EQ(texts(drawFrame([&] { gui.draw(); }))[0].text,
              "Texturen: " + std::string(Game::get().getConfig().getL10n().get("on").c_str()));
}

using MsField = IntegerInputField<uint16_t, 4>;

TEST_F(WidgetTest, AFieldShowsItsValueAndSuffixSmallAndCentredVertically) {
    GUI gui(320, 240);
    MsField& field =
        gui.add<MsField>(Vector2<float>{15, 35}, Vector2<float>{155, 25}, String("ms"));
    field.setValue(200);
    std::vector<std::string> log = drawFrame([&] { gui.draw(); });
    std::vector<DrawnRect> box = rects(log);
    ASSERT_EQ(box.size(), 1u); // no outline
    EXPECT_EQ(box[0], (DrawnRect{15, 35, 155, 25, 0, GUI::getTheme().inputField}));
    std::vector<DrawnText> text = texts(log);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "200ms");
    EXPECT_EQ(text[0].x, 18.0f);
    EXPECT_EQ(text[0].sx, 0.5f);
    EXPECT_EQ(text[0].sy, 0.5f);
    EXPECT_EQ(text[0].depth, 1.0f);
    // The middle of the text must lie at 47.5, half of the 25 px height below the top at 35. The y
    // depends on the measured text height, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(text[0].y + size(text[0]).y / 2, 35 + 12.5f);
}

TEST_F(WidgetTest, ATapOpensTheKeyboardAndAPlainNumberIsTaken) {
    struct Case {
        char const* typed;
        bool cancel;
        // What the field must hold after the lift; 7, the value it starts with, means that the
        // answer was not taken.
        uint16_t value;
    };
    // Leading zeros are dropped. A sign, a space or a trailing letter rejects the whole answer
    // even though it was confirmed: "5x" leaves 7, not 5.
    std::vector<Case> const cases = {
        {"0042", false, 42}, {"9999", false, 9999}, {"0", false, 0},  {"", true, 7},
        {"-1", false, 7},    {" 5", false, 7},      {"5x", false, 7},
    };
    for (Case const& c : cases) {
        GUI gui(320, 240);
        MsField& field =
            gui.add<MsField>(Vector2<float>{15, 85}, Vector2<float>{290, 25}, String("ms"));
        field.setValue(7);
        // Queued before the touch, because the keyboard is opened and answered inside the update
        // that follows the lift.
        host::pushKeyboardAnswer(c.typed, c.cancel);
        scanTouch(true, 100, 97);
        gui.update(1.0 / 60);
        EXPECT_EQ(rects(drawFrame([&] { gui.draw(); }))[0].colour, GUI::getTheme().inputFieldHeld);
        EXPECT_EQ(field.getValue(), 7) << "opened before the lift";
        scanTouch(false);
        gui.update(1.0 / 60);
        EXPECT_EQ(field.getValue(), c.value) << "\"" << c.typed << "\"";
        EXPECT_EQ(texts(drawFrame([&] { gui.draw(); }))[0].text, std::to_string(c.value) + "ms");
    }
}

TEST_F(WidgetTest, ALanguageButtonShowsItsFlagAndCodeAndSetsTheChoice) {
    GUI gui(320, 240);
    // The button writes its code into this string when tapped, so the string has to live as long
    // as the GUI is being updated.
    String choice("en_US");
    gui.add<LanguageButton>(Vector2<float>{100, 45}, Vector2<float>{80, 25}, String("ja_JP"),
                            choice);
    std::vector<std::string> log = drawFrame([&] { gui.draw(); });
    std::vector<DrawnImage> flag = images(log);
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0].sheet, "romfs:/gfx/images.t3x");
    EXPECT_EQ(flag[0].index, L10n::getFlag(String("ja_JP")));
    EXPECT_EQ(flag[0].x, 103.0f);
    EXPECT_EQ(flag[0].y, 45 + (25 - 11) * 0.5f);
    EXPECT_EQ(flag[0].depth, 1.0f);
    EXPECT_EQ(flag[0].tint, "-");
    std::vector<DrawnText> code = texts(log);
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].text, "ja_JP");
    // 140 is the middle of the button, 100 + 80 / 2; the code is centred 9.5 px further on, at
    // 149.5.
    EXPECT_FLOAT_EQ(code[0].x + size(code[0]).x / 2, 140 + 9.5f); // right of the flag
    EXPECT_LE(code[0].sx, 0.635f);

    tap(gui, 140, 57);
    EXPECT_EQ(choice, String("ja_JP"));
    tap(gui, 140, 57);
    EXPECT_EQ(choice, String("ja_JP"));
}

// ---- screens ----

class ScreenTest : public testsupport::DeviceTest {
protected:
    std::vector<std::string> show(std::unique_ptr<State> screen) {
        Game::get().setState(std::move(screen), false, false);
        return stepFrame();
    }
    // The binding buttons: 80 x 25 boxes at depth 0 on the bottom screen, in drawing order.
    static std::vector<DrawnRect> bindBoxes(std::vector<std::string> const& log) {
        std::vector<DrawnRect> out;
        for (DrawnRect const& r : rects(log, "bottom")) {
            // Buttons are recognised by exact size and depth alone. If their size changes, this
            // list comes back empty and the layout tests fail.
            if (r.w == 80 && r.h == 25 && r.depth == 0) {
                out.push_back(r);
            }
        }
        return out;
    }
};

TEST_F(ScreenTest, KeybindButtonsStandInColumnsUnderTheirLabels) {
    std::vector<std::string> log = show(std::make_unique<KeybindSelect>());
    // A row takes the label's height plus 35 px: 12 + 35 = 47, which puts the buttons at y 15, 62,
    // 109 and 156.
    std::vector<DrawnRect> boxes = bindBoxes(log);
    std::vector<std::pair<float, float>> at;
    for (DrawnRect const& r : boxes) {
        at.push_back({r.x, r.y});
    }
    // Labels 12 px high and none wider than 90: four, then three at x 100.
    EXPECT_EQ(at, (std::vector<std::pair<float, float>>{
                      {10, 15}, {10, 62}, {10, 109}, {10, 156}, {100, 15}, {100, 62}, {100, 109}}));
    std::vector<std::string> const labels = {"Move Left", "Rotate Left", "Hold",     "Rotate Right",
                                             "Hard Drop", "Move Right",  "Soft Drop"};
    for (size_t i = 0; i < labels.size(); ++i) {
        // Labels are looked up by their string, not by their place in the log; without this flag a
        // label that is not drawn would pass unnoticed.
        bool found = false;
        for (DrawnText const& t : texts(log, "bottom")) {
            if (t.text == labels[i]) {
                found = true;
                // A label starts 3 px left of its button and ends 3 px above it: a 12 px label
                // over the button at (10, 15) starts at x 7 and covers y 0 to 12.
                EXPECT_EQ(t.x, boxes[i].x - 3) << labels[i];
                EXPECT_FLOAT_EQ(t.y + size(t).y, boxes[i].y - 3) << labels[i];
                EXPECT_EQ(t.sx, 0.4f);
            }
        }
        EXPECT_TRUE(found) << labels[i];
    }
}

TEST_F(ScreenTest, LanguageButtonsFillColumnsOfFiveInCodeOrder) {
    std::vector<std::string> log = show(std::make_unique<LanguageSelect>());
    std::vector<DrawnRect> boxes = bindBoxes(log); // the language buttons are 80 x 25 too
    std::vector<std::string> codes;
    for (DrawnText const& t : texts(log, "bottom")) {
        // Keeps the codes, which are drawn at a scale of 0.635 or less, and leaves out the larger
        // texts of the screen.
        if (t.sx <= 0.635f) {
            codes.push_back(t.text);
        }
    }
    ASSERT_EQ(boxes.size(), 12u);
    ASSERT_EQ(codes.size(), 12u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Integer division gives the column and the remainder the row: button 7 is in column 1,
        // row 2, at x 100 and y 80.
        EXPECT_EQ(boxes[i].x, 10.0f + 90 * (i / 5)) << codes[i];
        EXPECT_EQ(boxes[i].y, 10.0f + 35 * (i % 5)) << codes[i];
    }
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

// No text of the new screens runs out of the box it is drawn in (the smallest filled box
// under its top-left corner), or out of its screen, in any language.
TEST_F(ScreenTest, NoTextOverflowsItsBoxInAnyLanguage) {
    struct Screen {
        char const* name;
        std::function<std::unique_ptr<State>()> make;
    };
    std::vector<Screen> const screens = {
        {"gameplay", [] { return std::make_unique<GameplaySettings>(); }},
        {"visual", [] { return std::make_unique<VisualSettings>(); }},
        {"keybinds", [] { return std::make_unique<KeybindSelect>(); }},
        {"languages", [] { return std::make_unique<LanguageSelect>(); }},
    };
    float const e = 0.01f;
    for (String const& code : L10n::getCodes()) {
        // Has to come before the screens are made, or their text could still be in the previous
        // language.
        Game::get().loadLanguage(code);
        for (Screen const& screen : screens) {
            std::vector<std::string> log = show(screen.make());
            for (DrawnText const& t : texts(log)) {
                Vector2<float> const wh = size(t);
                // Starts as the whole screen, 400 px wide at the top and 320 at the bottom, so a
                // text with no filled box beneath it is still held to the screen's edges.
                DrawnRect box(0, 0, t.target == "top" ? 400 : 320, 240, 0, 0);
                for (DrawnRect const& r : rects(log, t.target)) {
                    // The text's top-left corner decides, as its far edges are what is being
                    // tested. A key label starts 3 px left of its button, so that button does not
                    // count as its box.
                    bool const under = r.depth == 0 && r.x <= t.x + e && r.y <= t.y + e &&
                                       t.x < r.x + r.w && t.y < r.y + r.h;
                    // Where boxes are nested the smallest wins, whatever the drawing order: for a
                    // text on a button inside a panel, the button.
                    if (under && r.w * r.h < box.w * box.h) {
                        box = r;
                    }
                }
                EXPECT_TRUE(t.x >= box.x - e && t.y >= box.y - e &&
                            t.x + wh.x <= box.x + box.w + e && t.y + wh.y <= box.y + box.h + e)
                    << code.c_str() << " " << screen.name << ": \"" << t.text << "\" at (" << t.x
                    << ", " << t.y << ") " << wh.x << " x " << wh.y << " in " << box;
            }
        }
    }
}

// ---- layouts that need language files of their own ----

// A romfs with the build's sheets and English, plus the given language files.
class OwnRomfsTest : public ::testing::Test {
protected:
    // The fixture initialises nothing by itself, so this call must come first in a test, ahead of
    // anything that uses Game. Each pair is a file name and its JSON text.
    void start(std::vector<std::pair<std::string, std::string>> const& files) {
        namespace fs = std::filesystem;
        fs::copy(testsupport::buildRomfs() + "/gfx", romfs / "gfx", fs::copy_options::recursive);
        testsupport::makeDirs(romfs / "lang");
        fs::copy(testsupport::buildRomfs() + "/lang/en_US.json", romfs / "lang/en_US.json");
        for (auto const& [name, text] : files) {
            testsupport::writeFile(romfs / ("lang/" + name), text);
        }
        // Last, so that the complete set of sheets and languages is in place when the game starts.
        host::initForTest(sd.path(), romfs.path());
    }
    testsupport::TempDir sd, romfs;
};

TEST_F(OwnRomfsTest, FourLanguagesStandInOneColumn) {
    // The names are given out of code order, so the sorted result below cannot come from the order
    // of writing.
    start({{"da_DK.json", "{}"}, {"bg_BG.json", "{}"}, {"zz_ZZ.json", "{}"}});
    Game::get().setState(std::make_unique<LanguageSelect>(), false, false);
    std::vector<std::string> log = stepFrame();
    std::vector<std::pair<std::string, float>> at;
    for (DrawnText const& t : texts(log, "bottom")) {
        if (t.sx <= 0.635f) {
            at.push_back({t.text, 0});
        }
    }
    std::vector<DrawnImage> flags = images(log, "bottom");
    ASSERT_EQ(flags.size(), 4u);
    std::vector<std::string> const order = {"bg_BG", "da_DK", "en_US", "zz_ZZ"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(at[i].first, order[i]);
        EXPECT_EQ(flags[i].x, 13.0f);
        // 10 is the first button's top, 35 the step from row to row, and 7 the margin (25 - 11) /
        // 2 that centres the flag in its button.
        EXPECT_EQ(flags[i].y, 10 + 35.0f * i + 7);
    }
    EXPECT_EQ(flags[3].index, 13u); // a code without a flag of its own
}

TEST_F(OwnRomfsTest, TheWidestLabelSpacesEveryLaterColumn) {
    // Two-line labels (24 px): three to a column. The first column's widest label is far
    // wider than 90 px; the second column's are narrow.
    std::string const wide = "Wide wide wide wide wide wide wide";
    // The escaped n reaches the file as a JSON line break. The wide label has a second line too,
    // so all seven labels are equally high and the rows stay even.
    start({{"xx_XX.json", "{\"keybindselect.left\": \"" + wide +
                              "\\nx\","
                              "\"keybindselect.rotateccw\": \"a\\nb\", \"keybindselect.hold\": "
                              "\"a\\nb\", \"keybindselect.rotatecw\": \"a\\nb\","
                              "\"keybindselect.harddrop\": \"a\\nb\", \"keybindselect.right\": "
                              "\"a\\nb\", \"keybindselect.softdrop\": \"a\\nb\"}"}});
    Game::get().loadLanguage(String("xx_XX"));
    // Measured at 0.4, the scale the screen draws its labels with, so m is the width the layout
    // has to make room for.
    float const m = Text(String(wide.c_str()), {0, 0}, {0.4f, 0.4f}).getWH().x;
    // At 90 px or less the usual column step would apply and the test would show nothing.
    ASSERT_GT(m, 90.0f);
    Game::get().setState(std::make_unique<KeybindSelect>(), false, false);
    std::vector<DrawnRect> boxes;
    for (DrawnRect const& r : rects(stepFrame(), "bottom")) {
        if (r.w == 80 && r.h == 25 && r.depth == 0) {
            boxes.push_back(r);
        }
    }
    ASSERT_EQ(boxes.size(), 7u);
    // Each step is the widest label so far plus 10 px: 10, then 10 + m + 10, then 20 + m + m + 10.
    // The second column's narrow labels do not bring the step back down.
    float const xs[] = {10, 10, 10, 20 + m, 20 + m, 20 + m, 30 + 2 * m};
    // The row step is the label's 24 px plus 35, so 59.
    float const ys[] = {15, 74, 133, 15, 74, 133, 15};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(boxes[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(boxes[i].y, ys[i]) << i;
    }
}

} // namespace
