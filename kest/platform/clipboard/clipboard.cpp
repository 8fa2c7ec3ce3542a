/*
 * Chooses between an installed clipboard and the system one, and reads the latter through an X11
 * selection request. ReadSystemClipboardText checks for an SDL window on X11, then asks the
 * selection's owner for each text format in turn through Convert. The owner answers by storing the
 * text in a property of that window and sending an event, which Convert polls for.
 */
#include "kest/platform/clipboard/clipboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace kest {

namespace {

class CSystemClipboard : public IClipboard
{
public:
    std::string GetText() override { return ReadSystemClipboardText(); }
};

// Returned by reference so that SetClipboard can assign through it. As a local static it is ready
// even when first used during static initialization.
IClipboard*& Installed()
{
    static IClipboard* clipboard = nullptr;
    return clipboard;
}

// Far more than any line a user pastes; a bigger answer is cut here.
const long MAX_WORDS = 256 * 1024;
const int WAIT_MS = 500;

// One conversion of the selection to target; false when the owner refuses
// it or does not answer before the deadline.
bool Convert(Display* display, Window window, Atom selection, Atom target, Atom property,
             std::chrono::steady_clock::time_point deadline, std::string& text)
{
    // Clears what an earlier conversion may have left, so that old data cannot be read as the new
    // answer.
    XDeleteProperty(display, window, property);
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    for (;;)
    {
        // Takes only this window's SelectionNotify events from the queue; the others stay there
        // for SDL.
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) break;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (event.xselection.property == None) return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so MAX_WORDS admits 1048576 bytes.
    const int status = XGetWindowProperty(display, window, property, 0, MAX_WORDS, True,
                                          AnyPropertyType, &type, &format, &count, &remaining,
                                          &data);
    bool ok = false;
    // INCR (answers in pieces) is only used for very large texts: refused.
    if (status == Success && data && format == 8 && type != XInternAtom(display, "INCR", False))
    {
        text.assign(reinterpret_cast<const char*>(data), count);
        ok = true;
    }
    // Xlib allocates the data even for an answer whose type or format was turned down above.
    if (data) XFree(data);
    return ok;
}

} // namespace

IClipboard* GetClipboard()
{
    static CSystemClipboard system;
    return Installed() ? Installed() : &system;
}

void SetClipboard(IClipboard* clipboard) { Installed() = clipboard; }

std::string ReadSystemClipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::string();
    SDL_SysWMinfo info;
    // SDL_GetWMInfo checks this version field, so it must be filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return std::string();
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    if (!display || window == None) return std::string();

    std::string text;
    // The Xlib calls below share SDL's connection. No return may be added before the matching
    // unlock.
    if (info.info.x11.lock_func) info.info.x11.lock_func();
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) != None)
    {
        const Atom property = XInternAtom(display, "KEST_CLIPBOARD", False);
        // One deadline covers both formats: if UTF8_STRING is refused after 20 ms, STRING has 480
        // ms left.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        const Atom targets[] = {XInternAtom(display, "UTF8_STRING", False), XA_STRING};
        for (Atom target : targets)
            if (Convert(display, window, clipboard, target, property, deadline, text)) break;
    }
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
    return text;
}

} // namespace kest
