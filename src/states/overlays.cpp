// Stand-in pause and result overlays: the frozen game behind a veil, and the keys only.
// The menu screens replace this file with the real ones.
#include "states/overlays.h"

#include <utility>

#include "game.h"
#include "gui/text.h"
#include "platform/c2d.h"
#include "platform/hid.h"
#include "states/ingame.h"
#include "states/startscreen.h"
#include "util/sds.h"

namespace {

constexpr uint32_t VEIL = 0xBE000000;

class Overlay : public State {
public:
    Overlay(Ingame& ingame, String title) : ingame(ingame), title(std::move(title)) {
        this->title.setScale({2.0f, 2.0f});
        this->title.align(Text::SCREEN_CENTER, false);
    }

    void draw(bool bottom) const override {
        if (bottom) {
            C2D_TargetClear(game.getBottom(), game.getTheme().background);
            return;
        }
        ingame.draw(false);
        C2D_DrawRectSolid(0.0f, 0.0f, 1.0f, 400.0f, 240.0f, VEIL);
        title.draw(1.0f);
    }

protected:
    Ingame& ingame;
    Text title;
};

class Paused : public Overlay {
public:
    explicit Paused(Ingame& ingame)
        : Overlay(ingame, Game::get().getConfig().getL10n().get("paused.title")) {}
    void update(double) override {
        if (hidKeysDown() & KEY_START) {
            game.popState(false, false);
        }
    }
};

// Game over, and the sprint result once its record is stored: A or B leave the game.
class Results : public Overlay {
public:
    Results(Ingame& ingame, String title) : Overlay(ingame, std::move(title)) {}
    void update(double) override {
        if (hidKeysDown() & (KEY_A | KEY_B)) {
            game.setState(std::make_unique<StartScreen>(), false, false);
        }
    }
};

String sprintTitle(double time) {
    String format = Game::get().getConfig().getL10n().get("results.sprint.time");
    return String(sdscatprintf(sdsempty(), format.c_str(), time));
}

} // namespace

std::unique_ptr<State> makePaused(Ingame& game) {
    return std::make_unique<Paused>(game);
}

std::unique_ptr<State> makeResults(Ingame& game) {
    return std::make_unique<Results>(game, Game::get().getConfig().getL10n().get("results.dead"));
}

std::unique_ptr<State> makeSprintResults(Ingame& game, SavedGame&& record) {
    auto screen = std::make_unique<Results>(game, sprintTitle(record.time));
    Games& games = Game::get().getGames();
    games.push(std::move(record));
    games.save();
    return screen;
}
