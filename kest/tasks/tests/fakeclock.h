// A global time source that the tests set by hand.
#ifndef KEST_TASKS_TESTS_FAKECLOCK_H
#define KEST_TASKS_TESTS_FAKECLOCK_H

#include "kest/utils/timer/timer.h"

namespace kest_test {

class CFakeClock : public kest::IGlobalTimerImpl
{
public:
    unsigned GetTime() override { return Now(); }

    static unsigned& Now()
    {
        static unsigned now = 0;
        return now;
    }

    // Installs a fresh fake source at the given time (the old source is deleted).
    static void Install(unsigned now)
    {
        Now() = now;
        kest::SetGlobalTimerImpl(new CFakeClock);
    }
};

} // namespace kest_test

#endif
