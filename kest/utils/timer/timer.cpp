#include "kest/utils/timer/timer.h"

#include "kest/utils/eventbridge/eventbridge.h"

#include <SDL.h>

namespace kest {

namespace {

// Zero-initialised before any constructor runs, so timers built during static
// initialisation of other files find a usable state.
struct SGlobalTime
{
    IGlobalTimerImpl* source;
    bool sourceReady;       // false until the default source is installed or replaced
    unsigned lastRaw;       // source reading behind 'extended'
    std::int64_t extended;  // the global time without the 32-bit wrap
    bool extendedValid;
};

SGlobalTime gTime;

IGlobalTimerImpl* CurrentSource()
{
    if (!gTime.sourceReady)
    {
        gTime.sourceReady = true;
        gTime.source = new CGlobalTimerImplTimeH;
    }
    return gTime.source;
}

// Follows the source in signed steps, so a wrap counts on and a source that
// was replaced by one with an earlier time goes back.
std::int64_t GetExtendedGlobalTime()
{
    const unsigned raw = GetGlobalTime();
    if (!gTime.extendedValid)
    {
        gTime.extended = raw;
        gTime.extendedValid = true;
    }
    else
    {
        gTime.extended += TimeDiff(raw, gTime.lastRaw);
    }
    gTime.lastRaw = raw;
    return gTime.extended;
}

// Builds the default source and the root timer before main, as the engine
// expects; both also build themselves on first use.
struct SGlobalTimeInit
{
    SGlobalTimeInit()
    {
        CurrentSource();
        GetRootTimer();
    }
} gTimeInit;

} // namespace

// --- global time source -----------------------------------------------------

unsigned CGlobalTimerImplTimeH::GetTime()
{
    if (!myStarted)
    {
        myStarted = true;
        // No subsystem at all starts SDL's tick count, without the timer
        // thread that SDL_INIT_TIMER adds (it wakes every millisecond, and
        // nothing here uses SDL's timers).
        SDL_InitSubSystem(0);
    }
    return SDL_GetTicks();
}

unsigned GetGlobalTime()
{
    IGlobalTimerImpl* source = CurrentSource();
    return source ? source->GetTime() : 0;
}

void SetGlobalTimerImpl(IGlobalTimerImpl* source)
{
    if (!gTime.sourceReady)
    {
        gTime.sourceReady = true;
        gTime.source = source;
        return;
    }
    if (source == gTime.source) return;
    delete gTime.source;
    gTime.source = source;
}

IGlobalTimerImpl* GetGlobalTimerImpl() { return CurrentSource(); }

// --- CTimer -----------------------------------------------------------------

CTimer::CTimer() : CTimer(GetRootTimer()) {}

CTimer::CTimer(CTimer& parent)
    : myParent(&parent), myStart(parent.GetTimeExact()), myFrozen(0), myPaused(false),
      myUpdateMark(0)
{
}

CTimer::CTimer(const CTimer& other)
    : myParent(other.myParent), myStart(other.myStart), myFrozen(other.myFrozen),
      myPaused(other.myPaused), myUpdateMark(other.myUpdateMark)
{
}

CTimer::CTimer(SRootTag)
    : myParent(this), myStart(0), myFrozen(0), myPaused(false), myUpdateMark(0)
{
}

CTimer::~CTimer() {}

CTimer& CTimer::operator=(const CTimer& other)
{
    myStart = other.myStart;
    myFrozen = other.myFrozen;
    myPaused = other.myPaused;
    myUpdateMark = other.myUpdateMark;
    return *this;
}

CTimer CTimer::operator-(unsigned ms) const
{
    CTimer result(*this);
    result -= ms;
    return result;
}

CTimer CTimer::operator-(const CTimer& other) const { return *this - other.GetTime(); }

CTimer& CTimer::operator-=(unsigned ms)
{
    myStart += ms;
    myFrozen -= ms;
    return *this;
}

CTimer& CTimer::operator-=(const CTimer& other) { return *this -= other.GetTime(); }

std::int64_t CTimer::GetTimeExact() const
{
    if (myPaused) return myFrozen > 0 ? myFrozen : 0;
    const std::int64_t parent = myParent->GetTimeExact();
    return parent > myStart ? parent - myStart : 0;
}

unsigned CTimer::GetTime() const { return static_cast<unsigned>(GetTimeExact()); }

float CTimer::GetSeconds() const { return static_cast<float>(GetTime()) / 1000.0f; }

unsigned CTimer::GetDeltaTime() const { return GetTime() - myUpdateMark; }

float CTimer::GetDeltaSeconds() const { return static_cast<float>(GetDeltaTime()) / 1000.0f; }

void CTimer::Update() { myUpdateMark = GetTime(); }

void CTimer::Pause()
{
    if (myPaused) return;
    myFrozen = GetTimeExact();
    myPaused = true;
}

void CTimer::Resume()
{
    if (!myPaused) return;
    myPaused = false;
    SetTimeExact(myFrozen > 0 ? myFrozen : 0);
}

void CTimer::Reset()
{
    myFrozen = 0;
    myStart = myParent->GetTimeExact();
    myUpdateMark = 0;
}

void CTimer::SetTime(unsigned ms) { SetTimeExact(ms); }

void CTimer::SetTimeExact(std::int64_t ms)
{
    // Signed start: a time beyond the parent's reading is still read back.
    myFrozen = ms;
    myStart = myParent->GetTimeExact() - ms;
}

bool CTimer::IsPaused() const { return myPaused; }

void CTimer::ApplySerializedState(bool hasTime, unsigned time, bool hasPause, bool paused)
{
    // The pause state first: resuming restarts from the frozen reading and
    // would otherwise undo the loaded time.
    if (hasPause)
    {
        if (paused) Pause();
        else Resume();
    }
    if (!hasTime) return;
    myStart = myParent->GetTimeExact() - static_cast<std::int64_t>(time);
    if (myPaused) myFrozen = time;
}

// --- root timer -------------------------------------------------------------

CDerivedGlobalTimer::CDerivedGlobalTimer() : CTimer(SRootTag()) {}

unsigned CDerivedGlobalTimer::GetTime() const { return GetGlobalTime(); }

std::int64_t CDerivedGlobalTimer::GetTimeExact() const { return GetExtendedGlobalTime(); }

CTimer& GetRootTimer()
{
    // Never destroyed: timers may still be read during static destruction.
    static CDerivedGlobalTimer* root = new CDerivedGlobalTimer;
    return *root;
}

// --- application timer ------------------------------------------------------

class CGlobalAppTimer::CGlobalAppFocusHandler : public IWindowListener
{
public:
    explicit CGlobalAppFocusHandler(CGlobalAppTimer& timer) : myTimer(timer) {}

    void OnResize(int, int) override {}

    void OnFocusChange(bool gained) override
    {
        myHasFocus = gained;
        if (gained) myTimer.Resume();
        else myTimer.Pause();
    }

    bool HasFocus() const { return myHasFocus; }

private:
    CGlobalAppTimer& myTimer;
    bool myHasFocus = true;
};

CGlobalAppTimer::CGlobalAppTimer()
    : CTimer(GetRootTimer()), myFocusHandler(new CGlobalAppFocusHandler(*this))
{
    if (CEventBridge* bridge = CEventBridge::GetSingletonPtr())
        bridge->AddWindowListener(myFocusHandler.get());
}

// The handler's own destructor unhooks it from the bridge.
CGlobalAppTimer::~CGlobalAppTimer() {}

bool CGlobalAppTimer::HasFocus() const { return myFocusHandler->HasFocus(); }

} // namespace kest
