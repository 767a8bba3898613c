// Paused: the pause overlay — restart, resume (also by most keys) or back to the menu.
#include "states/paused.h"

#include <memory>

#include "game.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/ingame.h"
#include "states/mainmenu.h"

namespace {

// Newly pressed masks in this range resume: B up to ZR alone, but not A, touch or the
// sticks.
constexpr u32 RESUME_MIN = KEY_B;
constexpr u32 RESUME_MAX = KEY_ZR;

} // namespace

Paused::Paused(Ingame* ingame)
    : GameOverlay(ingame, text("paused.title"), 2.0f),
      restart(gui.add<Button>(Vector2<float>{0, 6}, Vector2<float>{100, 45},
                              text("results.restart"), true)),
      resume(gui.add<Button>(Vector2<float>{0, 0}, Vector2<float>{200, 115}, text("paused.resume"),
                             true, true)),
      menu(gui.add<Button>(Vector2<float>{0, 190}, Vector2<float>{100, 45}, text("menu"), true)) {}

void Paused::update(double dt) {
    gui.update(dt);
    if (restart.pressed()) {
        ingame->reset();
        game.popState(false, false);
        return;
    }
    u32 const down = hidKeysDown();
    if (resume.pressed() || (down >= RESUME_MIN && down <= RESUME_MAX)) {
        Sound::get().play(Sound::PAUSE);
        game.popState(false, false);
        return;
    }
    if (menu.pressed()) {
        game.setState(std::make_unique<MainMenu>(), false, false);
    }
}
