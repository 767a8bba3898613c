// StartScreen: a placeholder first screen; A plays, X sprints 40 lines, START exits.
#include "states/startscreen.h"

#include <memory>

#include "game.h"
#include "platform/hid.h"
#include "states/playing.h"
#include "states/sprint.h"

// Both captions are parsed once into one text buffer, and draw only reads them, choosing screen,
// caption, scale and width by its flag. The glyphs of title and hint live in buf, so it is deleted
// only with the screen itself. update turns newly pressed buttons into an exit flag or the next
// state.
StartScreen::StartScreen() {
    buf = C2D_TextBufNew(64);
    C2D_TextParse(&title, buf, "Blokfal");
    C2D_TextParse(&hint, buf, "START: exit");
    C2D_TextOptimize(&title);
    C2D_TextOptimize(&hint);
}

StartScreen::~StartScreen() {
    C2D_TextBufDelete(buf);
}

void StartScreen::update(double) {
    u32 const down = hidKeysDown();
    // One branch at most runs per update: START wins over A, and A over X.
    if (down & KEY_START) {
        game.exit = true;
    } else if (down & KEY_A) {
        game.setState(std::make_unique<Playing>(), false, false);
    } else if (down & KEY_X) {
        game.setState(std::make_unique<Sprint>(40), false, false);
    }
}

void StartScreen::draw(bool bottom) const {
    Theme const& theme = game.getTheme();
    C2D_TargetClear(bottom ? game.getBottom() : game.getTop(), theme.background);
    C2D_Text const& text = bottom ? hint : title;
    float scale = bottom ? 1.0f : 2.0f;
    float w = 0;
    float h = 0;
    C2D_TextGetDimensions(&text, scale, scale, &w, &h);
    // The screens differ in width but share the height of 240; a title 200 wide starts at (400 -
    // 200) * 0.5 = 100.
    float screenWidth = bottom ? 320.0f : 400.0f;
    C2D_DrawText(&text, C2D_WithColor, (screenWidth - w) * 0.5f, (240.0f - h) * 0.5f, 1.0f, scale,
                 scale, theme.text);
}
