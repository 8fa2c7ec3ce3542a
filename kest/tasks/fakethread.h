// Fake threads: work cut into small steps that the main loop runs in turn,
// one pass over all live fake threads per loop pass while the window has the
// focus (RunFakeThreads(0)). Each thread steps at its own interval, measured
// on its own pausable timer.
//
// Ownership: the owner creates a thread with new and calls Start(); from
// then on the run owns it and deletes it once it is finished (Stop(), or its
// step finished it). An owner that keeps a pointer drops it at that point.
//
// Main thread only.
#ifndef KEST_TASKS_FAKETHREAD_H
#define KEST_TASKS_FAKETHREAD_H

#include "kest/utils/containers/autolist.h"
#include "kest/utils/timer/timer.h"

namespace kest {

class CFakeThread : public CAutoList<CFakeThread>
{
public:
    // Paused, its timer reset to 0 and standing still, interval 10 ms.
    CFakeThread();
    ~CFakeThread() override;

    // Finished threads first, then paused ones, then by time to the next step.
    virtual bool SortsBefore(const CFakeThread* other) const;
    virtual void Step() = 0;
    // When paused: unpause, restart the timer from 0.
    virtual void Start();
    // Marks the thread finished (and paused); the next run deletes it.
    virtual bool Stop();
    virtual void Pause();
    // The timer continues from where it stood: paused time is not caught up.
    virtual void Resume();
    virtual unsigned GetTime() const;

    void SetUpdateInterval(int ms) { myInterval = ms; }
    int GetUpdateInterval() const { return myInterval; }
    bool IsPaused() const { return myPaused; }
    bool IsFinished() const { return myFinished; }

private:
    friend void RunFakeThreads(unsigned budget);
    friend int FakeThreadsIdleTime();

    // Time left to the next step; negative when it is overdue.
    int TimeToStep() const;

    CTimer myTimer;
    bool myPaused;
    int myInterval;
    unsigned myWakeTime;  // reading of myTimer at which the next step is due
    bool myFinished;
};

// Passes over all fake threads until budget ms of global time have gone by;
// 0 runs exactly one pass. Deletes the threads that are finished.
void RunFakeThreads(unsigned budget);

// Milliseconds until the next step of a running fake thread is due (0 when
// one is due now); -1 when no thread is running.
int FakeThreadsIdleTime();

} // namespace kest

#endif
