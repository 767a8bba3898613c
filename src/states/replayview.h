// ReplayView: watching a sprint's replay, one recorded frame per frame, until B.
#pragma once

#include "gui/text.h"
#include "replay/player.h"
#include "replay/replay.h"
#include "state.h"

class ReplayView : public State {
public:
    explicit ReplayView(Replay replay);
    // B (the live button) ends watching; otherwise the next recorded frame, heard as it
    // was played. The last frame stays on screen once the run is over.
    void update(double dt) override;
    // The replayed sprint as it was drawn, and on the bottom screen a title and the tip;
    // after the finish, the mark that the replay has ended.
    void draw(bool bottom) const override;

private:
    ReplayPlayer player;
    Text title;
    Text tip;
    Text ended;
};
