// Sprint: the start wait, the clock, the progress text, restart, finish and loss.
#include "states/sprint.h"

#include <ctime>
#include <utility>

#include "config/games.h"
#include "game.h"
#include "platform/hid.h"
#include "states/overlays.h"
#include "util/sds.h"

Sprint::Sprint(unsigned short goal) : infoFormat(text("sprint.info")), goal(goal) {
    info.setPos({10.0f, 10.0f});
    recorder.start(getStartState(), goal);
}

double Sprint::pps() const {
    // A running frame of dt 0 (the host's very first frame can be one) would divide by 0.
    return sprintTime > 0 ? board.piecesPlaced / sprintTime : 0.0;
}

void Sprint::update(double dt) {
    recorder.frame(dt);
    unsigned long const keysDown = hidKeysDown();
    if (keysDown & KEY_SELECT) {
        reset();
        return;
    }
    if (keysDown & KEY_START) {
        // Opens the pause screen; the clock does not run in this frame.
        Ingame::update(dt);
        return;
    }
    // Checked before the loss, so a goal reached by a dead spawn still counts.
    if (board.linesCleared >= goal) {
        SavedGame record;
        record.time = sprintTime;
        record.pps = pps();
        record.date = static_cast<int64_t>(std::time(nullptr));
        record.lines = goal;
        recorder.finish(record, board.piecesPlaced);
        game.pushState(makeSprintResults(*this, std::move(record)), false, false);
        return;
    }
    if (piece.dead) {
        game.pushState(makeResults(*this), false, false);
        return;
    }
    if (startTimer < startDelay) {
        startTimer += dt;
        return;
    }
    // The clock runs before the piece, so the frame of the last clear is counted.
    sprintTime += dt;
    info.setText(String(sdscatprintf(sdsempty(), infoFormat.c_str(), board.linesCleared,
                                     static_cast<unsigned>(goal), sprintTime, pps())));
    Ingame::update(dt);
}

void Sprint::draw(bool bottom) const {
    Ingame::draw(bottom);
    if (bottom) {
        clear(true);
        info.draw(1.0f);
    }
}

void Sprint::reset() {
    Ingame::reset();
    info.setText(String::empty());
    sprintTime = 0;
    startTimer = 0;
    recorder.start(getStartState(), goal);
}
