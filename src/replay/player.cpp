// ReplayPlayer: the recorded frames fed through the seam into a sprint of their own.
#include "replay/player.h"

#include <cstring>
#include <utility>

#include "states/sprint.h"

class ReplayPlayer::Lend {
public:
    Lend(PlaySettings const& settings, PlaybackSample const& sample) : game(Game::get()) {
        game.lendPlaySettings(&settings);
        playbackSet(&sample);
    }
    ~Lend() {
        game.lendPlaySettings(nullptr);
        playbackSet(nullptr);
    }
    Lend(Lend const&) = delete;
    Lend& operator=(Lend const&) = delete;

private:
    Game& game;
};

ReplayPlayer::ReplayPlayer(Replay replay) : data(std::move(replay)), cursor(data) {
    // The looks are the player's own; everything that shapes play is the replay's.
    settings.config = Game::get().getConfig();
    settings.config.das = data.das;
    settings.config.arr = data.arr;
    settings.config.dropTimer = data.dropTimer;
    for (unsigned a = 0; a < Keybinds::ACTION_COUNT; ++a) {
        settings.binds[a] = data.binds[a];
    }
    // The generator is seeded from the clock with its two low bits set, which every state
    // it reaches has already: the seed deals what the run was dealt.
    PlaybackSample sample;
    sample.clockSet = true;
    sample.timeMs = data.seed;
    Lend lend(settings, sample);
    game = std::make_unique<Sprint>(data.goal);
}

ReplayPlayer::~ReplayPlayer() = default;

bool ReplayPlayer::finished() const {
    return game->getBoard().linesCleared >= data.goal;
}

bool ReplayPlayer::over() const {
    return finished() || cursor.done();
}

bool ReplayPlayer::step() {
    if (over()) {
        return false;
    }
    ReplayFrame const frame = cursor.next();
    PlaybackSample sample;
    sample.held = frame.held;
    sample.down = frame.down;
    sample.up = frame.up;
    sample.touch = frame.touch;
    Game& app = Game::get();
    size_t const depth = app.stateCount();
    {
        Lend lend(settings, sample);
        game->update(frame.dt);
    }
    // The pause screen a recorded START opened: the recording holds only the sprint's own
    // frames, so the next one is the first after the pause.
    while (app.stateCount() > depth && depth > 0) {
        app.popState(false, false);
    }
    return true;
}

double ReplayPlayer::time() const {
    return game->getSprintTime();
}

uint32_t ReplayPlayer::pieces() const {
    return game->getBoard().piecesPlaced;
}

double ReplayPlayer::pps() const {
    return game->pps();
}

bool ReplayPlayer::matchesRecord() const {
    double const t = time();
    double const p = pps();
    return finished() && std::memcmp(&t, &data.record.time, sizeof t) == 0 &&
           std::memcmp(&p, &data.record.pps, sizeof p) == 0 && pieces() == data.pieces;
}
