// Sprint: clear a number of lines as fast as possible; the finished run becomes a record.
#pragma once

#include <cstdint>

#include "game/frameinput.h"
#include "gui/text.h"
#include "replay/recorder.h"
#include "states/ingame.h"
#include "util/string.h"

class Sprint : public Ingame {
public:
    // A run under the live settings, recorded for its replay.
    explicit Sprint(unsigned short goal);
    // A run replayed under its own rules from the generator state it began with; it
    // records nothing.
    Sprint(unsigned short goal, PlayRules const& rules, uint64_t seed);
    void update(double dt) override;
    void draw(bool bottom) const override;
    // A new sprint with the same goal, from the start wait.
    void reset() override;

    // One frame of the run on this input, with the progress text it shows; no screen opens.
    PlayEvents const& play(FrameInput const& in);
    // Shows this progress in the progress text.
    void showProgress(Round::Progress const& progress);

    double getSprintTime() const { return round.getSprintTime(); }
    uint16_t getGoal() const { return round.getGoal(); }
    String const& getInfo() const { return info.getText(); }
    // Pieces per second so far; 0 before any time has run.
    double pps() const { return round.pps(); }

protected:
    // The finish builds the record and opens the result screen; the rest as any game.
    void react(PlayEvents const& events) override;

private:
    // What a new run starts with: an empty progress text and, live, a new recording.
    void restarted();

    String infoFormat;
    String infoLine; // the info text of this frame
    Text info;
    bool live;
    // Keeps the current run's replay, written when the run finishes.
    ReplayRecorder recorder;
};
