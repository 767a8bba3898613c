// LoadFailed: tells the player that a save file could not be read; a tap on "ok" dismisses it.
#include "states/loadfailed.h"

#include "game.h"
#include "gui/screensize.h"
#include "util/sds.h"

namespace {

constexpr float MESSAGE_MAX_SCALE = 0.6f;
// The button is a square, the GUI's width less 100 on both sides.
constexpr float BUTTON_SIDE = BOTTOM_SCREEN.x - 100.0f;

} // namespace

LoadFailed::LoadFailed(FailType type, bool heldBack)
    : message(heldBack ? String(sdscatfmt(sdsempty(), "%S\n\n%S", text(FAILTYPE_TO_KEY[type]).raw(),
                                          text("loadfailed.heldback").raw()))
                       : text(FAILTYPE_TO_KEY[type])),
      gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      button(gui.add<Button>(Vector2<float>{50.0f, 10.0f}, Vector2<float>{BUTTON_SIDE, BUTTON_SIDE},
                             text("ok"), true, true)) {
    message.scale(BOTTOM_SCREEN.x - 10.0f, MESSAGE_MAX_SCALE);
    message.align(Text::SCREEN_CENTER, false);
}

void LoadFailed::update(double dt) {
    gui.update(dt);
    if (button.pressed()) {
        game.popState(false, false);
    }
}

void LoadFailed::draw(bool bottom) const {
    clear(bottom);
    if (bottom) {
        gui.draw();
    } else {
        message.draw(1.0f);
    }
}
