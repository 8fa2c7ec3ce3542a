// Sends a 32-bit client message (the form of XDND and WM_PROTOCOLS messages)
// to a window, with no event mask, and flushes it out. Not owned: the display.
#ifndef KEST_PLATFORM_X11_CLIENTMESSAGE_H
#define KEST_PLATFORM_X11_CLIENTMESSAGE_H

#include <X11/Xlib.h>

namespace kest {

void SendClientMessage(Display* display, Window target, Atom type, long l0, long l1 = 0, long l2 = 0,
                       long l3 = 0, long l4 = 0);

} // namespace kest

#endif
