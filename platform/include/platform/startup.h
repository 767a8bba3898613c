// Start-up at the seam: whether the first frame waits for what loads in the background.
#pragma once

// True where the first frame waits for the background loads (headless runs, so that a
// script's run always shows the same screens); false in a window, whose first picture
// comes at once and takes a late load's notice when the load ends.
bool startupWaitsForLoads();
