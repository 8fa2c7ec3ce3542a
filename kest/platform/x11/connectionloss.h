// Losing the X server. Xlib then calls its I/O error handler and ends the
// process when that returns, so nothing the program would save at its end
// is saved. InstallConnectionLossHandler puts a handler in front that logs
// the loss and runs the save-now writers (kest/utils/savenow), then hands
// over to the handler that was there before (Xlib's own, which exits). SDL
// installs its handler over this one when it opens the display and calls it
// in turn, so install this first.
//
// Main thread; installing it again does nothing.
#ifndef KEST_PLATFORM_X11_CONNECTIONLOSS_H
#define KEST_PLATFORM_X11_CONNECTIONLOSS_H

namespace kest {

void InstallConnectionLossHandler();

} // namespace kest

#endif
