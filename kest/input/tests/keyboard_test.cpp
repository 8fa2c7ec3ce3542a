// The keyboard device on synthetic key events through the event bridge:
// binding order, hooks, consumption, key sets, and events that delete
// things while the keyboard runs them.
#include "kest/input/keyboard.h"

#include "kest/utils/eventbridge/eventbridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kest::CKeyboard;
using kest::CKeyEventPtr;
using kest::IKeyEvent;

typedef std::vector<std::string> Calls;

const int KEY_A = 'a';
const int KEY_B = 'b';
const int KEY_S = 's';
const int KEY_ESCAPE = 27;
const int KEY_LEFT_CTRL = 306;

// Writes "<name>" on a press and "<name>^" on a release, plus the key's
// state when asked to.
class CProbe : public IKeyEvent
{
public:
    CProbe(Calls& calls, const std::string& name, bool onDown = true, bool onUp = false)
        : myCalls(calls), myName(name), myOnDown(onDown), myOnUp(onUp)
    {
    }
    // Left empty because the probe records in OnKeyDown and OnKeyUp, which tell a press from a
    // release.
    void Execute(int) override {}
    void OnKeyDown(int key) override { Record(key, ""); }
    void OnKeyUp(int key) override { Record(key, "^"); }
    bool RunsOnKeyDown() const override { return myOnDown; }
    bool RunsOnKeyUp() const override { return myOnUp; }
    bool ConsumesKey() const override
    {
        // Counts the questions, so a test can tell an event that was never asked from one that
        // answered no.
        ++asked;
        return consumes;
    }

    bool consumes = false;
    mutable int asked = 0;
    const CKeyboard* showStateOf = nullptr;
    std::function<void()> action;  // run inside the call

private:
    void Record(int key, const char* suffix)
    {
        std::string text = myName + suffix;
        if (showStateOf) text += showStateOf->IsKeyDown(key) ? "(down)" : "(up)";
        myCalls.push_back(text);
        // Has to stay last: an action may delete this probe, so no member may be used after it.
        if (action) action();
    }

    Calls& myCalls;
    std::string myName;
    bool myOnDown;
    bool myOnUp;
};

// A key set that writes its name whenever it runs with all its keys down.
class CMultiProbe : public kest::CMultiKeyEvent
{
public:
    CMultiProbe(Calls& calls, const std::string& name, const std::vector<int>& keys)
        : kest::CMultiKeyEvent(keys), myCalls(calls), myName(name)
    {
    }
    void Execute(int) override
    {
        if (AreAllKeysDown()) myCalls.push_back(myName);
    }

private:
    Calls& myCalls;
    std::string myName;
};

// Every test has its own keyboard, fed through the event bridge. Press and Release only queue;
// nothing runs until Update.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { keyboard.reset(new CKeyboard); }

    void Press(int key) { kest::CEventBridge::GetSingletonPtr()->KeyDown(key, 0); }
    void Release(int key) { kest::CEventBridge::GetSingletonPtr()->KeyUp(key, 0); }
    void Tap(int key)
    {
        // Press and release get an update each, so the key is up again afterwards and the next tap
        // starts afresh.
        Press(key);
        keyboard->Update();
        Release(key);
        keyboard->Update();
    }

    CProbe* Bind(int key, const std::string& name, int priority)
    {
        // The keyboard holds the only lasting handle to the probe. The returned pointer is good
        // while the keyboard and the binding exist.
        CProbe* probe = new CProbe(calls, name);
        keyboard->AddKeyEvent(key, CKeyEventPtr(probe), priority);
        return probe;
    }

    Calls Take()
    {
        // The swap empties the record, so each expectation sees just the calls made since the last
        // Take.
        Calls taken;
        taken.swap(calls);
        return taken;
    }

    Calls calls;
    // Declared after the record, so destroyed before it: the probes it holds keep a reference to
    // calls.
    std::unique_ptr<CKeyboard> keyboard;
};

TEST_F(KeyboardTest, BindingsRunInPriorityOrderNewestFirstAmongEquals)
{
    Bind(KEY_A, "p10", 10);
    Bind(KEY_A, "p5", 5);
    Bind(KEY_A, "p7", 7);
    Bind(KEY_A, "p5 newer", 5);
    Bind(KEY_A, "p10 newer", 10);
    Tap(KEY_A);
    // Lower numbers run first. "p5 newer" was bound fourth yet leads, because a new binding goes
    // ahead of those with an equal priority.
    EXPECT_EQ(Take(), (Calls{"p5 newer", "p5", "p7", "p10 newer", "p10"}));
}

