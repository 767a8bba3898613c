// ReplayView: the replayed sprint on both screens, with a title and the way back.
#include "states/replayview.h"

#include <utility>

#include "game.h"
#include "gui/screensize.h"
#include "platform/hid.h"
#include "sound.h"
#include "states/sprint.h"
#include "util/sds.h"

namespace {

constexpr Vector2<float> BOTTOM_AREA{float(BOTTOM_SCREEN.x), float(BOTTOM_SCREEN.y)};
// The controls' line, under the tip.
constexpr float CONTROLS_Y = 222.0f;
constexpr float CONTROLS_MAX_SCALE = 0.5f;
constexpr char const* PAUSED_MARK = "\u2016";

} // namespace

// showControls() has to run last: it reads pace and controlsText and fills the controls text, so
// all three must exist by then. The other texts never change, so they are fitted and centred once
// here.
ReplayView::ReplayView(Replay replay)
    : player(std::move(replay)), title(text("replay.title"), {0.0f, 150.0f}),
      tip(text("replay.tip"), {0.0f, 200.0f}, {0.7f, 0.7f}),
      ended(text("replay.finished"), {0.0f, 110.0f}, {0.8f, 0.8f}),
      controlsText(text("replay.controls")), controls(String::empty(), {0.0f, CONTROLS_Y}) {
    title.scale(BOTTOM_AREA.x, 1.0f);
    title.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    tip.scale(BOTTOM_AREA.x, 0.7f);
    tip.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    ended.scale(BOTTOM_AREA.x, 0.8f);
    ended.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
    showControls();
}

// The line is fitted and centred again after each change of text, because its width varies with
// the pace name. In the format, %S takes an sds string and %s a plain C string.
void ReplayView::showControls() {
    controls.setText(String(sdscatfmt(sdsempty(), "%S  %s", controlsText.raw(),
                                      pace.paused() ? PAUSED_MARK : pace.name())));
    controls.scale(BOTTOM_AREA.x, CONTROLS_MAX_SCALE);
    controls.align(Text::CENTER_H, {0.0f, 0.0f}, BOTTOM_AREA, true);
}

void ReplayView::update(double) {
    uint32_t const down = hidKeysDown();
    if (down & KEY_B) {
        game.popState(false, false);
        return;
    }
    // A pause the run asked for opens nothing here and makes no sound.
    unsigned const frames = pace.update(down);
    // With 0 frames the picture stands still; with 3 the run advances three steps in one update. A
    // step() that returns false ends the loop before its events would be played.
    for (unsigned i = 0; i < frames && player.step(); ++i) {
        Sound::get().play(player.events());
    }
    if (down & (ReplayPace::PAUSE | ReplayPace::STEP | ReplayPace::FASTER | ReplayPace::SLOWER)) {
        showControls();
    }
}

void ReplayView::draw(bool bottom) const {
    // Sprint::draw() clears the bottom screen, so the texts have to follow it.
    player.sprint().draw(bottom);
    if (bottom) {
        title.draw(1.0f);
        tip.draw(1.0f);
        // A run can be over without having reached its goal; it then gets no mark.
        if (player.over() && player.finished()) {
            ended.draw(1.0f);
        }
        controls.draw(1.0f);
    }
}
