/*
 * Passes the event bridge's mouse events on in two rounds: first to captured targets wherever the
 * pointer is, then, except for relative moves, in list order to the targets whose rectangle holds
 * the pointer, until one consumes the event. A target may remove or delete targets, or the mouse
 * itself, from inside its call. Each round therefore walks a copy of its list, looks every entry
 * up in the live list by serial, and tests an alive flag after event calls before it touches a
 * member again.
 */
#include "kest/input/mouse.h"

#include <algorithm>
#include <climits>

namespace kest {

// --- targets ----------------------------------------------------------------

IMouseable::~IMouseable()
{
    // No mouse is made for a target that dies when there is none.
    if (CMouse::Exists()) CMouse::GetSingletonPtr()->ForgetMouseable(this);
}

bool IsInsideMouseRect(const CRect<int>& rect, int x, int y)
{
    // The right and bottom edges lie outside: x 10 with w 5 covers 10 to 14. An empty rectangle
    // holds no point, and long long keeps a difference such as INT_MIN minus 10 from overflowing.
    const long long dx = static_cast<long long>(x) - rect.x;
    const long long dy = static_cast<long long>(y) - rect.y;
    return dx >= 0 && dy >= 0 && dx < rect.w && dy < rect.h;
}

// --- call tracking ----------------------------------------------------------

// Registers the call of one target at a time for the length of a dispatch.
class CMouse::CCallGuard
{
public:
    explicit CCallGuard(CMouse& mouse) : myMouse(mouse), myAlive(mouse.myAlive), myCall{nullptr, false}
    {
        // The mouse keeps the address of this guard's own record so that Forget can mark it, which
        // is why a guard must not be copied.
        mouse.myCalls.push_back(&myCall);
    }
    ~CCallGuard()
    {
        // If the mouse was destroyed during a call, its list of calls went with it and the
        // reference must not be used.
        if (!*myAlive) return;
        std::vector<SCall*>& calls = myMouse.myCalls;
        calls.erase(std::remove(calls.begin(), calls.end(), &myCall), calls.end());
    }
    CCallGuard(const CCallGuard&) = delete;
    CCallGuard& operator=(const CCallGuard&) = delete;