TEST_F(KeyboardTest, QueuedKeysRunAtUpdatePressesFirstWithStatesAlreadySet)
{
    for (int key : {KEY_A, KEY_B})
    {
        CProbe* probe = new CProbe(calls, std::string(1, static_cast<char>(key)), true, true);
        probe->showStateOf = keyboard.get();
        keyboard->AddKeyEvent(key, CKeyEventPtr(probe), 10);
    }
    Press(KEY_A);
    Release(KEY_A);
    Press(KEY_B);
    EXPECT_TRUE(Take().empty());  // the listener only queues
    EXPECT_FALSE(keyboard->IsKeyDown(KEY_A));

    keyboard->Update();
    // The release of a was queued before the press of b but runs after it. During its press a
    // still reads as down, although its release is already waiting.
    EXPECT_EQ(Take(), (Calls{"a(down)", "b(down)", "a^(up)"}));
    EXPECT_FALSE(keyboard->IsKeyDown(KEY_A));
    EXPECT_TRUE(keyboard->IsKeyDown(KEY_B));
    keyboard->Update();
    EXPECT_TRUE(Take().empty());
}

TEST_F(KeyboardTest, DownAndUpFlagsChooseTheChange)
{
    keyboard->AddKeyEvent(KEY_A, CKeyEventPtr(new CProbe(calls, "down", true, false)), 10);
    keyboard->AddKeyEvent(KEY_A, CKeyEventPtr(new CProbe(calls, "up", false, true)), 10);
    Press(KEY_A);
    keyboard->Update();
    EXPECT_EQ(Take(), (Calls{"down"}));
    Release(KEY_A);
    keyboard->Update();
    EXPECT_EQ(Take(), (Calls{"up^"}));
}

TEST_F(KeyboardTest, HooksJoinEveryBoundKeyInStablePriorityOrder)
{
    // Hooks are passed by address and not owned by the keyboard. These locals are destroyed before
    // the fixture's keyboard.
    CProbe late(calls, "hook15");
    CProbe first(calls, "hook5 first");
    CProbe second(calls, "hook5 second");
    keyboard->AddKeyHook(&late, 15);
    keyboard->AddKeyHook(&first, 5);
    keyboard->AddKeyHook(&second, 5);
    keyboard->AddKeyHook(nullptr, 1);  // ignored
    Bind(KEY_A, "bind10", 10);
    Bind(KEY_A, "bind5", 5);

    Tap(KEY_A);
    // Among equals, hooks keep the order in which they were added, unlike bindings, and hooks of
    // priority 5 run before a binding of priority 5.
    EXPECT_EQ(Take(), (Calls{"hook5 first", "hook5 second", "bind5", "bind10", "hook15"}));

    // A key without bindings only changes its state.
    Press(KEY_B);
    keyboard->Update();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(keyboard->IsKeyDown(KEY_B));

    keyboard->RemoveKeyHook(&first);
    Tap(KEY_A);
    EXPECT_EQ(Take(), (Calls{"hook5 second", "bind5", "bind10", "hook15"}));
}

TEST_F(KeyboardTest, ConsumingBindingStopsTheKeyButNotLaterHooks)
{
    CProbe hook3(calls, "hook3");
    CProbe hook20(calls, "hook20");
    keyboard->AddKeyHook(&hook3, 3);
    keyboard->AddKeyHook(&hook20, 20);
    Bind(KEY_A, "bind5", 5)->consumes = true;
    CProbe* later = Bind(KEY_A, "bind10", 10);

    Tap(KEY_A);
    // The consuming bind5 holds back bind10, while hook20 still runs although its priority number
    // is higher.
    EXPECT_EQ(Take(), (Calls{"hook3", "bind5", "hook20"}));
    EXPECT_EQ(later->asked, 0);

    // A consuming hook ends the press at once, each event ran at most once.
    hook3.consumes = true;
    Tap(KEY_A);
    EXPECT_EQ(Take(), (Calls{"hook3"}));
    EXPECT_EQ(hook20.asked, 1);  // only from the first press
}

