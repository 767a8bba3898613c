// A test screen with buttons, a panel and all seven blocks (textured, flat, ghosts), checked in
// its screenshot. Set BLOKFAL_SCREENSHOT_DIR to keep the PNG.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "gui/button.h"
#include "gui/colorstextures.h"
#include "gui/gui.h"
#include "gui/panel.h"
#include "gui/text.h"
#include "platform/testhooks.h"
#include "state.h"
#include "support/picture.h"
#include "support/support.h"

using testsupport::blend;
using testsupport::channel;
using testsupport::nearColour;
using testsupport::Picture;

namespace {

// Edge of a drawn block in pixels; being odd, it has a true centre pixel at offset 5, which the
// test samples.
constexpr unsigned CELL = 11;
constexpr float BLOCKS_X = 150;
// Twice CELL, so an 11 px gap follows each block: type 0 covers x 150 to 160 and type 1 starts at
// 172, which leaves x 166 as plain background. The seventh block ends at x 292, inside the 400 px
// screen.
constexpr float BLOCK_STEP = 22;
// Rows of blocks on the top screen: (textures on, ghost).
struct Row {
    char const* label;
    bool textured;
    bool ghost;
    float y;
};
constexpr Row ROWS[] = {
    {"textured", true, false, 70},
    {"textured ghost", true, true, 100},
    {"flat", false, false, 130},
    {"flat ghost", false, true, 160},
};

float blockX(unsigned type) {
    return BLOCKS_X + type * BLOCK_STEP;
}

// Button boxes on the bottom screen.
constexpr Vector2<float> PLAY_POS{60, 30};
// The test's touch lands at (160, 110), inside this box (y 90 to 134) and clear of the other two,
// which end at y 74 and start at y 150.
constexpr Vector2<float> HELD_POS{60, 90};
constexpr Vector2<float> LONG_POS{60, 150};
constexpr Vector2<float> BUTTON_SIZE{200, 45};
constexpr Vector2<float> PANEL_POS{10, 10};
constexpr Vector2<float> PANEL_SIZE{300, 220};

// Scene laid out from the constants above. The test picks its sample pixels from the same
// constants, so moving an item moves its checks too.
class ToolkitScene : public State {
public:
    ToolkitScene() : gui(320, 240), title("Blokfal toolkit", {0, 8}, {0.8f, 0.8f}) {
        Theme const& theme = GUI::getTheme();
        // The panel covers the area of all three buttons, so it is added before them; the test
        // expects button colours at points inside the panel.
        gui.add<Panel>(PANEL_POS, PANEL_SIZE, true, theme.panel, theme.panelOutline);
        gui.add<Button>(PLAY_POS, BUTTON_SIZE, String("Play"), true);
        gui.add<Button>(HELD_POS, BUTTON_SIZE, String("Held"));
        gui.add<Button>(LONG_POS, BUTTON_SIZE, String("A rather long caption that must shrink"));
        title.align(Text::CENTER_H, {0, 0}, {400, 0}, false);
        for (Row const& row : ROWS) {
            labels.emplace_back(String(row.label), Vector2<float>{10, row.y - 2},
                                Vector2<float>{0.5f, 0.5f});
        }
    }
    void update(double dt) override { gui.update(dt); }
    void draw(bool bottom) const override {
        Theme const& theme = GUI::getTheme();
        // One call draws one screen, and the bottom one is done after the widgets.
        if (bottom) {
            C2D_TargetClear(game.getBottom(), theme.background);
            gui.draw();
            return;
        }
        C2D_TargetClear(game.getTop(), theme.background);
        title.draw(1);
        for (Text const& label : labels) {
            label.draw(1);
        }
        for (Row const& row : ROWS) {
            // A setting of the whole game, not an argument of drawBlock, so it is set before each
            // row's blocks. After a frame it keeps the last row's value, false.
            game.getConfig().useTextures = row.textured;
            for (unsigned type = 0; type < 7; type++) {
                Textures::drawBlock({blockX(type), row.y}, CELL, type, row.ghost);
            }
        }
    }

private:
    GUI gui;
    Text title;
    std::vector<Text> labels;
};

// The sheet's source image of each piece type, by its sheet index.
std::string spritePng(unsigned type) {
    // The position in this list is the piece type; the number in a file name is not. Type 3, for
    // example, is 00-j.
    static char const* const FILES[] = {"01-i", "06-o", "03-l", "00-j", "02-s", "04-t", "05-z"};
    return testsupport::sourceDir() + "/assets/sprites/" + FILES[type] + ".png";
}

class GuiScreenshotTest : public testsupport::DeviceTest {
protected:
    std::string screenshotPath() {
        std::string const kept = testsupport::keptScreenshot("gui_toolkit");
        return kept.empty() ? tmp / "gui_toolkit.png" : kept;
    }
    testsupport::TempDir tmp;
};

// Steps one frame with a finger down, saves both screens as one picture, and compares single
// pixels with colours worked out from the theme and the sprite files.
TEST_F(GuiScreenshotTest, ButtonsPanelAndBlocksLookAsDrawn) {
    Game& game = Game::get();
    game.setState(std::make_unique<ToolkitScene>(), false, false);
    // The finger rests on the second button, so it shows held.
    testsupport::stepFrame(0, 1.0 / 60.0, true, HELD_POS.x + 100, HELD_POS.y + 20);
    std::string const path = screenshotPath();
    ASSERT_TRUE(host::writeScreenshot(path));
    std::cout << "screenshot: " << path << "\n";

    Picture shot(path);
    ASSERT_TRUE(shot.ok()) << IMG_GetError();
    // The 400 x 240 top screen sits above the 320 x 240 bottom one, which is centred: (400 - 320)
    // / 2 gives the 40 px used below.
    ASSERT_EQ(shot.width(), 400);
    ASSERT_EQ(shot.height(), 480);
    Theme const& theme = GUI::getTheme();

    // Top screen: every block's centre pixel.
    for (Row const& row : ROWS) {
        for (unsigned type = 0; type < 7; type++) {
            int const x = int(blockX(type)) + 5;
            int const y = int(row.y) + 5;
            uint32_t const drawn = shot.at(x, y);
            uint32_t expected;
            if (row.textured) {
                Picture sprite(spritePng(type));
                ASSERT_TRUE(sprite.ok()) << spritePng(type);
                uint32_t source = sprite.at(5, 5);
                if (row.ghost) {
                    // A textured ghost keeps the sprite's colour and scales its alpha by 100/255
                    // in whole numbers: 255 becomes 100, 128 becomes 50.
                    unsigned const alpha = channel(source, 3) * 100 / 255;
                    source = (source & 0x00FFFFFF) | (alpha << 24);
                }
                // The screen was cleared to the background before the blocks were drawn, so a
                // translucent pixel mixes with that colour.
                expected = blend(source, theme.background);
            } else {
                expected = blend(Textures::getColor(type, row.ghost), theme.background);
            }
            EXPECT_TRUE(nearColour(drawn, expected)) << row.label << ", type " << type;
        }
    }
    // Between blocks the background shows.
    EXPECT_TRUE(nearColour(shot.at(int(blockX(0)) + 16, int(ROWS[0].y) + 5), theme.background));

    // Bottom screen: 40 px in from the left, 240 px down.
    auto bottom = [&](float x, float y) { return shot.at(40 + int(x), 240 + int(y)); };
    // Comes to 60, equal to PLAY_POS.x, so a centred Play button and one placed by its position
    // coincide.
    float const playX = (320 - BUTTON_SIZE.x) * 0.5f;
    // The point (14, 14) is in the panel's corner, above the first button's top at y 30.
    EXPECT_TRUE(nearColour(bottom(PANEL_POS.x + 4, PANEL_POS.y + 4), theme.panel));
    // One pixel left of the box: outlines lie outside the given position and size.
    EXPECT_TRUE(nearColour(bottom(PANEL_POS.x - 1, 120), theme.panelOutline));
    EXPECT_TRUE(nearColour(bottom(playX + 3, PLAY_POS.y + 3), theme.button));
    EXPECT_TRUE(nearColour(bottom(playX - 1, PLAY_POS.y + 20), theme.buttonOutline));
    EXPECT_TRUE(nearColour(bottom(HELD_POS.x + 3, HELD_POS.y + 3), theme.buttonHeld));
    EXPECT_TRUE(nearColour(bottom(LONG_POS.x + 3, LONG_POS.y + 3), theme.button));
    // Each caption puts light pixels inside its box, and only inside it.
    for (Vector2<float> pos : {Vector2<float>{playX, PLAY_POS.y}, HELD_POS, LONG_POS}) {
        int light = 0;
        for (int y = 0; y < int(BUTTON_SIZE.y); y++) {
            for (int x = 0; x < int(BUTTON_SIZE.x); x++) {
                // Adds one for each pixel whose first channel is above 150.
                light += channel(bottom(pos.x + x, pos.y + y), 0) > 150;
            }
        }
        EXPECT_GT(light, 20) << "caption at y " << pos.y;
        // Row 22 is the middle of the 45 rows, so a caption too wide for its button would be
        // likely to show here, 2 px from the left edge.
        EXPECT_LT(channel(bottom(pos.x + 2, pos.y + 22), 0), 100) << "no caption at the edge";
    }
}

} // namespace
