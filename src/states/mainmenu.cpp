// MainMenu: the root screen — logo and version on top, play, settings, records,
// languages and exit below.
#include "states/mainmenu.h"

#include <memory>

#include "commit.h"
#include "game.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "states/gameplay.h"
#include "states/languageselect.h"
#include "states/modeselect.h"
#include "states/sprinttimes.h"
#include "util/sds.h"

namespace {

// The logo is drawn at three times its size from here on the top screen.
constexpr float LOGO_X = 128.0f;
constexpr float LOGO_Y = 48.0f;
constexpr float LOGO_SCALE = 3.0f;

} // namespace

MainMenu::MainMenu()
    : version(String(sdscatprintf(sdsempty(), "v%s-%s", BLOKFAL_VERSION, BLOKFAL_COMMIT)),
              {0.0f, 0.0f}, {0.5f, 0.5f}),
      logo(C2D_SpriteSheetGetImage(game.getImageSheet(), 0)), gui(BOTTOM_SCREEN.x, BOTTOM_SCREEN.y),
      play(gui.add<Button>(Vector2<float>{0, 10}, Vector2<float>{100, 50}, text("mainmenu.play"),
                           true)),
      settings(gui.add<Button>(Vector2<float>{0, 100}, Vector2<float>{100, 50},
                               text("mainmenu.settings"), true)),
      exit(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 50)}, Vector2<float>{100, 40},
                           text("exit"), true)),
      games(gui.add<Button>(Vector2<float>{10, float(gui.getHeight() - 50)}, Vector2<float>{75, 40},
                            text("mainmenu.games"))),
      languages(
          gui.add<Button>(Vector2<float>{float(gui.getWidth() - 90), float(gui.getHeight() - 50)},
                          Vector2<float>{75, 40}, text("mainmenu.languages"))) {
    // Bottom-left of the top screen whatever the font's height.
    version.setPos({3.0f, 240.0f - version.getWH().y - 4.0f});
}

void MainMenu::update(double dt) {
    // The exit button's flag is the one the previous frame's GUI update left.
    if ((hidKeysDown() & KEY_START) || exit.pressed()) {
        game.exit = true;
        return;
    }
    gui.update(dt);
    if (play.pressed()) {
        game.pushState(std::make_unique<ModeSelect>(), false, false);
    } else if (settings.pressed()) {
        game.pushState(std::make_unique<GameplaySettings>(), false, false);
    } else if (games.pressed()) {
        game.pushState(std::make_unique<SprintTimes>(), false, false);
    } else if (languages.pressed()) {
        game.pushState(std::make_unique<LanguageSelect>(), false, false);
    }
}

void MainMenu::draw(bool bottom) const {
    if (bottom) {
        clear(true);
        gui.draw();
        return;
    }
    clear(false);
    C2D_DrawImageAt(logo, LOGO_X, LOGO_Y, 0.0f, nullptr, LOGO_SCALE, LOGO_SCALE);
    version.draw(1.0f);
}
