// Playing: the endless mode, lost when a new piece cannot appear.
#pragma once

#include "states/ingame.h"

class Playing : public Ingame {
public:
    Playing() : Ingame(0) {}
    void draw(bool bottom) const override;
};
