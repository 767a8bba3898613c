// The game's entry: called by the host once the device layer is set up.
#pragma once

// Runs the frame loop until the game exits or the system closes it; the exit status.
int blokfalMain();
