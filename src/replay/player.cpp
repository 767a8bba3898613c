// ReplayPlayer: the recorded frames, as FrameInputs, into a sprint of their own.
#include "replay/player.h"

#include <cstring>
#include <utility>

#include "states/sprint.h"

namespace {

PlayRules rulesOf(Replay const& replay) {
    return PlayRules{replay.das, replay.arr, replay.dropTimer, replay.binds};
}

} // namespace

// The generator is seeded with its two low bits set, which every state it reaches has
// already: the seed deals what the run was dealt.
ReplayPlayer::ReplayPlayer(Replay replay)
    : data(std::move(replay)), cursor(data),
      replayed(std::make_unique<Sprint>(data.goal, rulesOf(data), data.seed)) {}

ReplayPlayer::~ReplayPlayer() = default;

bool ReplayPlayer::finished() const {
    return replayed->getBoard().linesCleared >= data.goal;
}

bool ReplayPlayer::over() const {
    return finishPlayed || cursor.done();
}

PlayEvents const& ReplayPlayer::events() const {
    return replayed->getRound().events();
}

bool ReplayPlayer::step() {
    if (over()) {
        return false;
    }
    ReplayFrame const frame = cursor.next();
    FrameInput in;
    in.down = frame.down;
    in.held = frame.held;
    in.up = frame.up;
    in.touch = frame.touch;
    in.dt = frame.dt;
    // A recorded START asked for the pause screen, which the recording leaves out: the
    // next frame is the first after it.
    if (replayed->play(in).has(PlayEvents::FINISHED)) {
        finishPlayed = true;
        // What the finish computes, shown where the live run showed its progress.
        replayed->showProgress({replayed->getBoard().linesCleared, time(), pps()});
    }
    return true;
}

double ReplayPlayer::time() const {
    return replayed->getSprintTime();
}

uint32_t ReplayPlayer::pieces() const {
    return replayed->getBoard().piecesPlaced;
}

double ReplayPlayer::pps() const {
    return replayed->pps();
}

bool ReplayPlayer::matchesRecord() const {
    double const t = time();
    double const p = pps();
    return finished() && std::memcmp(&t, &data.record.time, sizeof t) == 0 &&
           std::memcmp(&p, &data.record.pps, sizeof p) == 0 && pieces() == data.pieces;
}
