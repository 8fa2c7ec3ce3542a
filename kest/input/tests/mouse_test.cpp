// The mouse device on synthetic mouse events through the event bridge:
// hit-testing, consumption, capture, hover and pressed targets, targets that
// remove or delete themselves or others during a call, and the cursor.
#include "kest/input/mouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kest::CMouse;
using kest::CRect;

typedef std::vector<std::string> Calls;

// A mouse target that writes the events it gets into a list shared with the other targets, so one
// list shows the order of calls across them. ConsumesEvents and GetMouseRect are not recorded,
// which keeps the expected lists to events alone.
class CTarget : public kest::CMouseableImpl
{
public:
    // The default rectangle is empty and contains no point, so a target made without one is
    // reached through a capture only.
    CTarget(Calls& calls, const std::string& name, const CRect<int>& rect = CRect<int>(),
            bool consumes = true)
        : rect(rect), consumes(consumes), myCalls(calls), myName(name)
    {
    }

    void OnMouseMove(int x, int y) override { Record("move " + Pos(x, y)); }
    void OnMouseMoveRelative(int dx, int dy) override { Record("rel " + Pos(dx, dy)); }
    void OnMouseLeave(int x, int y) override { Record("leave " + Pos(x, y)); }
    void OnMouseButtonDown(int button) override { Record("down " + std::to_string(button)); }
    void OnMouseButtonUp(int button) override { Record("up " + std::to_string(button)); }
    bool ConsumesEvents() override { return consumes; }
    CRect<int> GetMouseRect() override { return rect; }

    CRect<int> rect;
    bool consumes;
    std::function<void()> action;  // run inside every call

private:
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void Record(const std::string& what)
    {
        // The call is written down before the action runs, and nothing may follow the action: it
        // can delete this target, after which no member may be touched.
        myCalls.push_back(myName + " " + what);
        if (action) action();
    }

    // A reference to the fixture's list, which outlives the targets, so the calls of a deleted
    // target can still be checked.
    Calls& myCalls;
    std::string myName;
};

class MouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A mouse left from earlier would bring its targets, captures and last position along.
        // Deleting it first gives each test a mouse that has not seen a move yet, which the test
        // of events before the first move depends on.
        CMouse::Delete();
        mouse = CMouse::GetSingletonPtr();
    }
    void TearDown() override { CMouse::Delete(); }

    // The relative part is fixed at 1,2 whatever the position, so relative moves show up as "rel
    // 1,2" in the expected lists.
    void Move(int x, int y) { kest::CEventBridge::GetSingletonPtr()->MouseMove(x, y, 1, 2); }
    void Down(int button) { kest::CEventBridge::GetSingletonPtr()->MouseButtonDown(button); }
    void Up(int button) { kest::CEventBridge::GetSingletonPtr()->MouseButtonUp(button); }

    // Hands over the calls since the last Take and leaves the list empty, so each expectation
    // covers one stretch of events. Some tests call it just to drop the calls of their
    // preparation.
    Calls Take()
    {
        Calls taken;
        taken.swap(calls);
        return taken;
    }

    Calls calls;
    CMouse* mouse = nullptr;
};

// Position and size, not two corners: it covers 100 to 149 in both directions.
const CRect<int> BOX(100, 100, 50, 50);

TEST_F(MouseTest, HalfOpenRectanglesWithoutOverflow)
{
    EXPECT_TRUE(kest::IsInsideMouseRect(BOX, 100, 100));
    EXPECT_TRUE(kest::IsInsideMouseRect(BOX, 149, 149));
    EXPECT_FALSE(kest::IsInsideMouseRect(BOX, 150, 120));
    EXPECT_FALSE(kest::IsInsideMouseRect(BOX, 120, 150));
    EXPECT_FALSE(kest::IsInsideMouseRect(BOX, 99, 120));
    EXPECT_FALSE(kest::IsInsideMouseRect(CRect<int>(), 0, 0));
    EXPECT_FALSE(kest::IsInsideMouseRect(CRect<int>(0, 0, -5, 10), 0, 0));
    // The right edge, 2147483000 + 2147483647, does not fit in an int, so a test that adds
    // position and width would overflow. The point 2147483647 lies only 647 from the left edge and
    // is inside. Downwards the rectangle ends before 0, so -1 is its last row.
    const CRect<int> huge(2147483000, -2147483647, 2147483647, 2147483647);
    EXPECT_TRUE(kest::IsInsideMouseRect(huge, 2147483647, -1));
    // The smallest int lies left of the rectangle, and here it is the plain difference of point
    // and left edge that would not fit in an int.
    EXPECT_FALSE(kest::IsInsideMouseRect(huge, -2147483647 - 1, 0));
}

