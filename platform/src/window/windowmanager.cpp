// The check EWMH gives: a window manager names its own window on the root window.
#include "window/windowmanager.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

bool hasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return true; // Wayland and the rest always have a compositor
    }
    Display* d = info.info.x11.display;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success) {
        found = count > 0;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

} // namespace platform
