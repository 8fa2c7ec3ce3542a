/*
 * Runs cooperative threads, each with its own timer and wake time. RunFakeThreads steps those that
 * are due and deletes the finished ones, while FakeThreadsIdleTime tells how long none will be
 * due. Start, Pause, Resume and Stop change only flags and the timer, which the next pass reads.
 */
#include "kest/tasks/fakethread.h"

#include <algorithm>

namespace kest {

CFakeThread::CFakeThread()
    : myTimer(GetRootTimer()), myPaused(true), myInterval(10), myWakeTime(0), myFinished(false)
{
    myTimer.Reset();
    myTimer.Pause();
}

CFakeThread::~CFakeThread() {}

int CFakeThread::TimeToStep() const { return TimeDiff(myWakeTime, myTimer.GetTime()); }

bool CFakeThread::SortsBefore(const CFakeThread* other) const
{
    if (other->myFinished) return true;
    if (myFinished) return false;
    if (other->myPaused) return true;
    if (myPaused) return false;
    // Running threads come before paused and paused before finished ones. Among running ones the
    // later due sorts first: 30 left goes before 10.
    return other->TimeToStep() < TimeToStep();
}

void CFakeThread::Start()
{
    if (!myPaused) return;
    myPaused = false;
    myTimer.Reset();
    myTimer.Resume();
}

bool CFakeThread::Stop()
{
    // Only marks the thread, so a Step can stop its own object; RunFakeThreads deletes it
    // afterwards.
    myPaused = true;
    myFinished = true;
    return true;
}

void CFakeThread::Pause()
{
    myPaused = true;
    myTimer.Pause();
}

void CFakeThread::Resume()
{
    myPaused = false;
    myTimer.Resume();
}

unsigned CFakeThread::GetTime() const { return myTimer.GetTime(); }

int FakeThreadsIdleTime()
{
    using CList = CAutoList<CFakeThread>;
    if (CList::IsEmpty()) return -1;
    // -1 stays when no thread will come due by itself.
    int idle = -1;
    CList::CWalker walk;
    while (CFakeThread* thread = walk.Next())
    {
        // A finished thread is deleted by the next pass; a due one steps.
        const int left = thread->TimeToStep();
        if (thread->myFinished || left <= 0) return 0;
        // A paused thread's timer stands still: it never comes due.
        if (thread->myPaused) continue;
        if (idle < 0 || left < idle) idle = left;
    }
    return idle;
}

void RunFakeThreads(unsigned budget)
{
    using CList = CAutoList<CFakeThread>;
    if (CList::IsEmpty()) return;

    CTimer budgetTimer(GetRootTimer());
    do
    {
        // The walker copes with steps that create threads (visited in this
        // pass when the walk reaches them) or destroy any thread.
        CList::CWalker walk;
        while (CFakeThread* thread = walk.Next())
        {
            if (!thread->myFinished && TimeReached(thread->myTimer.GetTime(), thread->myWakeTime))
            {
                thread->Step();
                // Step may have destroyed its own thread, whose members must then not be touched.
                if (walk.CurrentGone())
                {
                    if (CList::IsEmpty()) return;
                    continue;
                }
                // Counted from the end of the step: one ending at 57 with interval 10 wakes at 67,
                // so slow steps pile up no backlog.
                thread->myWakeTime = thread->myTimer.GetTime() + static_cast<unsigned>(thread->myInterval);
            }
            if (thread->myFinished)
            {
                delete thread;
                if (CList::IsEmpty()) return;
            }
        }
    } while (budgetTimer.GetTime() < budget);
}

} // namespace kest
