// The web backend: the canvas shown in the page's <canvas>, the page's keyboard, mouse,
// touch and gamepads, real time paced by the browser's animation frames.
#pragma once

#include <memory>

#include "host/backend.h"

namespace platform {

// Needs the page's script (platform/web/page.js) loaded before the program starts.
std::unique_ptr<Backend> makeWebBackend(u64 wallMsAtStart);
// In a page, a headless run (the page's query gave --headless) shown on the page's canvas
// as it goes; elsewhere (node) `run` itself.
std::unique_ptr<Backend> showInPage(std::unique_ptr<Backend> run);

} // namespace platform
