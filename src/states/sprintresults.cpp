// SprintResults: a finished sprint — its time, and the record stored when this is built.
#include "states/sprintresults.h"

#include <memory>
#include <utility>

#include "game.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/ingame.h"
#include "states/mainmenu.h"
#include "states/sprinttimes.h"
#include "util/sds.h"

namespace {

// The line that says the record is not stored: below the title, within the top screen.
constexpr float NOTICE_Y = 170.0f;
constexpr float NOTICE_WIDTH = 380.0f;
constexpr float NOTICE_SCALE = 0.6f;

// The language file's format takes the time in seconds as its one double.
String titleFor(String const& format, double time) {
    return String(sdscatprintf(sdsempty(), format.c_str(), time));
}

} // namespace

SprintResults::SprintResults(Ingame* ingame, SavedGame&& record, bool replaySaved)
    : GameOverlay(ingame, titleFor(text("results.sprint.time"), record.time), 1.3f),
      replayFailed(!replaySaved), notSaved(text("notsaved"), {0.0f, NOTICE_Y}),
      restart(gui.add<Button>(Vector2<float>{0, 0}, Vector2<float>{150, 60},
                              text("results.restart"), true, true)),
      times(gui.add<Button>(Vector2<float>{0, 15}, Vector2<float>{80, 40},
                            text("results.sprint.times"), true)),
      menu(gui.add<Button>(Vector2<float>{0, float(gui.getHeight() - 55)}, Vector2<float>{100, 45},
                           text("menu"), true)) {
    // Stored at once, whatever the player does next.
    Games& games = game.getGames();
    games.push(std::move(record));
    games.save();
    notSaved.scale(NOTICE_WIDTH, NOTICE_SCALE);
    notSaved.align(Text::CENTER_H, {0.0f, NOTICE_Y}, {float(TOP_SCREEN.x), 0.0f}, false);
}

void SprintResults::draw(bool bottom) const {
    GameOverlay::draw(bottom);
    // The save runs in the background: the line comes when it has failed.
    if (!bottom && (replayFailed || game.getGames().unsaved())) {
        notSaved.draw(1.0f);
    }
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
        Sound::get().play(Sound::BACK);
        game.setState(std::make_unique<MainMenu>(), false, false);
    }
}
