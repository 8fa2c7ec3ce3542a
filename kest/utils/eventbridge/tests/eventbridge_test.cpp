#include "kest/utils/eventbridge/eventbridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kest::CEventBridge;

namespace {

// Shared by all recorders, so the position of an entry shows the calling order across listeners.
// Tests that work in stages clear it between them.
std::vector<std::string> gCalls;

// One recorder for all three listener kinds; 'hook' runs inside every
// callback, before the call is recorded, so a test can change the bridge
// from inside a dispatch.
struct CRecorder : public kest::IWindowListener, public kest::IKeyboardListener,
                   public kest::IMouseListener
{
    std::string myName;
    // Empty means no hook. It receives the recorder itself, so a lambda without captures can still
    // unregister it.
    std::function<void(CRecorder&)> myHook;

    explicit CRecorder(std::string name = "") : myName(std::move(name)) {}

    // The entry is added even when the hook has just unregistered this recorder, so the callback
    // in which it leaves still shows in the log. A hook must not destroy its own recorder: myName
    // is read after the hook returns.
    void Record(const std::string& what)
    {
        if (myHook) myHook(*this);
        gCalls.push_back(myName + ":" + what);
    }

    void OnResize(int w, int h) override { Record("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    void OnFocusChange(bool gained) override { Record(gained ? "focus+" : "focus-"); }
    void OnDropFile(const std::string& path) override { Record("drop " + path); }
    // A key character of 0 is written as the digit '0', since a zero byte would be unreadable in
    // the log. KeyDown(97, 'a') gives "down 97 'a'", and KeyDown(282, 0) gives "down 282 '0'".
    void OnKeyDown(int key) override
    {
        Record("down " + std::to_string(key) + " '" + std::string(1, GetKeyChar() ? GetKeyChar() : '0') + "'");
    }
    void OnKeyUp(int key) override { Record("up " + std::to_string(key)); }
    void OnMouseMove(int x, int y) override { Record("move " + std::to_string(x) + "," + std::to_string(y)); }
    void OnMouseMoveRelative(int dx, int dy) override
    {
        Record("rel " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void OnMouseButtonDown(int b) override { Record("bdown " + std::to_string(b)); }
    void OnMouseButtonUp(int b) override { Record("bup " + std::to_string(b)); }

    // After one call, a SendAll() logs nine entries for this recorder: resize, two for the
    // keyboard, focus, drop, and four for the mouse, as a move is heard both as absolute and as
    // relative.
    void AddEverywhere()
    {
        CEventBridge* bridge = CEventBridge::GetSingletonPtr();
        bridge->AddWindowListener(this);
        bridge->AddKeyboardListener(this);
        bridge->AddMouseListener(this);
    }
    void RemoveEverywhere()
    {
        CEventBridge* bridge = CEventBridge::GetSingletonPtr();
        bridge->RemoveWindowListener(this);
        bridge->RemoveKeyboardListener(this);
        bridge->RemoveMouseListener(this);
    }
};

// Keeps its own log apart from gCalls, so cursor requests never mix with listener calls. The grab
// flag becomes "grab" or "release".
struct CHardware : public kest::IMouseHardware
{
    std::vector<std::string> myCalls;
    void ShowCursor() override { myCalls.push_back("show"); }
    void HideCursor() override { myCalls.push_back("hide"); }
    void SetCursor(int c) override { myCalls.push_back("cursor " + std::to_string(c)); }
    void SetInputGrab(bool g) override { myCalls.push_back(g ? "grab" : "release"); }
};

// Every event kind once, so a test can check who heard what.
void SendAll()
{
    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    bridge->Resize(800, 600);
    bridge->FocusChange(false);
    bridge->DropFile("a.txt");
    bridge->KeyDown(97, 'a');
    bridge->KeyUp(97, 'a');
    bridge->MouseMove(10, 20, 1, 2);
    bridge->MouseButtonDown(kest::MOUSE_BUTTON_LEFT);
    bridge->MouseButtonUp(kest::MOUSE_BUTTON_LEFT);
}

// Listeners that are locals of a test body are destroyed before TearDown() runs, so normally they
// leave a bridge that still exists.
class EventBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Also deletes before the test, in case code that ran earlier in the same program left a
        // bridge behind. Listener sets, resize records and focus flags then start from their
        // initial values.
        CEventBridge::Delete();
        gCalls.clear();
    }
    void TearDown() override { CEventBridge::Delete(); }

    // Looks the bridge up on each call, so no reference to a deleted one is kept.
    CEventBridge& Bridge() { return *CEventBridge::GetSingletonPtr(); }
};

} // namespace

TEST_F(EventBridge, SingletonIsOneObjectAndNoListenersMeansNothing)
{
    EXPECT_EQ(&Bridge(), CEventBridge::GetSingletonPtr());
    SendAll();  // nothing registered: nothing to call, nothing to crash
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(EventBridge, EachKindReachesItsListenersInAddressOrderWithTheirArguments)
{
    // Array elements lie in ascending address order; register them backwards.
    CRecorder r[2];
    r[0].myName = "A";
    r[1].myName = "B";
    // B registers first and so comes first for the resize. The other kinds go by address, where
    // r[0], named A, comes first.
    r[1].AddEverywhere();
    r[0].AddEverywhere();

    SendAll();
    const std::vector<std::string> expected = {
        // resize records keep the order of registration
        "B:resize 800x600", "A:resize 800x600",
        "A:focus-", "B:focus-",
        "A:drop a.txt", "B:drop a.txt",
        "A:down 97 'a'", "B:down 97 'a'",
        "A:up 97", "B:up 97",
        "A:move 10,20", "A:rel 1,2", "B:move 10,20", "B:rel 1,2",
        "A:bdown 1", "B:bdown 1",
        "A:bup 1", "B:bup 1",
    };
    EXPECT_EQ(gCalls, expected);
}

TEST_F(EventBridge, KeyCharacterIsSetBeforeEachKeyNotification)
{
    CRecorder r("A");
    Bridge().AddKeyboardListener(&r);
    Bridge().KeyDown(97, 'a');
    // The 0 must replace the 'a' left by the previous key press, otherwise this entry would read
    // "down 282 'a'".
    Bridge().KeyDown(282, 0);  // F1: no text value
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A:down 97 'a'", "A:down 282 '0'"}));
    EXPECT_EQ(r.GetKeyChar(), 0);
}

TEST_F(EventBridge, DuplicateRegistration)
{
    CRecorder r("A");
    r.AddEverywhere();
    r.AddEverywhere();

    // Ten entries: two resizes from the two records, plus the eight other calls, which come once
    // each because a listener is held once per set.
    SendAll();
    // Two resize records, everything else once.
    EXPECT_EQ(gCalls.size(), 10u);
    EXPECT_EQ(gCalls[0], "A:resize 800x600");
    EXPECT_EQ(gCalls[1], "A:resize 800x600");
    EXPECT_EQ(gCalls[2], "A:focus-");

    // One removal drops every record and the set entry.
    r.RemoveEverywhere();
    gCalls.clear();
    SendAll();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(EventBridge, RectRecordTakesWidthAndHeightOnly)
{
    // Position 5, 7 differs from the size, so a resize that touched more than w and h would show
    // up in the comparison.
    kest::CRect<int> rect(5, 7, 1, 1);
    Bridge().AddResizeListener(&rect);
    Bridge().Resize(1024, 768);
    EXPECT_EQ(rect, kest::CRect<int>(5, 7, 1024, 768));

    Bridge().RemoveResizeListener(&rect);
    Bridge().Resize(1, 1);
    EXPECT_EQ(rect, kest::CRect<int>(5, 7, 1024, 768));
}

TEST_F(EventBridge, RemoveResizeListenerDropsEveryRecordOfThatAddress)
{
    CRecorder r("A");
    // Resize records are keyed by plain address, and a base part may lie at another address than
    // the whole object. Using one base pointer throughout gives both records the same key.
    auto* asWindow = static_cast<kest::IWindowListener*>(&r);
    Bridge().AddWindowListener(asWindow);
    Bridge().AddResizeListener(asWindow);
    Bridge().RemoveResizeListener(asWindow);
    Bridge().Resize(2, 3);
    Bridge().FocusChange(true);  // the window set entry stays
    EXPECT_EQ(gCalls, std::vector<std::string>{"A:focus+"});
}

// A listener that leaves the bridge from inside a dispatch, for every kind of
// event: the others still hear it, the one that left hears nothing after.
TEST_F(EventBridge, ListenerThatRemovesItselfDuringDispatch)
{
    // The sender is a plain function pointer, which only a lambda without captures converts to.
    // That is why the lambdas fetch the singleton instead of using the fixture's Bridge().
    struct SCase { const char* name; void (*send)(); const char* first; };
    const SCase cases[] = {
        {"resize", [] { CEventBridge::GetSingletonPtr()->Resize(8, 6); }, "resize 8x6"},
        {"focus", [] { CEventBridge::GetSingletonPtr()->FocusChange(false); }, "focus-"},
        {"drop", [] { CEventBridge::GetSingletonPtr()->DropFile("d"); }, "drop d"},
        {"key down", [] { CEventBridge::GetSingletonPtr()->KeyDown(97, 'a'); }, "down 97 'a'"},
        {"key up", [] { CEventBridge::GetSingletonPtr()->KeyUp(97, 'a'); }, "up 97"},
        {"button down", [] { CEventBridge::GetSingletonPtr()->MouseButtonDown(2); }, "bdown 2"},
        {"button up", [] { CEventBridge::GetSingletonPtr()->MouseButtonUp(2); }, "bup 2"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // Array order makes address order A, B, C, and registering in the same order gives resizes
        // that sequence too, so one expected list fits every case.
        CRecorder r[3];
        r[0].myName = "A";
        r[1].myName = "B";
        r[2].myName = "C";
        for (CRecorder& each : r) each.AddEverywhere();
        r[1].myHook = [](CRecorder& self) { self.RemoveEverywhere(); };

        c.send();
        c.send();
        const std::string e = c.first;
        // The first event reaches all three, as B logs its call after leaving. The second reaches
        // only A and C, giving A, B, C, A, C.
        EXPECT_EQ(gCalls, (std::vector<std::string>{"A:" + e, "B:" + e, "C:" + e, "A:" + e, "C:" + e}));
    }

    // Leaving in OnMouseMove also skips the same listener's relative move.
    gCalls.clear();
    CRecorder a("A");
    a.AddEverywhere();
    a.myHook = [](CRecorder& self) { self.RemoveEverywhere(); };
    Bridge().MouseMove(1, 2, 3, 4);
    EXPECT_EQ(gCalls, std::vector<std::string>{"A:move 1,2"});
}

TEST_F(EventBridge, LastMouseListenerLeavingInButtonUpEndsTheWalk)
{
    CRecorder r[2];
    r[0].myName = "A";
    r[1].myName = "B";
    Bridge().AddMouseListener(&r[0]);
    Bridge().AddMouseListener(&r[1]);
    // Empties the mouse set while the dispatch is still at A. B is removed before its turn and
    // logs nothing; A's own entry is added after the hook, so it remains.
    r[0].myHook = [&r](CRecorder&) {
        CEventBridge::GetSingletonPtr()->RemoveMouseListener(&r[1]);
        CEventBridge::GetSingletonPtr()->RemoveMouseListener(&r[0]);
    };
    Bridge().MouseButtonUp(kest::MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(gCalls, std::vector<std::string>{"A:bup 4"});
}

// A listener that deletes another one (and so unregisters it) mid-dispatch:
// the deleted one is never reached. Under AddressSanitizer a call to it
// would be a use after free.
TEST_F(EventBridge, ListenerDeletedByAnotherDuringDispatchIsSkipped)
{
    struct SCase { const char* name; void (*send)(); };
    const SCase cases[] = {
        {"resize", [] { CEventBridge::GetSingletonPtr()->Resize(1, 2); }},
        {"focus", [] { CEventBridge::GetSingletonPtr()->FocusChange(true); }},
        {"drop", [] { CEventBridge::GetSingletonPtr()->DropFile("f"); }},
        {"key", [] { CEventBridge::GetSingletonPtr()->KeyDown(32, ' '); }},
        {"move", [] { CEventBridge::GetSingletonPtr()->MouseMove(1, 2, 3, 4); }},
        {"button up", [] { CEventBridge::GetSingletonPtr()->MouseButtonUp(1); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // Resize records follow registration, so one victim comes before the
        // killer and one after; in the address-ordered sets either may.
        auto victimX = std::make_unique<CRecorder>("X");
        auto victimY = std::make_unique<CRecorder>("Y");
        CRecorder killer("K");
        victimX->AddEverywhere();
        killer.AddEverywhere();
        victimY->AddEverywhere();
        // The move case runs this twice, for the absolute and the relative call. The second reset
        // finds empty pointers and does nothing.
        killer.myHook = [&](CRecorder&) {
            victimX.reset();
            victimY.reset();
        };

        c.send();
        // Where the victims lie relative to the killer in address order is not fixed, so the full
        // list cannot be predicted. Victim entries may come before the first K entry, but none
        // after it.
        bool killed = false;
        for (const std::string& call : gCalls)
        {
            if (call.rfind("K:", 0) == 0) killed = true;
            else EXPECT_FALSE(killed) << "called after its deletion: " << call;
        }
        EXPECT_TRUE(killed);

        killer.myHook = nullptr;
        gCalls.clear();
        SendAll();
        EXPECT_EQ(gCalls.size(), 9u);
        for (const std::string& call : gCalls) EXPECT_EQ(call.substr(0, 2), "K:");
    }
}

TEST_F(EventBridge, ListenerAddedDuringDispatchHearsFromTheNextEventOn)
{
    CRecorder keys("A");
    CRecorder window("B");
    CRecorder lateKeys("L");
    CRecorder lateWindow("M");
    Bridge().AddKeyboardListener(&keys);
    Bridge().AddWindowListener(&window);
    // Both late listeners are added while the set they join is being dispatched. The window one
    // also gains a resize record during that very Resize().
    keys.myHook = [&lateKeys](CRecorder&) { CEventBridge::GetSingletonPtr()->AddKeyboardListener(&lateKeys); };
    window.myHook = [&lateWindow](CRecorder&) { CEventBridge::GetSingletonPtr()->AddWindowListener(&lateWindow); };

    Bridge().KeyUp(1, 0);
    Bridge().Resize(3, 4);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A:up 1", "B:resize 3x4"}));

    keys.myHook = nullptr;
    window.myHook = nullptr;
    gCalls.clear();
    Bridge().KeyUp(2, 0);
    Bridge().Resize(5, 6);
    // The two key entries come in address order, which is not fixed for separate locals, so only
    // their number counts. Resize records follow registration, so M is surely last.
    EXPECT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls.back(), "M:resize 5x6");
}

// Deletes itself as the last thing it does in a callback.
struct CSelfDeleting : public kest::IWindowListener, public kest::IMouseListener
{
    void OnResize(int, int) override { Done("S:resize"); }
    void OnFocusChange(bool) override { Done("S:focus"); }
    void OnMouseMove(int, int) override { Done("S:move"); }
    void OnMouseButtonDown(int) override { Done("S:bdown"); }
    void OnMouseButtonUp(int) override { Done("S:bup"); }
    // The object must come from new, and nothing may touch a member after the delete. The base
    // destructors take it out of the bridge while the dispatch that called it is still running.
    void Done(const char* what)
    {
        gCalls.push_back(what);
        delete this;
    }
};

TEST_F(EventBridge, ListenerDeletingItselfInItsCallback)
{
    struct SCase { const char* name; void (*send)(); const char* call; };
    const SCase cases[] = {
        {"resize", [] { CEventBridge::GetSingletonPtr()->Resize(5, 6); }, "S:resize"},
        {"focus", [] { CEventBridge::GetSingletonPtr()->FocusChange(true); }, "S:focus"},
        // the relative move after OnMouseMove must not reach the dead listener
        {"move", [] { CEventBridge::GetSingletonPtr()->MouseMove(1, 1, 1, 1); }, "S:move"},
        {"button up", [] { CEventBridge::GetSingletonPtr()->MouseButtonUp(1); }, "S:bup"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // Owns itself: the single event sent below deletes it, so the test must not use or delete
        // this pointer afterwards.
        auto* self = new CSelfDeleting;
        CRecorder other("O");
        Bridge().AddWindowListener(self);
        Bridge().AddMouseListener(self);
        other.AddEverywhere();

        c.send();
        // Counts instead of comparing the whole list, because O may be called before or after S
        // depending on their addresses.
        EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), std::string(c.call)), 1);
        gCalls.clear();
        SendAll();
        EXPECT_EQ(gCalls.size(), 9u);
        for (const std::string& call : gCalls) EXPECT_EQ(call.substr(0, 2), "O:");
    }
}

TEST_F(EventBridge, DestroyedListenersLeaveTheBridge)
{
    {
        // CRecorder has no destructor of its own; leaving is done by the listener base classes.
        // The extra resize record below has the same key as the window registration and must go
        // with it.
        CRecorder gone("G");
        gone.AddEverywhere();
        Bridge().AddResizeListener(static_cast<kest::IWindowListener*>(&gone));
    }
    // Heap objects too, so that a call to a dead one shows up under ASan.
    auto* window = new CRecorder("W");
    auto* keys = new CRecorder("K");
    auto* mouse = new CRecorder("M");
    Bridge().AddWindowListener(window);
    Bridge().AddKeyboardListener(keys);
    Bridge().AddMouseListener(mouse);
    delete window;
    delete keys;
    delete mouse;

    SendAll();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(EventBridge, ListenerOutlivingTheBridgeDoesNotRebuildIt)
{
    CRecorder r("A");
    r.AddEverywhere();
    CEventBridge::Delete();
    // Exists() asks without creating anything, whereas GetSingletonPtr() would build a new bridge
    // here.
    EXPECT_FALSE(CEventBridge::Exists());
    // r's destructor runs at the end of the test with no bridge around.
}

TEST_F(EventBridge, CursorRequestsReachTheHardwareOnlyWhileSet)
{
    Bridge().ShowCursor();  // no hardware yet: nothing happens
    CHardware hardware;
    Bridge().SetMouseHardware(&hardware);
    Bridge().ShowCursor();
    Bridge().HideCursor();
    Bridge().SetCursor(3);
    Bridge().SetInputGrab(true);
    Bridge().SetInputGrab(false);
    Bridge().ClearMouseHardware();
    Bridge().ShowCursor();
    // One "show" only: the requests made before the hardware was set and after it was cleared must
    // leave no trace.
    EXPECT_EQ(hardware.myCalls,
              (std::vector<std::string>{"show", "hide", "cursor 3", "grab", "release"}));

    // Hardware destroyed while still set withdraws itself.
    {
        CHardware shortLived;
        Bridge().SetMouseHardware(&shortLived);
    }
    EXPECT_EQ(Bridge().GetMouseHardware(), nullptr);
    // With the pointer back to null this request does nothing; a pointer left behind would lead to
    // the destroyed object.
    Bridge().HideCursor();
}
