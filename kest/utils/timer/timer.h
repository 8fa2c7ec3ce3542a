// Timers and global time. Every reading in the program comes from one
// replaceable global source (SDL's tick counter by default, recorded time
// during input playback). A CTimer measures against a parent timer: the root
// timer (the global time itself), the application timer (stands still while
// the window has no focus) or any other timer.
//
// Ownership: the global source is owned by the global time state, through
// SetGlobalTimerImpl. A timer does not own its parent and must not outlive it.
// The source, the root timer and the application timer live to the end of
// the process.
//
// Times are unsigned 32-bit milliseconds and wrap. Timers keep their state in
// 64 bits, so a reading keeps counting when the source wraps; compare two
// raw readings with TimeDiff()/TimeReached(), never with < or >.
//
// Main thread only; the source is read without locks.
#ifndef KEST_UTILS_TIMER_TIMER_H
#define KEST_UTILS_TIMER_TIMER_H

#include "kest/designpatterns/singleton.h"

#include <cstdint>
#include <memory>

namespace kest {

class CXmlSerializeContext;

static_assert(sizeof(unsigned) == 4, "times are 32-bit millisecond counts");

// --- global time source -----------------------------------------------------

class IGlobalTimerImpl
{
public:
    virtual ~IGlobalTimerImpl() {}
    virtual unsigned GetTime() = 0;
};

// SDL's tick counter. Starts SDL's timer subsystem on the first reading when
// nobody has, so it works in programs (and tests) without a display.
class CGlobalTimerImplTimeH : public IGlobalTimerImpl
{
public:
    unsigned GetTime() override;

private:
    bool myStarted = false;
};

// The current source's time, or 0 when no source is installed.
unsigned GetGlobalTime();

// Takes ownership of source (may be null) and deletes the one it replaces.
void SetGlobalTimerImpl(IGlobalTimerImpl* source);

// The current source, still owned by the global time state.
IGlobalTimerImpl* GetGlobalTimerImpl();

// Signed distance from earlier to later, right across the wrap while the two
// lie less than 2^31 ms (about 24 days) apart.
inline std::int32_t TimeDiff(unsigned later, unsigned earlier)
{
    return static_cast<std::int32_t>(later - earlier);
}

// True once now has reached due (wrap-safe).
inline bool TimeReached(unsigned now, unsigned due) { return TimeDiff(now, due) >= 0; }

// --- timers -------------------------------------------------------------------

class CTimer
{
public:
    // Parent: the root timer. A new timer reads 0 and runs.
    CTimer();

    // A new timer on parent (not owned), reading 0 from now. A copy made from
    // a non-const timer therefore becomes its child; such a copy must not
    // outlive the timer it was made from.
    CTimer(CTimer& parent);

    // Copies from a const timer (implicit member copies of copied objects,
    // returned values) duplicate parent and state, so they never depend on the
    // lifetime of the timer they were copied from.
    CTimer(const CTimer& other);

    virtual ~CTimer();

    // Copies start, frozen reading, paused flag and update mark; the parent stays.
    virtual CTimer& operator=(const CTimer& other);

    // A timer with this timer's parent and state, minus the milliseconds.
    virtual CTimer operator-(unsigned ms) const;
    virtual CTimer operator-(const CTimer& other) const;

    // Moves the reading back by ms; a reading below 0 reads 0.
    virtual CTimer& operator-=(unsigned ms);
    virtual CTimer& operator-=(const CTimer& other);

    virtual unsigned GetTime() const;
    virtual float GetSeconds() const;
    // Milliseconds since the last Update(), modulo 2^32.
    virtual unsigned GetDeltaTime() const;
    virtual float GetDeltaSeconds() const;
    virtual void Update();

    // Pausing twice keeps the first frozen reading; Resume continues from it.
    virtual void Pause();
    virtual void Resume();
    // Reads 0 from now; the paused flag is kept.
    virtual void Reset();
    // Reads ms from now, paused or running.
    virtual void SetTime(unsigned ms);
    virtual bool IsPaused() const;

    // XML form: child "time" = GetTime(), and child "pause" = true when
    // paused. Reading "time" that cannot be read keeps the current reading.
    void Serialize(CXmlSerializeContext& context);
    // What Serialize applies after reading a node.
    void ApplySerializedState(bool hasTime, unsigned time, bool hasPause, bool paused);

    const CTimer& GetParent() const { return *myParent; }

protected:
    struct SRootTag {};
    // The root timer: its own parent.
    explicit CTimer(SRootTag);

    // The full reading, never negative; children measure against this, so
    // readings survive the wrap of the 32-bit source.
    virtual std::int64_t GetTimeExact() const;

private:
    void SetTimeExact(std::int64_t ms);

    const CTimer* myParent;
    std::int64_t myStart;        // the parent's reading at which this timer read 0
    std::int64_t myFrozen;       // the reading while paused
    bool myPaused;
    unsigned myUpdateMark;       // the reading at the last Update()
};

// The root timer: reads the global time, never pauses.
class CDerivedGlobalTimer : public CTimer
{
public:
    unsigned GetTime() const override;

protected:
    std::int64_t GetTimeExact() const override;

private:
    friend CTimer& GetRootTimer();
    CDerivedGlobalTimer();
};

// The default parent of every timer.
CTimer& GetRootTimer();

// A timer on the root timer that pauses while the window has no focus; code
// that should stop while the program is in the background measures against
// it. Reach it through CSingleton<CGlobalAppTimer>::GetSingletonPtr().
class CGlobalAppTimer : public CSingleton<CGlobalAppTimer>, public CTimer
{
public:
    class CGlobalAppFocusHandler;

    ~CGlobalAppTimer() override;
    CGlobalAppTimer(const CGlobalAppTimer&) = delete;
    CGlobalAppTimer& operator=(const CGlobalAppTimer&) = delete;

    // The last focus state the window reported (true until told otherwise).
    bool HasFocus() const;

private:
    friend class CSingleton<CGlobalAppTimer>;
    CGlobalAppTimer();

    std::unique_ptr<CGlobalAppFocusHandler> myFocusHandler;
};

} // namespace kest

#endif
