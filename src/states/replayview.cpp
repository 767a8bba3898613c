// ReplayView: the replayed sprint on both screens, with a title and the way back.
#include "states/replayview.h"

#include <utility>

#include "game.h"
#include "gui/screens.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/sprint.h"

namespace {

constexpr Vector2<float> BOTTOM_AREA{float(BOTTOM_SCREEN.x), float(BOTTOM_SCREEN.y)};

} // namespace

ReplayView::ReplayView(Replay replay)
    : player(std::move(replay)), title(text("replay.title"), {0.0f, 150.0f}),
      tip(text("replay.tip"), {0.0f, 200.0f}, {0.7f, 0.7f}),
      ended(text("replay.finished"), {0.0f, 110.0f}, {0.8f, 0.8f}) {
    title.scale(BOTTOM_AREA.x, 1.0f);
    title.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    tip.scale(BOTTOM_AREA.x, 0.7f);
    tip.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    ended.scale(BOTTOM_AREA.x, 0.8f);
    ended.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
}

void ReplayView::update(double) {
    if (hidKeysDown() & KEY_B) {
        game.popState(false, false);
        return;
    }
    // A pause the run asked for opens nothing here and makes no sound.
    if (player.step()) {
        Sound::get().play(player.events());
    }
}

void ReplayView::draw(bool bottom) const {
    player.sprint().draw(bottom);
    if (bottom) {
        title.draw(1.0f);
        tip.draw(1.0f);
        if (player.over() && player.finished()) {
            ended.draw(1.0f);
        }
    }
}
