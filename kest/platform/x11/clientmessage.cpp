/*
 * Fills the five longs of a format 32 client message and sends it straight to one window, for
 * either end of a drag.
 */
#include "kest/platform/x11/clientmessage.h"

namespace kest {

void SendClientMessage(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent event = XEvent();
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    // Xlib buffers its output, so without this the message could wait while the caller does other
    // work.
    XFlush(display);
}

} // namespace kest
