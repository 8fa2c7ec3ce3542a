/*
 * Takes a drag from its first message to calls of the drop handler with local paths. Attach
 * advertises the window and interns the atoms; HandleEvent then routes the events to the handlers
 * for enter, position, drop and selection, which share mySource, myAccepted and myWaitingForData.
 * The list comes later than the drop: OnDrop asks for it, OnSelection reads it, closes the
 * exchange through Finish and then hands out the paths. Positions, drops and leaves from a window
 * other than the one that entered last change nothing.
 */
#include "kest/platform/xdnd/xdnd.h"
#include "kest/platform/x11/clientmessage.h"

#include <X11/Xatom.h>


namespace kest {

namespace {

const long XDND_VERSION = 5;
// A list longer than this is not a list a person dragged.
const long MAX_LIST_WORDS = 256 * 1024;

// Gives -1 for anything but a hex digit, which lets the decoder tell an escape from a plain
// percent sign.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string FileUriToPath(const std::string& uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return std::string();
    std::string rest = uri.substr(scheme.size());
    const std::string::size_type slash = rest.find('/');
    if (slash == std::string::npos) return std::string();
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::string();
    std::string path;
    for (std::string::size_type i = slash; i < rest.size(); ++i)
    {
        const char c = rest[i];
        // Both digits must exist. "%2C" gives 2 * 16 + 12 = 44, a comma; in a trailing "%4" i + 2
        // equals the size, and the text is kept as it is.
        if (c == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0)
        {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        }
        else
            path += c;
    }
    // "%00" decodes to a NUL, at which a C file function would cut the path short and open another
    // file.
    if (path.find('\0') != std::string::npos) return std::string();
    return path;
}

std::vector<std::string> ParseUriList(const std::string& text)
{
    std::vector<std::string> paths;
    std::string::size_type start = 0;
    while (start < text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a line feed, end is the text's size, so start passes it and the
        // loop ends.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string path = FileUriToPath(line);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

// The atoms get no value until Attach; HandleEvent returns before it reads them while no window is
// set.
CXdndReceiver::CXdndReceiver(DropHandler onDrop)
    : myOnDrop(std::move(onDrop)), myDisplay(nullptr), myWindow(None), mySource(None), myAccepted(false),
      myWaitingForData(false)
{
}

// Drops the state of a drag under way. A null display or None as the window detaches: HandleEvent
// then takes no event.
void CXdndReceiver::Attach(Display* display, Window window)
{
    myDisplay = display;
    myWindow = window;
    mySource = None;
    myAccepted = false;
    myWaitingForData = false;
    if (!display || window == None) return;
    myXdndAware = XInternAtom(display, "XdndAware", False);
    myXdndEnter = XInternAtom(display, "XdndEnter", False);
    myXdndPosition = XInternAtom(display, "XdndPosition", False);
    myXdndStatus = XInternAtom(display, "XdndStatus", False);
    myXdndLeave = XInternAtom(display, "XdndLeave", False);
    myXdndDrop = XInternAtom(display, "XdndDrop", False);
    myXdndFinished = XInternAtom(display, "XdndFinished", False);
    myXdndSelection = XInternAtom(display, "XdndSelection", False);
    myXdndTypeList = XInternAtom(display, "XdndTypeList", False);
    myXdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    myUriList = XInternAtom(display, "text/uri-list", False);
    myProperty = XInternAtom(display, "KEST_XDND_DATA", False);
    // A long, because Xlib reads format 32 data as an array of long whatever its size.
    const long version = XDND_VERSION;
    XChangeProperty(display, window, myXdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XFlush(display);
}

bool CXdndReceiver::IsAttachedTo(Display* display, Window window) const
{
    return myDisplay == display && myWindow == window;
}

bool CXdndReceiver::HandleEvent(const XEvent& event)
{
    if (!myDisplay || myWindow == None) return false;
    if (event.type == SelectionNotify)
    {
        // Answers for another window or selection, such as a clipboard paste, are left to the
        // caller.
        if (event.xselection.requestor != myWindow || event.xselection.selection != myXdndSelection)
            return false;
        OnSelection(event.xselection);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == myXdndEnter)
        OnEnter(message);
    else if (message.message_type == myXdndPosition)
        OnPosition(message);
    else if (message.message_type == myXdndDrop)
        OnDrop(message);
    else if (message.message_type == myXdndLeave)
    {
        // While the list is on its way the source is kept, as Finish still has to answer it.
        if (static_cast<Window>(message.data.l[0]) == mySource && !myWaitingForData) mySource = None;
    }
    else
        return false;
    return true;
}

bool CXdndReceiver::OffersUriList(const XClientMessageEvent& message) const
{
    // Bit 0: more than three types, listed on the source window.
    if (!(message.data.l[1] & 1))
    {
        // Up to three types travel in the message itself, in the longs 2 to 4; unused slots are 0
        // and match no atom.
        for (int i = 2; i < 5; ++i)
            if (static_cast<Atom>(message.data.l[i]) == myUriList) return true;
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(myDisplay, static_cast<Window>(message.data.l[0]), myXdndTypeList, 0, 1024, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        data && format == 32)
    {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == myUriList;
    }
    if (data) XFree(data);
    return found;
}

void CXdndReceiver::OnEnter(const XClientMessageEvent& message)
{
    // A new enter replaces a drag that never ended. The types are checked here because position
    // and drop messages don't carry them.
    mySource = static_cast<Window>(message.data.l[0]);
    myWaitingForData = false;
    myAccepted = OffersUriList(message);
}

void CXdndReceiver::OnPosition(const XClientMessageEvent& message)
{
    if (static_cast<Window>(message.data.l[0]) != mySource) return;
    // Accepted anywhere in the window: ask for every move (bit 1) with an
    // empty rectangle.
    SendToSource(myXdndStatus, myAccepted ? 3 : 0, 0, 0, myAccepted ? static_cast<long>(myXdndActionCopy) : 0);
}

void CXdndReceiver::OnDrop(const XClientMessageEvent& message)
{
    if (static_cast<Window>(message.data.l[0]) != mySource) return;
    if (!myAccepted)
    {
        // A refused drop is answered too, so that the source need not wait for a timeout.
        Finish(false);
        return;
    }
    myWaitingForData = true;
    // Removes what an earlier transfer may have left, so that OnSelection can't take it for the
    // new list.
    XDeleteProperty(myDisplay, myWindow, myProperty);
    XConvertSelection(myDisplay, myXdndSelection, myUriList, myProperty, myWindow,
                      static_cast<Time>(message.data.l[2]));
    XFlush(myDisplay);
}

void CXdndReceiver::OnSelection(const XSelectionEvent& selection)
{
    if (!myWaitingForData) return;
    myWaitingForData = false;
    std::string text;
    bool ok = false;
    if (selection.property != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so at most 1 MiB is read. True deletes the property once
        // it has been read to its end.
        if (XGetWindowProperty(myDisplay, myWindow, myProperty, 0, MAX_LIST_WORDS, True, AnyPropertyType, &type,
                               &format, &count, &remaining, &data) == Success &&
            data && format == 8)
        {
            text.assign(reinterpret_cast<const char*>(data), count);
            ok = true;
        }
        if (data) XFree(data);
    }
    // The source is released before the handlers run, so a slow one doesn't hold it up.
    Finish(ok);
    if (!ok) return;
    for (const std::string& path : ParseUriList(text))
        if (myOnDrop) myOnDrop(path);
}

void CXdndReceiver::Finish(bool accepted)
{
    SendToSource(myXdndFinished, accepted ? 1 : 0, accepted ? static_cast<long>(myXdndActionCopy) : 0, 0, 0);
    // Cleared after the send, which needs it; later messages of this drag no longer match.
    mySource = None;
    myAccepted = false;
}

void CXdndReceiver::SendToSource(Atom type, long l1, long l2, long l3, long l4)
{
    if (mySource == None) return;
    SendClientMessage(myDisplay, mySource, type, static_cast<long>(myWindow), l1, l2, l3, l4);
}

} // namespace kest
