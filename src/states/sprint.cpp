// Sprint: the recorded run, the progress text, and the record at the finish.
#include "states/sprint.h"

#include <ctime>
#include <utility>

#include "config/games.h"
#include "game.h"
#include "sound.h"
#include "states/overlays.h"

// Runs a sprint one frame at a time, either live or as a replay. Live, update() reads the input,
// records it, hands it to play() and passes the resulting events to react(). A replay enters at
// play() directly, so it records nothing and opens no result screen. Whenever a run restarts, live
// decides whether a new recording begins.
Sprint::Sprint(unsigned short goal) : Ingame(goal), infoFormat(text("sprint.info")), live(true) {
    info.setPos({10.0f, 10.0f});
    recorder.start(getStartState(), goal, round.getRules());
}

Sprint::Sprint(unsigned short goal, PlayRules const& rules, uint64_t seed)
    : Ingame(rules, seed, goal), infoFormat(text("sprint.info")), live(false) {
    info.setPos({10.0f, 10.0f});
}

void Sprint::update(double dt) {
    FrameInput const in = FrameInput::read(dt);
    // Recorded before it is played, because this very frame may finish the run, and react() then
    // closes the recording.
    recorder.frame(in);
    react(play(in));
}

PlayEvents const& Sprint::play(FrameInput const& in) {
    PlayEvents const& events = round.step(in);
    // A restart wins over a running clock, so the text just emptied is not refilled in the same
    // frame.
    if (events.has(PlayEvents::RESTARTED)) {
        restarted();
    } else if (events.has(PlayEvents::CLOCK_RAN)) {
        showProgress(round.progress());
    }
    return events;
}

void Sprint::showProgress(Round::Progress const& progress) {
    // Formatted into buffers kept from frame to frame: a running sprint allocates nothing.
    infoLine.setFormatted(infoFormat.c_str(), progress.lines, static_cast<unsigned>(getGoal()),
                          progress.time, progress.pps);
    info.copyText(infoLine);
}

void Sprint::react(PlayEvents const& events) {
    if (!events.has(PlayEvents::FINISHED)) {
        Ingame::react(events);
        return;
    }
    Sound::get().play(events);
    SavedGame record;
    record.time = getSprintTime();
    record.pps = pps();
    record.date = static_cast<int64_t>(std::time(nullptr));
    record.lines = getGoal();
    // The recorder needs the filled record, so this comes before the record is moved away.
    bool const replaySaved = recorder.finish(record, getBoard().piecesPlaced);
    game.pushState(makeSprintResults(*this, std::move(record), replaySaved), false, false);
}

void Sprint::draw(bool bottom) const {
    Ingame::draw(bottom);
    if (bottom) {
        clear(true);
        info.draw(1.0f);
    }
}

void Sprint::reset() {
    // restarted() reads the start state for the new recording, so the game must be reset first.
    Ingame::reset();
    restarted();
}

void Sprint::restarted() {
    info.setText(String::empty());
    if (live) {
        recorder.start(getStartState(), getGoal(), round.getRules());
    }
}