TEST_F(KeyboardTest, EventThatIgnoresTheChangeIsNotAskedToConsume)
{
    CProbe* upOnly = new CProbe(calls, "up only", false, true);
    upOnly->consumes = true;
    // Priority 1 places it ahead of bind10. Were it asked on the press, its yes would keep bind10
    // from running.
    keyboard->AddKeyEvent(KEY_A, CKeyEventPtr(upOnly), 1);
    Bind(KEY_A, "bind10", 10);
    Press(KEY_A);
    keyboard->Update();
    EXPECT_EQ(Take(), (Calls{"bind10"}));
    EXPECT_EQ(upOnly->asked, 0);
}

TEST_F(KeyboardTest, KeySetRunsWhenAllItsKeysAreDownAndThenConsumes)
{
    const std::vector<int> keys = {KEY_LEFT_CTRL, KEY_S};
    // Priority 10 puts the set ahead of "s alone" at 20; consuming can hold back only what comes
    // later.
    keyboard->AddMultiKeyEvent(keys, CKeyEventPtr(new CMultiProbe(calls, "ctrl+s", keys)), 10);
    Bind(KEY_S, "s alone", 20);

    Tap(KEY_S);
    // Ctrl is up, so the set neither records nor consumes, and the single binding gets its turn.
    EXPECT_EQ(Take(), (Calls{"s alone"}));

    Press(KEY_LEFT_CTRL);
    Press(KEY_S);
    keyboard->Update();
    EXPECT_EQ(Take(), (Calls{"ctrl+s"}));  // runs once, on s; s alone is held back
    Release(KEY_S);
    Release(KEY_LEFT_CTRL);
    keyboard->Update();

    // Either order of pressing.
    Press(KEY_S);
    keyboard->Update();
    EXPECT_EQ(Take(), (Calls{"s alone"}));
    Press(KEY_LEFT_CTRL);
    keyboard->Update();
    // The set is bound to each of its keys, so ctrl completes it when pressed last. "s alone"
    // hangs on s and does not run again.
    EXPECT_EQ(Take(), (Calls{"ctrl+s"}));
}

TEST_F(KeyboardTest, KeySetWithoutTableOrWithStrangeKeys)
{
    kest::CMultiKeyEvent unbound({KEY_A});
    EXPECT_FALSE(unbound.AreAllKeysDown());  // no table yet
    EXPECT_FALSE(unbound.ConsumesKey());

    CKeyEventPtr empty(new kest::CMultiKeyEvent({}));
    keyboard->AddMultiKeyEvent({}, empty, 10);  // binds nothing, but gets the table
    EXPECT_TRUE(empty->ConsumesKey());          // an empty set counts as all down

    CKeyEventPtr outside(new kest::CMultiKeyEvent({KEY_A, 5000, -3}));
    keyboard->AddMultiKeyEvent({KEY_A, 5000, -3}, outside, 10);
    // a is down, so the answer below can be false only because of 5000 and -3.
    Press(KEY_A);
    keyboard->Update();
    EXPECT_FALSE(outside->ConsumesKey());  // codes outside the table are never down
}

TEST_F(KeyboardTest, OutOfRangeKeyCodesAreRefused)
{
    Bind(KEY_A, "a", 10);
    // Just below the range, one past the last code, far outside, and the smallest int. The last is
    // written as a subtraction because 2147483648 does not fit an int.
    for (int key : {-1, 323, 100000, -2147483647 - 1})
    {
        Press(key);
        Release(key);
        keyboard->AddKeyEvent(key, CKeyEventPtr(new CProbe(calls, "never")), 10);
        EXPECT_FALSE(keyboard->IsKeyDown(key));
    }
    // This update would also work through the refused codes if the listener had queued them.
    Tap(KEY_A);
    EXPECT_EQ(Take(), (Calls{"a", }));
    keyboard->AddKeyEvent(KEY_A, CKeyEventPtr(), 10);  // an empty handle is ignored
    Tap(KEY_A);
    EXPECT_EQ(Take(), (Calls{"a"}));
}

