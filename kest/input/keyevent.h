// Key events: what the keyboard runs when a key goes down or up. A key event
// is one binding (held by the keyboard through CSmartPtr<IKeyEvent>) or an
// all-keys hook (a plain pointer the keyboard does not own). A smaller
// priority runs earlier. Main thread only.
#ifndef KEST_INPUT_KEYEVENT_H
#define KEST_INPUT_KEYEVENT_H

#include <vector>

namespace kest {

// Key codes are SDL 1.2 key symbols 0 to 322; 323 is SDL's key count.
constexpr int KEY_CODE_COUNT = 323;

class IKeyEvent
{
public:
    static constexpr int DEFAULT_PRIORITY = 10;

    IKeyEvent() : myPriority(DEFAULT_PRIORITY) {}
    // Leaves the hook list of every keyboard, so a hook may be deleted at
    // any time, also while the keyboard is calling it.
    virtual ~IKeyEvent();

    virtual void Execute(int key) = 0;
    virtual bool RunsOnKeyUp() const { return false; }
    virtual bool RunsOnKeyDown() const { return true; }
    virtual void OnKeyDown(int key) { Execute(key); }
    virtual void OnKeyUp(int key) { Execute(key); }
    virtual int GetPriority() const { return myPriority; }
    // Asked after OnKeyDown / OnKeyUp: true stops the key's later events.
    virtual bool ConsumesKey() const { return false; }
    virtual void SetPriority(int priority) { myPriority = priority; }
    // The keyboard's table of key-down flags (one byte per key code, read
    // only); null when the keyboard goes away. The base ignores it.
    virtual void SetKeyStates(const unsigned char* states) { (void)states; }

    // The keyboard device's names for the two tests above.
    bool HandlesKeyDown() const { return RunsOnKeyDown(); }
    bool HandlesKeyUp() const { return RunsOnKeyUp(); }

private:
    IKeyEvent(const IKeyEvent&) = delete;
    IKeyEvent& operator=(const IKeyEvent&) = delete;

    int myPriority;
};

// A key event over several keys, held together: bound to each of them, it
// consumes the key whenever all of them are down.
class CMultiKeyEvent : public IKeyEvent
{
public:
    explicit CMultiKeyEvent(const std::vector<int>& keys) : myKeyStates(nullptr), myKeys(keys) {}

    // Only evaluates the all-keys-down test.
    void Execute(int key) override;
    bool ConsumesKey() const override { return AreAllKeysDown(); }
    void SetKeyStates(const unsigned char* states) override { myKeyStates = states; }

    // False while no key-state table is known; an empty key list counts as
    // all down. A key code outside the table is never down.
    bool AreAllKeysDown() const;
    const std::vector<int>& GetKeys() const { return myKeys; }

private:
    const unsigned char* myKeyStates;
    std::vector<int> myKeys;
};

} // namespace kest

#endif
