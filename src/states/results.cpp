// Results: the game-over overlay — restart the same mode or go back to the menu.
#include "states/results.h"

#include <memory>

#include "game.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/ingame.h"
#include "states/mainmenu.h"

// Offers a restart or the main menu once a game is lost. Restart resets the game through the
// pointer given here and then pops the overlay, so the same game object plays on. The menu button
// and B both set a new MainMenu instead.
Results::Results(Ingame* ingame)
    : GameOverlay(ingame, text("results.dead"), 2.0f),
      restart(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() / 3 - 10)},
                              Vector2<float>{150, 60}, text("results.restart"), true)),
      menu(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 55)}, Vector2<float>{100, 45},
                           text("menu"), true)) {}

void Results::update(double dt) {
    gui.update(dt);
    if (restart.pressed()) {
        ingame->reset();
        game.popState(false, true);
        return;
    }
    if (menu.pressed() || (hidKeysDown() & KEY_B)) {
        Sound::get().play(Sound::BACK);
        game.setState(std::make_unique<MainMenu>(), false, false);
    }
}
