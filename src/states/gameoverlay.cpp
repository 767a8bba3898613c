// GameOverlay: what the pause and result screens share — the frozen game behind a veil.
#include "states/gameoverlay.h"

#include <utility>

#include "game.h"
#include "gui/screensize.h"
#include "platform/c2d.h"
#include "states/ingame.h"

namespace {

// Black at alpha 190.
constexpr uint32_t VEIL = 0xBE000000;

} // namespace

GameOverlay::GameOverlay(Ingame* ingame, String title, float titleScale)
    : ingame(ingame), title(std::move(title), {0.0f, 0.0f}, {titleScale, titleScale}),
      gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y) {
    this->title.align(Text::SCREEN_CENTER, false);
}

void GameOverlay::draw(bool bottom) const {
    if (bottom) {
        clear(true);
        gui.draw();
        return;
    }
    // The game is not updated underneath, so it shows as it was when this opened.
    ingame->draw(false);
    C2D_DrawRectSolid(0.0f, 0.0f, 1.0f, float(TOP_SCREEN.x), float(TOP_SCREEN.y), VEIL);
    title.draw(1.0f);
}
