// The keyboard device: the up/down state of every key and the key events
// bound to keys. As a keyboard listener of the event bridge it only queues
// presses and releases; Update() (the keyboard task's, once per main-loop
// pass) sets the key states and runs the events: every press in arrival
// order, then every release. A key's bindings run in ascending priority
// (the newest of equal priority first); the all-keys hooks take part in the
// processing of every key that has bindings, each before the first binding
// whose priority is not smaller than its own.
//
// Ownership: the keyboard shares ownership of its bindings through
// CSmartPtr<IKeyEvent>; hooks are plain pointers it does not own (a hook
// leaves the list when it is deleted). Bindings stay until the keyboard is
// destroyed; there is no unbinding.
//
// Main thread only.
#ifndef KEST_INPUT_KEYBOARD_H
#define KEST_INPUT_KEYBOARD_H

#include "kest/designpatterns/singleton.h"
#include "kest/input/keyevent.h"
#include "kest/utils/smartptr/smartptr.h"

#include <vector>

namespace kest {

typedef CSmartPtr<IKeyEvent> CKeyEventPtr;

class CKeyboard : public CSingleton<CKeyboard>
{
public:
    // The program uses the singleton; a test may make a keyboard of its own.
    // Joins the event bridge as a keyboard listener.
    CKeyboard();
    // Leaves the bridge and releases every binding; hooks are left alone.
    ~CKeyboard() override;

    // Sets the event's priority and binds a copy of the handle to the key.
    // An empty handle or a key code outside 0..322 is ignored.
    void AddKeyEvent(int key, const CKeyEventPtr& event, int priority);
    // Sets the priority, hands the event the key-state table, then binds it
    // to every key of the list in order (nothing for an empty list).
    void AddKeyEvent(const std::vector<int>& keys, const CKeyEventPtr& event, int priority);
    void AddMultiKeyEvent(const std::vector<int>& keys, const CKeyEventPtr& event, int priority)
    {
        AddKeyEvent(keys, event, priority);
    }

    // Sets the hook's priority and inserts it after the hooks of equal or
    // smaller priority. Not owned; null is ignored.
    void AddKeyHook(IKeyEvent* hook, int priority);
    void AddGlobalKeyEvent(IKeyEvent* hook, int priority) { AddKeyHook(hook, priority); }
    // Takes a hook out of the list (a hook's destructor does it too).
    void RemoveKeyHook(IKeyEvent* hook);

    // Handles the presses, then the releases, queued before the call; keys
    // queued while it runs wait for the next call. Not re-entrant: a call
    // from inside an event does nothing.
    void Update();

    // The key's state as of the last Update (false outside 0..322).
    bool IsKeyDown(int key) const;
    // The table of KEY_CODE_COUNT flags, 1 for down.
    const unsigned char* GetKeyStates() const;

    // Every live keyboard forgets the hook (called by ~IKeyEvent).
    static void ForgetKeyEvent(IKeyEvent* event);

    class CKeyboardImpl;

private:
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    CKeyboardImpl* myImpl;
};

} // namespace kest

#endif
