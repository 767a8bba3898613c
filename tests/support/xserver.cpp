// Xvfb started on a display number of its own choosing, with a small window manager, and
// its screen read with XGetImage.
#include "support/xserver.h"

#include "support/process.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

namespace {

// True once a window manager has announced itself on the root window.
bool managed(std::string const& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        return false;
    }
    // Asking with only-if-exists set returns None until some client has created this atom, so on a
    // fresh server None already means that no window manager has announced itself.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The call also succeeds for a property that is not set and then reports zero items, so
        // the count decides, not the return value.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success) {
            found = count > 0;
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    XCloseDisplay(d);
    return found;
}

// The first window under `w` (itself included) titled `title`; None when there is none.
Window titled(Display* d, Window w, std::string const& title) {
    char* name = nullptr;
    // A window without a name leaves the pointer null, so that is tested before the comparison
    // with the title.
    bool const match = XFetchName(d, w, &name) != 0 && name != nullptr && title == name;
    if (name != nullptr) {
        XFree(name);
    }
    if (match) {
        return w;
    }
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(d, w, &root, &parent, &children, &count) != 0) {
        // Depth first, stopping at the first match. Window managers put a program's window inside
        // a frame window of their own, so the one sought may lie deeper than the root's direct
        // children.
        for (unsigned int i = 0; i < count && found == None; ++i) {
            found = titled(d, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

} // namespace

// The display name is stored last, so every early return leaves ok() false with the reason in
// problem. The server has to report its display before the window manager can be pointed at it.
XServer::XServer(int width, int height, bool windowManager) {
    if (access("/usr/bin/Xvfb", X_OK) != 0 ||
        (windowManager && access("/usr/bin/evilwm", X_OK) != 0)) {
        problem = "Xvfb or evilwm is not installed (./run installs them)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        problem = "no pipe";
        return;
    }
    // The window manager needs a core font: the server's own "fixed". Without -noreset the
    // server starts over whenever its last client leaves, which takes long enough for the
    // window manager's connection to fail.
    pid = spawn({.command = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                             std::to_string(width) + "x" + std::to_string(height) + "x24",
                             "-nolisten", "tcp", "-fp", "built-ins", "-noreset"}});
    // With this copy of the write end closed, a server that exits without reporting ends the pipe,
    // and the poll below returns at once instead of waiting out its 60 seconds.
    close(fds[1]);
    char buf[16] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (pid > 0 && poll(&p, 1, 60000) == 1) {
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        buf[n > 0 ? n : 0] = '\0';
    }
    close(fds[0]);
    // The buffer starts zeroed, so a failed start, a timeout and an empty read all end here.
    if (buf[0] < '0' || buf[0] > '9') {
        problem = "Xvfb did not report a display";
        return;
    }
    // atoi stops at the newline after the number: "7\n" becomes ":7".
    const std::string display = std::string(":") + std::to_string(std::atoi(buf));
    if (windowManager) {
        wm = spawn({.command = {"/usr/bin/evilwm", "-fn", "fixed"}, .env = {"DISPLAY=" + display}});
        bool up = false;
        // 3000 tries with 20 ms between them wait at least a minute; a failed spawn ends the loop
        // before the first try.
        for (int i = 0; i < 3000 && wm > 0 && !up; ++i) {
            up = managed(display);
            if (!up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (!up) {
            problem = "the window manager did not come up on " + display;
            return;
        }
    }
    name = display;
}

// The window manager is a client of the server, so it is stopped first. Either id is still -1 when
// the constructor returned before starting that process.
XServer::~XServer() {
    stop(wm);
    stop(pid);
}

std::vector<uint32_t> XServer::grab(int& width, int& height) const {
    std::vector<uint32_t> out;
    // Zeroed first, so a failure gives a size of 0 × 0 to go with the empty vector.
    width = height = 0;
    Display* d = XOpenDisplay(name.c_str());
    if (d == nullptr) {
        return out;
    }
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attrs{};
    XGetWindowAttributes(d, root, &attrs);
    XImage* image =
        XGetImage(d, root, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
    if (image != nullptr) {
        width = attrs.width;
        height = attrs.height;
        out.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned long const p = XGetPixel(image, x, y); // 0xRRGGBB on a 24-bit screen
                // Swaps red and blue and sets alpha: 0x112233 becomes 0xFF332211, which lies in
                // little-endian memory as the R, G, B, A bytes savePng hands to SDL.
                out[size_t(y) * size_t(width) + size_t(x)] =
                    0xFF000000u | uint32_t((p >> 16) & 0xFF) | uint32_t(p & 0xFF00) |
                    uint32_t((p & 0xFF) << 16);
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

bool windowOrigin(SDL_Window* window, int& x, int& y) {
    x = y = -1;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set ahead of the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // This is SDL's own connection, so it is not closed here.
    Display* d = info.info.x11.display;
    Window child = 0;
    return XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &x, &y,
                                 &child) != 0;
}

bool savePng(std::string const& path, std::vector<uint32_t> const& pixels, int width, int height) {
    // The surface uses these pixels in place and wants them writable, so the copy must outlive it.
    std::vector<uint32_t> copy = pixels;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    bool const ok = s != nullptr && IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool askToClose(std::string const& display, std::string const& title) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        return false;
    }
    Window const w = titled(d, DefaultRootWindow(d), title);
    if (w != None) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, so the program itself gets the request.
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
    }
    XCloseDisplay(d);
    // True means the window was found and asked, not that it has closed.
    return w != None;
}

} // namespace testsupport
