// Playing: the endless mode, lost when a new piece cannot appear.
#pragma once

#include "states/ingame.h"

class Playing : public Ingame {
public:
    Playing() = default;
    void update(double dt) override;
    void draw(bool bottom) const override;
};