    // Starts again with a clear flag, so Removed() speaks only of the target tracked last.
    void Track(IMouseable* target) { myCall = SCall{target, false}; }
    bool Removed() const { return myCall.removed; }

private:
    CMouse& myMouse;
    std::shared_ptr<bool> myAlive;
    SCall myCall;
};

// --- CMouse -----------------------------------------------------------------

CMouse::CMouse()
    : myPressedTarget(nullptr),
      myHoverTarget(nullptr),
      myCurrentTarget(nullptr),
      myX(INT_MIN),  // hits nothing until the first move
      myY(INT_MIN),
      myNextSerial(1),
      myAlive(std::make_shared<bool>(true))
{
    CEventBridge::GetSingletonPtr()->AddMouseListener(this);
}

CMouse::~CMouse()
{
    *myAlive = false;
    if (CEventBridge* bridge = CEventBridge::GetSingletonPtr()) bridge->RemoveMouseListener(this);
}

void CMouse::AddMouseable(IMouseable* target)
{
    if (target) myTargets.push_back(SEntry{target, myNextSerial++});
}

void CMouse::AddCapture(IMouseable* target)
{
    if (target) myCaptures.push_back(SEntry{target, myNextSerial++});
}

namespace {

template <typename L, typename T>
bool EraseFirst(L& list, T* target)
{
    for (typename L::iterator it = list.begin(); it != list.end(); ++it)
    {
        if (it->target != target) continue;
        list.erase(it);
        return true;
    }
    return false;
}

} // namespace

void CMouse::RemoveCapture(IMouseable* target)
{
    EraseFirst(myCaptures, target);
}

// Clears every role the target holds and marks the calls in progress, those of nested dispatches
// included, so that each dispatcher knows on return that the target may no longer exist.
void CMouse::Forget(IMouseable* target)
{
    if (myPressedTarget == target) myPressedTarget = nullptr;
    if (myHoverTarget == target) myHoverTarget = nullptr;
    if (myCurrentTarget == target) myCurrentTarget = nullptr;
    for (SCall* call : myCalls)
        if (call->target == target) call->removed = true;
}

// Drops one registration and at most one capture, so a target added twice stays listed once; a
// call in progress still counts it as removed.
void CMouse::RemoveMouseable(IMouseable* target)
{
    EraseFirst(myTargets, target);
    RemoveCapture(target);
    Forget(target);
}

// Runs from the target's destructor, so it only compares addresses and calls nothing on the
// target. Duplicates go too, since an entry left behind would dangle.
void CMouse::ForgetMouseable(IMouseable* target)
{
    while (EraseFirst(myTargets, target)) {}
    while (EraseFirst(myCaptures, target)) {}
    Forget(target);
}

void CMouse::HideCursor()
{
    CEventBridge::GetSingletonPtr()->HideCursor();
}

void CMouse::ShowCursor()
{
    CEventBridge::GetSingletonPtr()->ShowCursor();
}

// Compares serials, not addresses: a target removed and added again during a dispatch has a new
// serial and waits for the next event.
bool CMouse::Contains(const EntryList& list, const SEntry& entry)
{
    for (const SEntry& e : list)
        if (e.serial == entry.serial) return true;
    return false;
}

// False means that the mouse was destroyed, and the caller must return without touching a member.
// A stop through stopWhenRemoved still gives true, so the hit-tested walk follows it.
template <typename F>
bool CMouse::CallCaptures(F call, bool stopWhenRemoved, bool trackCurrent)
{
    if (myCaptures.empty()) return true;
    const std::shared_ptr<bool> alive = myAlive;
    const std::vector<SEntry> captures(myCaptures.begin(), myCaptures.end());
    CCallGuard guard(*this);
    for (const SEntry& entry : captures)
    {
        if (!Contains(myCaptures, entry)) continue;
        guard.Track(entry.target);
        if (trackCurrent) myCurrentTarget = entry.target;
        call(entry.target);
        if (!*alive) return false;
        if (trackCurrent) myCurrentTarget = nullptr;
        // RemoveCapture alone does not set the flag, so a target that merely ends its drag here
        // does not cut the walk short.
        if (stopWhenRemoved && guard.Removed()) break;
    }
    return true;
}

void CMouse::OnMouseMove(int x, int y)
{
    const std::shared_ptr<bool> alive = myAlive;
    if (!CallCaptures([x, y](IMouseable* t) { t->OnMouseMove(x, y); }, false, false)) return;

    // The hit-tested walk, against the new position.
    const std::vector<SEntry> targets(myTargets.begin(), myTargets.end());
    CCallGuard guard(*this);
    IMouseable* stop = nullptr;
    for (const SEntry& entry : targets)
    {
        if (!Contains(myTargets, entry)) continue;
        IMouseable* target = entry.target;
        if (!IsInsideMouseRect(target->GetMouseRect(), x, y)) continue;
        guard.Track(target);
        target->OnMouseMove(x, y);
        if (!*alive) return;
        // A removed target may already be deleted, so it is not asked whether it consumes, and the
        // walk goes on to the next one.
        if (guard.Removed()) continue;
        const bool consumes = target->ConsumesEvents();
        if (!*alive) return;
        if (consumes && !guard.Removed())
        {
            stop = target;
            break;
        }
    }

    // The old hover target hears of the leave after the new one got its move; with no consumer
    // under the pointer, stop is null and the hover ends.
    if (myHoverTarget && myHoverTarget != stop)
    {
        IMouseable* left = myHoverTarget;
        left->OnMouseLeave(x, y);
        if (!*alive) return;
    }
    // A target that left the mouse meanwhile does not become the hover target.
    myHoverTarget = (stop && !guard.Removed()) ? stop : nullptr;
    // Button events carry no position and are hit-tested against this one.
    myX = x;
    myY = y;
}

void CMouse::OnMouseMoveRelative(int dx, int dy)
{
    CallCaptures([dx, dy](IMouseable* t) { t->OnMouseMoveRelative(dx, dy); }, false, false);
}

void CMouse::OnMouseButtonDown(int button)
{
    const std::shared_ptr<bool> alive = myAlive;
    if (!CallCaptures([button](IMouseable* t) { t->OnMouseButtonDown(button); }, true, true))
        return;

    const std::vector<SEntry> targets(myTargets.begin(), myTargets.end());
    CCallGuard guard(*this);
    for (const SEntry& entry : targets)
    {
        if (!Contains(myTargets, entry)) continue;
        IMouseable* target = entry.target;
        if (!IsInsideMouseRect(target->GetMouseRect(), myX, myY)) continue;
        guard.Track(target);
        myCurrentTarget = target;
        // Asked before the press, because the press may delete the target.
        const bool consumes = target->ConsumesEvents();
        if (!*alive) return;
        if (!guard.Removed()) target->OnMouseButtonDown(button);
        if (!*alive) return;
        myCurrentTarget = nullptr;
        // Removed during its own press: the press ends, the pressed target stays.
        if (guard.Removed()) return;
        if (consumes)
        {
            myPressedTarget = target;
            return;
        }
    }
}

void CMouse::OnMouseButtonUp(int button)
{
    const std::shared_ptr<bool> alive = myAlive;
    if (!CallCaptures([button](IMouseable* t) { t->OnMouseButtonUp(button); }, true, true))
        return;

    const std::vector<SEntry> targets(myTargets.begin(), myTargets.end());
    bool pressedReleased = false;
    {
        CCallGuard guard(*this);
        for (const SEntry& entry : targets)
        {
            if (!Contains(myTargets, entry)) continue;
            IMouseable* target = entry.target;
            if (!IsInsideMouseRect(target->GetMouseRect(), myX, myY)) continue;
            guard.Track(target);
            myCurrentTarget = target;
            // Noted before the call, since the release may remove the target and so clear
            // myPressedTarget; it also keeps the step after the walk from releasing the target
            // again.
            if (target == myPressedTarget) pressedReleased = true;
            target->OnMouseButtonUp(button);
            if (!*alive) return;
            myCurrentTarget = nullptr;
            // A target removed during its release ends the walk; the pressed
            // target below still gets its release.
            if (guard.Removed()) break;
            const bool consumes = target->ConsumesEvents();
            if (!*alive) return;
            if (consumes) break;
        }
    }

    // The pressed target gets its release wherever the pointer is.
    if (myPressedTarget && !pressedReleased)
    {
        IMouseable* pressed = myPressedTarget;
        // Cleared before the call, so that a button release dispatched from inside it does not
        // reach the target here again. No member is touched afterwards, as the call may destroy
        // the mouse.
        myPressedTarget = nullptr;
        pressed->OnMouseButtonUp(button);
    }
}

} // namespace kest
