// SprintResults: a finished sprint — its time, and the record stored when this is built.
#include "states/sprintresults.h"

#include <memory>
#include <utility>

#include "game.h"
#include "platform/hid.h"
#include "states/ingame.h"
#include "states/mainmenu.h"
#include "states/sprinttimes.h"
#include "util/sds.h"

namespace {

L10n const& texts() {
    return Game::get().getConfig().getL10n();
}

// The language file's format takes the time in seconds as its one double.
String titleFor(double time) {
    String format = texts().get("results.sprint.time");
    return String(sdscatprintf(sdsempty(), format.c_str(), time));
}

} // namespace

SprintResults::SprintResults(Ingame* ingame, SavedGame&& record)
    : GameOverlay(ingame, titleFor(record.time), 1.3f),
      restart(gui.add<Button>(Vector2<float>{0, 0}, Vector2<float>{150, 60},
                              texts().get("results.restart"), true, true)),
      times(gui.add<Button>(Vector2<float>{0, 15}, Vector2<float>{80, 40},
                            texts().get("results.sprint.times"), true)),
      menu(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 55)}, Vector2<float>{100, 45},
                           texts().get("menu"), true)) {
    // Stored at once, whatever the player does next.
    Games& games = game.getGames();
    games.push(std::move(record));
    games.save();
}

void SprintResults::update(double dt) {
    gui.update(dt);
    if (times.pressed()) {
        game.pushState(std::make_unique<SprintTimes>(), false, false);
        return;
    }
    if (restart.pressed()) {
        ingame->reset();
        game.popState(false, true);
        return;
    }
    if (menu.pressed() || (hidKeysDown() & KEY_B)) {
        game.setState(std::make_unique<MainMenu>(), false, false);
    }
}
