// FrameInput: the one place play reads the buttons and the touch.
#include "game/frameinput.h"

FrameInput FrameInput::read(double dt) {
    FrameInput in;
    in.down = hidKeysDown();
    in.held = hidKeysHeld();
    in.up = hidKeysUp();
    hidTouchRead(&in.touch);
    in.dt = dt;
    return in;
}