TEST_F(MouseTest, FirstConsumingTargetTakesTheEventNonConsumingBeforeItShare)
{
    // Targets are asked in the order they were added. N does not consume, so the event goes on to
    // A; A consumes it, and B, with the same rectangle, hears nothing.
    CTarget below(calls, "N", BOX, false);
    CTarget first(calls, "A", BOX);
    CTarget second(calls, "B", BOX);
    mouse->AddMouseable(&below);
    mouse->AddMouseable(&first);
    mouse->AddMouseable(&second);

    Move(120, 120);
    Down(1);
    Up(1);
    EXPECT_EQ(Take(), (Calls{"N move 120,120", "A move 120,120", "N down 1", "A down 1",
                             "N up 1", "A up 1"}));
    EXPECT_EQ(mouse->GetX(), 120);
    EXPECT_EQ(mouse->GetY(), 120);
    Move(150, 120);  // the right edge is outside
    // A took the last move and was the hover target, so it alone is told of the leave, with the
    // new position. N was under the pointer too but gets no notice.
    EXPECT_EQ(Take(), (Calls{"A leave 150,120"}));
}

TEST_F(MouseTest, CapturedTargetsGetEverythingFirstAndAloneTheRelativeMoves)
{
    CTarget captured(calls, "C");  // empty rectangle: never hit
    CTarget hit(calls, "H", BOX);
    mouse->AddMouseable(&captured);
    mouse->AddMouseable(&hit);
    Move(10, 10);
    Down(4);
    EXPECT_TRUE(Take().empty());

    mouse->AddCapture(&captured);
    mouse->AddCapture(&hit);  // captured and hit: called twice
    Move(120, 130);
    Down(4);
    Up(4);
    // A move runs through the captures, then the targets under the pointer, then the relative
    // moves for the captures. H is in both lists and gets the plain move twice but the relative
    // one once. Buttons follow the same order without the relative part.
    EXPECT_EQ(Take(), (Calls{"C move 120,130", "H move 120,130", "H move 120,130", "C rel 1,2",
                             "H rel 1,2", "C down 4", "H down 4", "H down 4", "C up 4", "H up 4",
                             "H up 4"}));

    mouse->RemoveCapture(&captured);
    mouse->RemoveCapture(&captured);  // not there: ignored
    Move(500, 500);
    // With C gone, H still gets the move as a capture although 500,500 is outside its box. Being
    // captured does not spare it the leave notice, which comes between the move and the relative
    // move.
    EXPECT_EQ(Take(), (Calls{"H move 500,500", "H leave 500,500", "H rel 1,2"}));
}

TEST_F(MouseTest, HoverTargetIsToldOnceWhenThePointerLeaves)
{
    CTarget a(calls, "A", BOX);
    CTarget b(calls, "B", CRect<int>(200, 100, 50, 50));
    CTarget passive(calls, "P", CRect<int>(300, 100, 50, 50), false);
    mouse->AddMouseable(&a);
    mouse->AddMouseable(&b);
    mouse->AddMouseable(&passive);

    Move(110, 110);
    Move(120, 110);
    Move(210, 110);
    Move(400, 400);
    Move(401, 400);
    // On a change from one target to the next, the new one gets its move before the old one gets
    // its leave, so B's move stands ahead of A's leave. The last move, to 401,400, has no hover
    // target left to tell.
    EXPECT_EQ(Take(), (Calls{"A move 110,110", "A move 120,110", "B move 210,110",
                             "A leave 210,110", "B leave 400,400"}));
    // A target that does not consume never becomes the hover target.
    Move(310, 110);
    Move(500, 500);
    EXPECT_EQ(Take(), (Calls{"P move 310,110"}));
    EXPECT_EQ(mouse->GetHoverTarget(), nullptr);
}

