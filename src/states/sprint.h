// Sprint: clear a number of lines as fast as possible; the finished run becomes a record.
#pragma once

#include <cstdint>

#include "gui/text.h"
#include "replay/recorder.h"
#include "states/ingame.h"
#include "util/string.h"

class Sprint : public Ingame {
public:
    explicit Sprint(unsigned short goal);
    void update(double dt) override;
    void draw(bool bottom) const override;
    // A new sprint with the same goal, from the start wait.
    void reset() override;

    double getSprintTime() const { return sprintTime; }
    uint16_t getGoal() const { return goal; }
    String const& getInfo() const { return info.getText(); }
    // Pieces per second so far; 0 before any time has run.
    double pps() const;

private:
    String infoFormat;
    uint16_t goal;
    Text info;
    double sprintTime = 0;
    double startDelay = 1.0;
    double startTimer = 0;
    // Keeps the current run's replay, written when the run finishes.
    ReplayRecorder recorder;
};
