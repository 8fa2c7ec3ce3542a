// A global time source that tests step by hand (needs kest_timer). The time
// is one process-wide value, Now(); Install() puts a fresh source in place at
// a given time (the global time state owns it and deletes the one before).
// Deletions() counts the sources that were deleted. Main thread only.
#ifndef KEST_TESTING_FAKECLOCK_H
#define KEST_TESTING_FAKECLOCK_H

#include "kest/utils/timer/timer.h"

namespace kest_test {

class CFakeClock : public kest::IGlobalTimerImpl
{
public:
    ~CFakeClock() override { ++Deletions(); }

    unsigned GetTime() override { return Now(); }

    static unsigned& Now()
    {
        static unsigned now = 0;
        return now;
    }

    static int& Deletions()
    {
        static int deletions = 0;
        return deletions;
    }

    static void Install(unsigned now)
    {
        Now() = now;
        kest::SetGlobalTimerImpl(new CFakeClock);
    }
};

} // namespace kest_test

#endif
