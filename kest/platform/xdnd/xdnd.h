// Files dragged onto the window from a file manager. SDL 1.2 has no drop
// events, so the window speaks the X drag-and-drop protocol (XDND, version
// 5) itself: it advertises itself with the XdndAware property, accepts a
// drag that offers "text/uri-list" with the copy action, asks the source
// for the list on the drop, and hands each local file ("file://" URIs,
// percent-decoded) to its listener. The X events reach it as SDL's system
// window-manager events, on the SDL window's own X connection.
//
// Not owned: the display and the windows. Main thread only.
#ifndef KEST_PLATFORM_XDND_XDND_H
#define KEST_PLATFORM_XDND_XDND_H

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace kest {

// The local paths of a "text/uri-list": one URI a line (CR LF or LF),
// comments ("#") and URIs of other schemes or other hosts left out.
std::vector<std::string> ParseUriList(const std::string& text);

// "file:///a%20b" or "file://localhost/a%20b" gives "/a b"; anything else,
// or a path holding a NUL byte, gives the empty text.
std::string FileUriToPath(const std::string& uri);

class CXdndReceiver
{
public:
    typedef std::function<void(const std::string& path)> DropHandler;

    explicit CXdndReceiver(DropHandler onDrop);

    // Advertises the window (the top-level one the window manager sees) and
    // takes the dropped data into it; again for a new display or window.
    void Attach(Display* display, Window window);
    bool IsAttachedTo(Display* display, Window window) const;

    // True when the event belonged to the protocol (then nobody else needs it).
    bool HandleEvent(const XEvent& event);

private:
    void OnEnter(const XClientMessageEvent& message);
    void OnPosition(const XClientMessageEvent& message);
    void OnDrop(const XClientMessageEvent& message);
    void OnSelection(const XSelectionEvent& selection);
    void SendToSource(Atom type, long l1, long l2, long l3, long l4);
    void Finish(bool accepted);
    bool OffersUriList(const XClientMessageEvent& message) const;

    DropHandler myOnDrop;
    Display* myDisplay;
    Window myWindow;
    Window mySource;
    bool myAccepted;
    bool myWaitingForData;
    Atom myXdndAware, myXdndEnter, myXdndPosition, myXdndStatus, myXdndLeave, myXdndDrop, myXdndFinished;
    Atom myXdndSelection, myXdndTypeList, myXdndActionCopy, myUriList, myProperty;
};

} // namespace kest

#endif
