// A request to end the program (SIGTERM, SIGINT) seen at once, also while
// the main loop is held by long work such as a level load: such work checks
// IsQuitRequested and gives up, and the kernel ends its loop as for a quit.
//
// The handler is put in front of the one installed before it (SDL's, which
// makes a quit event of the signal) and calls that one too. It only sets a
// flag: the player's files are written by the main loop as it ends.
#ifndef KEST_UTILS_QUITREQUEST_QUITREQUEST_H
#define KEST_UTILS_QUITREQUEST_QUITREQUEST_H

namespace kest {

// Chains the handler for SIGTERM and SIGINT; again later (SDL started once
// more) it is chained once only.
void InstallQuitRequestHandler();

bool IsQuitRequested();

// Tests: sets or clears the flag as a signal would.
void SetQuitRequested(bool requested);

} // namespace kest

#endif
