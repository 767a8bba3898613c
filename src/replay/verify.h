// Verifying a replay file without a window: the host's --verify-replay.
#pragma once

#include <cstddef>

// Plays the replay in `data` (the bytes of the file `name`) to its end and prints the
// recomputed time, pieces and pieces per second. Returns 0 when they are the record's to
// the bit, 1 when they differ, 2 (one line on stderr) when the bytes are not a replay this
// program can play. Builds the Game; the host gives it an SD folder of its own.
int verifyReplay(char const* data, size_t size, char const* name);
