// The application main loop.
#pragma once

// Called once per frame; true while the application may run, false once the system
// (window closed, SIGINT, SIGTERM, end of a headless run) asks it to close.
bool aptMainLoop();
