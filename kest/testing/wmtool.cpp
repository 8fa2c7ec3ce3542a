// kest_wm: what a window manager does for the tests (Xvfb has none).
//   kest_wm close <window>: closes the window as a click on its close button
//     or a close from the task bar does: a WM_DELETE_WINDOW message, the
//     focus left where it is ("xdotool windowclose" destroys the window).
//   kest_wm unfocus: takes the focus from every window, as a click on
//     another program does.
// Exit code 0 when done; 2 bad arguments, 3 no display, 4 the window does not
// take WM_DELETE_WINDOW.
#include "kest/platform/x11/clientmessage.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace {

int Unfocus(Display* display)
{
    XSetInputFocus(display, DefaultRootWindow(display), RevertToNone, CurrentTime);
    XSync(display, False);
    return 0;
}

int Close(Display* display, Window window)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* offered = nullptr;
    int count = 0;
    bool takesDelete = false;
    if (XGetWMProtocols(display, window, &offered, &count))
    {
        for (int i = 0; i < count; ++i)
            if (offered[i] == deleteWindow) takesDelete = true;
        XFree(offered);
    }
    if (!takesDelete) return 4;

    kest::SendClientMessage(display, window, protocols, static_cast<long>(deleteWindow), CurrentTime);
    XSync(display, False);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";
    Window window = 0;
    if (command == "close" && argc == 3)
    {
        char* end = nullptr;
        window = std::strtoul(argv[2], &end, 0);
        if (!end || *end != '\0' || window == 0) return 2;
    }
    else if (command != "unfocus" || argc != 2)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    const int code = command == "close" ? Close(display, window) : Unfocus(display);
    XCloseDisplay(display);
    return code;
}
