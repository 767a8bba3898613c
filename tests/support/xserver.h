// A private X server (Xvfb) for the window tests, and pictures read back from its screen.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace testsupport {

class XServer {
public:
    // Starts Xvfb with one screen of width × height, and with `windowManager` a small
    // window manager on it (fullscreen needs one); ok() says whether both came up.
    XServer(int width, int height, bool windowManager = true);
    ~XServer();
    XServer(XServer const&) = delete;
    XServer& operator=(XServer const&) = delete;
    bool ok() const { return !name.empty(); }
    // Why it did not come up.
    std::string const& error() const { return problem; }
    // ":N", for DISPLAY.
    std::string const& display() const { return name; }

    // The whole screen as 0xAABBGGRR pixels (alpha 255), row by row; empty on failure.
    std::vector<uint32_t> grab(int& width, int& height) const;

private:
    pid_t pid = -1, wm = -1;
    std::string name, problem;
};

// Where an SDL window's inside starts on its X screen (past any frame the window manager
// drew around it), as the X server says; false (and -1, -1) when it cannot tell.
bool windowOrigin(SDL_Window* window, int& x, int& y);

// Asks the window titled `title` on `display` to close, as a window manager's close button
// does (WM_DELETE_WINDOW); false when there is no such window.
bool askToClose(std::string const& display, std::string const& title);

// Writes 0xAABBGGRR pixels as a PNG (to look at what a window test saw).
bool savePng(std::string const& path, std::vector<uint32_t> const& pixels, int width, int height);

} // namespace testsupport