TEST_F(KeyboardTest, HooksDeletedDuringTheKeyAreSkipped)
{
    CProbe* self = new CProbe(calls, "deletes itself");
    self->consumes = true;  // must not be asked after its deletion
    self->action = [self]() { delete self; };
    CProbe* victim = new CProbe(calls, "victim");
    CProbe killer(calls, "killer");
    // The pointer is captured by reference so that it can be cleared: the killer runs again on the
    // second tap, when its delete gets null.
    killer.action = [&victim]() {
        delete victim;
        victim = nullptr;
    };
    keyboard->AddKeyHook(self, 1);
    keyboard->AddKeyHook(&killer, 2);
    keyboard->AddKeyHook(victim, 3);
    Bind(KEY_A, "bind", 10);

    Tap(KEY_A);
    // The first hook was set to consume, yet the others run: it is gone by the time it would be
    // asked. The victim is deleted before its turn.
    EXPECT_EQ(Take(), (Calls{"deletes itself", "killer", "bind"}));
    Tap(KEY_A);
    EXPECT_EQ(Take(), (Calls{"killer", "bind"}));
}

TEST_F(KeyboardTest, EventsThatBindOrUpdateDuringTheKey)
{
    CProbe* binder = Bind(KEY_A, "binder", 10);
    binder->action = [this]() {
        // Priority 1 places the new binding ahead of the one now running, so the set of bindings
        // changes in the middle of the key.
        Bind(KEY_A, "added", 1);
        keyboard->Update();  // nested: does nothing
    };
    Press(KEY_A);
    Press(KEY_B);
    keyboard->Update();
    EXPECT_EQ(Take(), (Calls{"binder"}));  // the new binding joins from the next key
    // The nested update left b alone, and the outer one still worked through it.
    EXPECT_TRUE(keyboard->IsKeyDown(KEY_B));
    // Otherwise the next tap would bind a second "added".
    binder->action = nullptr;
    // a was never released, so this also shows that a press of a key already down runs its
    // bindings.
    Tap(KEY_A);
    EXPECT_EQ(Take(), (Calls{"added", "binder"}));
}

TEST_F(KeyboardTest, KeyboardDestroyedByAnEventStopsCleanly)
{
    CProbe* destroyer = Bind(KEY_A, "destroyer", 5);
    Bind(KEY_A, "after", 10);
    CProbe hook(calls, "hook");
    keyboard->AddKeyHook(&hook, 20);
    // Destroys the keyboard while its Update is still on the stack, so Update may not touch a
    // member once the call returns.
    destroyer->action = [this]() { keyboard.reset(); };
    Press(KEY_A);
    Press(KEY_B);
    keyboard->Update();
    // The later binding, the hook and the queued press of b are all dropped with the keyboard.
    EXPECT_EQ(Take(), (Calls{"destroyer"}));
    EXPECT_FALSE(keyboard);
    Press(KEY_A);  // nobody listens any more
}

TEST_F(KeyboardTest, DestroyingTheKeyboardReleasesBindingsAndItsTable)
{
    const std::vector<int> keys = {KEY_A};
    // This handle stays with the test, so the event outlives the keyboard; the dropped probe has
    // no handle but the keyboard's.
    CKeyEventPtr kept(new kest::CMultiKeyEvent(keys));
    CProbe* dropped = new CProbe(calls, "dropped");
    keyboard->AddMultiKeyEvent(keys, kept, 10);
    keyboard->AddKeyEvent(KEY_A, CKeyEventPtr(dropped), 10);
    Press(KEY_A);
    keyboard->Update();
    EXPECT_TRUE(kept->ConsumesKey());
    EXPECT_EQ(kest::CSmartPtrManager<IKeyEvent>::GetSingletonPtr()->GetHandleCount(dropped), 1);

    keyboard.reset();
    // The probe is already deleted here; its address serves only as a key for the lookup and is
    // not followed.
    EXPECT_FALSE(kest::CSmartPtrManager<IKeyEvent>::GetSingletonPtr()->IsRegistered(dropped));
    EXPECT_EQ(kest::CSmartPtrManager<IKeyEvent>::GetSingletonPtr()->GetHandleCount(kept.Get()), 1);
    // The same question was answered with true before the reset, while a was down. The event must
    // have let go of the key table, which went with the keyboard.
    EXPECT_FALSE(kept->ConsumesKey());  // no table of a keyboard that is gone
}

} // namespace
