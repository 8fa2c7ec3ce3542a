// kest_xdnd_source <window> <path>...: a drag source for the tests. It
// drags the files (as a "text/uri-list") onto the window as a file manager
// would: enter, a position over the window's middle, the drop once the
// window accepts, the list when the window asks for it. Exit code 0 when the
// window finished the drop and accepted it; 2 bad arguments, 3 no display,
// 4 the window is not XdndAware, 5 refused, 6 no answer within 30 s.
#include "kest/platform/x11/clientmessage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Percent-encodes everything outside the unreserved characters and "/".
std::string PathToUri(const std::string& path)
{
    static const char* const HEX = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path)
    {
        // The byte is unsigned, so isalnum gets a valid argument and the shift below gives an
        // index from 0 to 15. A space (0x20) becomes %20, and a UTF-8 letter is encoded byte by
        // byte.
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri += static_cast<char>(c);
        else
        {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 15];
        }
    }
    return uri;
}

// The atoms are interned once per connection. False creates a name the server doesn't know yet, so
// the program also works when no drag has used these names before.
struct SAtoms
{
    explicit SAtoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)), enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)), status(XInternAtom(d, "XdndStatus", False)),
          drop(XInternAtom(d, "XdndDrop", False)), finished(XInternAtom(d, "XdndFinished", False)),
          selection(XInternAtom(d, "XdndSelection", False)), copy(XInternAtom(d, "XdndActionCopy", False)),
          uriList(XInternAtom(d, "text/uri-list", False))
    {
    }
    Atom aware, enter, position, status, drop, finished, selection, copy, uriList;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    // Base 0 takes the window id in decimal or, with 0x in front, in hexadecimal.
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    std::string list;
    for (int i = 2; i < argc; ++i) list += PathToUri(argv[i]) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    const SAtoms atoms(display);

    // The window may be mapped a moment before it says it takes drops: the
    // property is waited for (a busy machine), not read once.
    bool aware = false;
    long version = 0;
    const auto awareBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!aware && std::chrono::steady_clock::now() < awareBy)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Reads a single item and only if its type is ATOM. A missing property or one of another
        // type gives count 0, and the loop tries again.
        aware = XGetWindowProperty(display, target, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count,
                                   &remaining, &data) == Success &&
                data && count == 1;
        // Xlib returns format 32 data as an array of long, also where a long has 64 bits, hence
        // the cast. The value has to be read before XFree.
        version = aware ? *reinterpret_cast<long*>(data) : 0;
        if (data) XFree(data);
        if (!aware) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!aware || version < 5)
    {
        XCloseDisplay(display);
        return 4;
    }

    // This window is never mapped. It exists to own the selection and to receive the target's
    // answers.
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Ownership has to stand before the drop is sent, because the server passes the target's
    // request for the list to the selection's owner.
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

    XWindowAttributes attributes;
    XGetWindowAttributes(display, target, &attributes);
    int rootX = 0, rootY = 0;
    Window child = None;
    // Positions travel in root coordinates. The middle of a 1024 x 768 window whose corner is at
    // (10, 20) is (512, 384) inside it and (522, 404) on the root.
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &rootX, &rootY, &child);

    // The top byte of the second long holds the protocol version, 5. Bit 0 stays clear: the types
    // are in the message itself, here one, and the other two slots stay 0.
    kest::SendClientMessage(display, target, atoms.enter, static_cast<long>(source), 5L << 24,
                            static_cast<long>(atoms.uriList));
    // x goes into the upper 16 bits and y into the lower ones: (522, 404) is sent as 522 * 65536 +
    // 404 = 34210196.
    kest::SendClientMessage(display, target, atoms.position, static_cast<long>(source), 0,
                            (long(rootX) << 16) | rootY, CurrentTime, static_cast<long>(atoms.copy));

    // 6 also means "no result yet": the loop runs while it stands, and it is what remains when the
    // deadline passes.
    int code = 6;
    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && code == 6)
    {
        // XNextEvent blocks when the queue is empty, which would keep the loop from seeing its
        // deadline.
        if (!XPending(display))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped)
        {
            // Bit 0 of the status is the target's yes or no. After the first yes, dropped keeps
            // later statuses from sending a second drop.
            if (!(event.xclient.data.l[1] & 1))
                code = 5;
            else
            {
                dropped = true;
                kest::SendClientMessage(display, target, atoms.drop, static_cast<long>(source), 0, CurrentTime);
            }
        }
        else if (event.type == SelectionRequest)
        {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply = XEvent();
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor that the conversion failed. It is replaced only after the
            // list has been stored, so a request for another type is still answered.
            reply.xselection.property = None;
            if (request.target == atoms.uriList && request.property != None)
            {
                // The list must be on the requestor's window before the notification goes out,
                // since the requestor reads it on that event. With format 8 the length counts
                // bytes.
                XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished)
            code = (event.xclient.data.l[1] & 1) ? 0 : 5;
    }
    XDestroyWindow(display, source);
    XCloseDisplay(display);
    return code;
}
