// ReplayView: watching a sprint's replay, at the pace the viewer sets, until B.
#pragma once

#include "gui/text.h"
#include "replay/pace.h"
#include "replay/player.h"
#include "replay/replay.h"
#include "state.h"

class ReplayView : public State {
public:
    explicit ReplayView(Replay replay);
    // B (the live button) ends watching; otherwise the recorded frames the pace asks for
    // (one a frame unless paused, stepped or sped up), heard as they were played. The last
    // frame stays on screen once the run is over.
    void update(double dt) override;
    // The replayed sprint as it was drawn, and on the bottom screen a title, the tip and
    // the pace's controls; after the finish, the mark that the replay has ended.
    void draw(bool bottom) const override;

private:
    // The pace's buttons, then the pace (or the pause mark).
    void showControls();

    ReplayPlayer player;
    ReplayPace pace;
    Text title;
    Text tip;
    Text ended;
    String controlsText;
    Text controls;
};
