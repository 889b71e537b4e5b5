#include "platform/sdl/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace mj {

namespace {
// A window that has gone makes Xlib's default handler end the program: while the manager's
// window is read, errors only mark the answer as none.
bool g_xFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    g_xFailed = true;
    return 0;
}

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK property, or none.
Window SupportingWindow(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

bool ManagerOnX(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    XSync(display, False);
    g_xFailed = false;
    auto* previous = XSetErrorHandler(NoteXError);
    Window manager = SupportingWindow(display, DefaultRootWindow(display), check);
    bool answers = manager != None && SupportingWindow(display, manager, check) == manager;
    XSync(display, False);
    XSetErrorHandler(previous);
    return answers && !g_xFailed;
}
}  // namespace

bool WindowIsManaged(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return false;
    switch (info.subsystem) {
        case SDL_SYSWM_X11:
            return ManagerOnX(info.info.x11.display);
        case SDL_SYSWM_WAYLAND:
        case SDL_SYSWM_WINDOWS:
        case SDL_SYSWM_COCOA:
            return true;
        default:
            // A console (KMS/DRM), the dummy or offscreen drivers: nothing would answer.
            return false;
    }
}

}  // namespace mj
