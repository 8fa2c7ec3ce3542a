// The mouse device: hands the pointer moves and button events that the event
// bridge delivers to mouse targets (mouseable.h). Hit-tested targets are
// walked in the order they were added, and a consuming target under the
// pointer stops the walk; captured targets get every event, before the
// hit-tested ones. The mouse remembers the consuming target pressed last
// (it gets its release wherever the pointer is) and the consuming target
// under the pointer (it is told when the pointer leaves it). It also hides
// and shows the system cursor through the bridge's mouse hardware.
//
// Ownership: targets are not owned; a target leaves the mouse when it is
// destroyed. Targets may add or remove themselves, or others, during their
// calls: a removed target is not called again by that event, and targets
// added during an event join from the next one.
//
// Main thread only.
#ifndef KEST_INPUT_MOUSE_H
#define KEST_INPUT_MOUSE_H

#include "kest/designpatterns/singleton.h"
#include "kest/input/mouseable.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace kest {

class CMouse : public CStaticSingleton<CMouse>, public IMouseListener
{
public:
    // Leaves the bridge; the targets are not touched. Delete() (a test's
    // fresh start) is safe at any time, also during a dispatch.
    ~CMouse() override;

    // Appends to the hit-tested list; twice puts it in twice.
    void AddMouseable(IMouseable* target);
    // The first occurrence leaves the hit-tested list, then the target
    // leaves the capture list and every target pointer of the mouse.
    void RemoveMouseable(IMouseable* target);
    // Every occurrence leaves both lists and every target pointer; what a
    // target's destructor calls, so a target added twice leaves no trace.
    void ForgetMouseable(IMouseable* target);
    // Appends to the capture list, without a check for doubles.
    void AddCapture(IMouseable* target);
    // The first occurrence leaves the capture list.
    void RemoveCapture(IMouseable* target);

    int GetX() const { return myX; }
    int GetY() const { return myY; }

    // Through the event bridge; nothing while no event task runs.
    void HideCursor();
    void ShowCursor();

    IMouseable* GetPressedTarget() const { return myPressedTarget; }
    IMouseable* GetHoverTarget() const { return myHoverTarget; }

    // IMouseListener; the bridge calls the move before the relative move.
    void OnMouseMove(int x, int y) override;
    void OnMouseMoveRelative(int dx, int dy) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

private:
    friend class CStaticSingleton<CMouse>;
    // Joins the event bridge as a mouse listener.
    CMouse();
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    struct SEntry
    {
        IMouseable* target;
        std::uint64_t serial;
    };
    typedef std::list<SEntry> EntryList;

    // The target of a call under way; marked when the target leaves the mouse
    // (RemoveMouseable) during the call.
    struct SCall
    {
        IMouseable* target;
        bool removed;
    };
    class CCallGuard;

    // Clears the target pointers to the target and marks its calls.
    void Forget(IMouseable* target);
    static bool Contains(const EntryList& list, const SEntry& entry);
    // Calls every capture target still registered; with stopWhenRemoved, the
    // loop ends when the target called leaves the mouse. False when the
    // mouse itself went away.
    template <typename F>
    bool CallCaptures(F call, bool stopWhenRemoved, bool trackCurrent);

    EntryList myTargets;
    EntryList myCaptures;
    IMouseable* myPressedTarget;
    IMouseable* myHoverTarget;
    IMouseable* myCurrentTarget;
    int myX;
    int myY;

    std::uint64_t myNextSerial;
    std::vector<SCall*> myCalls;
    // Cleared by the destructor: a target may destroy the mouse.
    std::shared_ptr<bool> myAlive;
};

} // namespace kest

#endif