TEST_F(MouseTest, PressedTargetGetsItsReleaseWhereverThePointerIs)
{
    CTarget a(calls, "A", BOX);
    mouse->AddMouseable(&a);

    // Pressed, moved away, released elsewhere.
    Move(110, 110);
    Down(1);
    Move(600, 600);
    Up(1);
    // The release at 600,600 hits nothing and goes to the pressed target, which is then cleared.
    EXPECT_EQ(Take(), (Calls{"A move 110,110", "A down 1", "A leave 600,600", "A up 1"}));
    EXPECT_EQ(mouse->GetPressedTarget(), nullptr);

    // Released on it: it stays the pressed target, and a later release that
    // hits nothing reaches it once more.
    Move(110, 110);
    Down(1);
    Up(1);
    EXPECT_EQ(mouse->GetPressedTarget(), &a);
    Move(600, 600);
    Take();
    // This press hits nothing and leaves the old pressed target in place, so the release of button
    // 2 goes to A, which never saw button 2 go down.
    Down(2);
    Up(2);
    EXPECT_EQ(Take(), (Calls{"A up 2"}));
    EXPECT_EQ(mouse->GetPressedTarget(), nullptr);
}

TEST_F(MouseTest, NoEventsBeforeTheFirstMoveHitAnything)
{
    // The rectangle covers -1000 to 999 both ways, so 0,0 is inside. A mouse that took 0,0 as its
    // position before any move would hit it.
    CTarget origin(calls, "O", CRect<int>(-1000, -1000, 2000, 2000));
    mouse->AddMouseable(&origin);
    Down(1);
    Up(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MouseTest, TargetAddedTwiceLeavesNoTraceWhenDestroyed)
{
    {
        CTarget twice(calls, "T", BOX);
        mouse->AddMouseable(&twice);
        mouse->AddMouseable(&twice);
        mouse->AddCapture(&twice);
        mouse->AddCapture(&twice);
        Move(110, 110);
        EXPECT_EQ(Take().size(), 5u);  // two captures, the first hit consumes, two relative
        mouse->RemoveMouseable(&twice);  // first of each list only
        Move(111, 110);
        // One removal took one entry from the target list and one from the capture list. What
        // remains gives a captured move, a hit move and one relative move.
        EXPECT_EQ(Take(), (Calls{"T move 111,110", "T move 111,110", "T rel 1,2"}));
    }
    // The target was destroyed with entries still in both lists. Its destruction has to take them
    // out, or this move would call a dead object.
    Move(112, 110);
    Down(1);
    Up(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(MouseTest, TargetLeavingTheMouseDuringItsPressEndsTheLoopThatCalledIt)
{
    CTarget pressed(calls, "P", CRect<int>(500, 500, 10, 10));
    CTarget leaver(calls, "L");
    CTarget otherCapture(calls, "C2");
    CTarget remover(calls, "R", BOX);
    CTarget under(calls, "Z", BOX);
    mouse->AddMouseable(&pressed);
    mouse->AddMouseable(&remover);
    mouse->AddMouseable(&under);
    Move(505, 505);
    Down(1);
    Up(1);
    // P was released while under the pointer, so it stays the pressed target. The later checks use
    // it to see whether a broken-off press replaces it.
    ASSERT_EQ(mouse->GetPressedTarget(), &pressed);
    mouse->AddCapture(&leaver);
    mouse->AddCapture(&otherCapture);
    Move(110, 110);
    Take();

    // The actions are set only after the move to 110,110, so that the targets leave during the
    // press and not before it.
    leaver.action = [this, &leaver]() { mouse->RemoveMouseable(&leaver); };
    remover.action = [this, &remover]() { mouse->RemoveMouseable(&remover); };
    Down(1);
    // L's removal of itself ends the loop over the captures, so C2 is not called. The loop over
    // the hit targets still starts, and R ends that one before Z.
    EXPECT_EQ(Take(), (Calls{"L down 1", "R down 1"}));
    EXPECT_EQ(mouse->GetPressedTarget(), &pressed);  // the press ended there

    Up(1);
    // The release finds only those still listed: C2 as a capture and Z under the pointer. P is not
    // under the pointer but is still the pressed target, so it gets its release last.
    EXPECT_EQ(Take(), (Calls{"C2 up 1", "Z up 1", "P up 1"}));
}

TEST_F(MouseTest, TargetsDeletedDuringADispatchAreSkipped)
{
    CTarget* self = new CTarget(calls, "S", BOX, true);  // asked nothing after its deletion
    CTarget* victim = new CTarget(calls, "V", BOX, false);
    CTarget killer(calls, "K", BOX, false);
    CTarget last(calls, "Z", BOX);
    self->action = [&self]() {
        // The closure is stored in the target it deletes and dies with it. The pointer is
        // therefore copied and cleared first, and nothing captured is used after the delete.
        CTarget* doomed = self;
        self = nullptr;
        delete doomed;
    };
    killer.action = [&victim]() {
        delete victim;
        victim = nullptr;
    };
    mouse->AddMouseable(self);
    mouse->AddMouseable(&killer);
    mouse->AddMouseable(victim);
    mouse->AddMouseable(&last);
    Move(110, 110);
    // S would consume the move, but it is gone when its call returns, so the move goes on to K. K
    // deletes V before its turn, and Z is the first left to consume the event.
    EXPECT_EQ(Take(), (Calls{"S move 110,110", "K move 110,110", "Z move 110,110"}));
    EXPECT_EQ(mouse->GetHoverTarget(), &last);
}

TEST_F(MouseTest, DeletedHoverAndPressedTargetsAreForgotten)
{
    CTarget* a = new CTarget(calls, "A", BOX);
    mouse->AddMouseable(a);
    Move(110, 110);
    Down(1);
    EXPECT_EQ(mouse->GetHoverTarget(), a);
    EXPECT_EQ(mouse->GetPressedTarget(), a);
    delete a;
    EXPECT_EQ(mouse->GetHoverTarget(), nullptr);
    EXPECT_EQ(mouse->GetPressedTarget(), nullptr);
    Take();
    Move(600, 600);
    Up(1);
    EXPECT_TRUE(Take().empty());

    // Deleted by the leave notice of another target: it does not become the hover target.
    CTarget* b = new CTarget(calls, "B", BOX);
    CTarget c(calls, "C", CRect<int>(300, 300, 10, 10));
    mouse->AddMouseable(b);
    mouse->AddMouseable(&c);
    Move(305, 305);
    // C is already the hover target, so its next call is the leave notice. By then B has had its
    // move and is about to take C's place.
    c.action = [&b]() {
        delete b;
        b = nullptr;
    };
    Move(110, 110);
    EXPECT_EQ(mouse->GetHoverTarget(), nullptr);
}

TEST_F(MouseTest, MouseDeletedByATargetStopsTheDispatch)
{
    CTarget destroyer(calls, "D");
    CTarget after(calls, "A");
    mouse->AddCapture(&destroyer);
    mouse->AddCapture(&after);
    destroyer.action = []() { CMouse::Delete(); };
    Move(10, 10);
    EXPECT_EQ(Take(), (Calls{"D move 10,10"}));
    // The targets are still alive here and are destroyed with no mouse to leave.
    EXPECT_FALSE(CMouse::Exists());
    Down(1);  // nobody listens any more
    EXPECT_TRUE(Take().empty());
}

class CFakeHardware : public kest::IMouseHardware
{
public:
    void ShowCursor() override { calls.push_back("show"); }
    void HideCursor() override { calls.push_back("hide"); }
    void SetCursor(int cursor) override { calls.push_back("cursor " + std::to_string(cursor)); }
    void SetInputGrab(bool grab) override { calls.push_back(grab ? "grab" : "release"); }
    Calls calls;
};

TEST_F(MouseTest, CursorGoesThroughTheBridgesMouseHardware)
{
    mouse->HideCursor();  // no hardware yet: nothing happens
    CFakeHardware hardware;
    // The bridge is given the address of a local object, so it has to be cleared before the test
    // ends.
    kest::CEventBridge::GetSingletonPtr()->SetMouseHardware(&hardware);
    mouse->HideCursor();
    mouse->ShowCursor();
    kest::CEventBridge::GetSingletonPtr()->ClearMouseHardware();
    // One "hide" only: the call made without hardware was dropped, not kept for later.
    EXPECT_EQ(hardware.calls, (Calls{"hide", "show"}));
}

} // namespace
