#include "kest/platform/x11/connectionloss.h"

#include "kest/utils/log/log.h"
#include "kest/utils/savenow/savenow.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace kest {

namespace {

XIOErrorHandler gPrevious = nullptr;
bool gLost = false;

int OnConnectionLost(Display* display)
{
    // The exit that follows may reach the dead connection again (a window
    // library tearing down): the files are written, end at once.
    if (gLost) _exit(1);
    gLost = true;
    CLog::GetSingletonPtr()->Error() << "The connection to the X server was lost: the program ends" << std::endl;
    SaveNow("the connection to the X server was lost");
    if (gPrevious) return gPrevious(display);
    std::exit(1);
}

} // namespace

void InstallConnectionLossHandler()
{
    const XIOErrorHandler previous = XSetIOErrorHandler(&OnConnectionLost);
    if (previous != &OnConnectionLost) gPrevious = previous;
}

} // namespace kest
