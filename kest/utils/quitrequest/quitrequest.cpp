/*
 * Latches SIGTERM and SIGINT into a flag that ordinary code can poll. Installing saves the handler
 * found for each signal; on delivery the flag is set, the saved handler is called, and this one is
 * then installed again.
 */
#include "kest/utils/quitrequest/quitrequest.h"

#include <csignal>
#include <signal.h>

namespace kest {

namespace {

// This type is one that a signal handler may write and the main program may read.
volatile std::sig_atomic_t theQuitRequested = 0;

const int SIGNALS[] = {SIGTERM, SIGINT};
const int SIGNAL_COUNT = 2;
struct sigaction thePrevious[SIGNAL_COUNT];

void OnQuitSignal(int signal, siginfo_t* info, void* context)
{
    theQuitRequested = 1;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
    {
        if (SIGNALS[i] != signal) continue;
        const struct sigaction& previous = thePrevious[i];
        // The flag tells which of the two handler fields is valid; they may share storage.
        if (previous.sa_flags & SA_SIGINFO)
        {
            if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
        }
        else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler)
            previous.sa_handler(signal);
    }
    // SDL's handler installs itself again with signal(); this one stays first.
    struct sigaction again{};
    again.sa_sigaction = &OnQuitSignal;
    again.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&again.sa_mask);
    sigaction(signal, &again, nullptr);
}

} // namespace

void InstallQuitRequestHandler()
{
    for (int i = 0; i < SIGNAL_COUNT; ++i)
    {
        struct sigaction current{};
        if (sigaction(SIGNALS[i], nullptr, &current) != 0) continue;
        // Saving our own handler as the previous one would make it call itself without end.
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &OnQuitSignal) continue;
        // A signal the program was told to ignore stays ignored.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        // Saved before the switch, so a signal arriving right after it already finds the earlier
        // handler.
        thePrevious[i] = current;
        struct sigaction mine{};
        mine.sa_sigaction = &OnQuitSignal;
        mine.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&mine.sa_mask);
        sigaction(SIGNALS[i], &mine, nullptr);
    }
}

bool IsQuitRequested() { return theQuitRequested != 0; }

void SetQuitRequested(bool requested) { theQuitRequested = requested ? 1 : 0; }

} // namespace kest
