// Buttons: clicks, double clicks, drags, the modified button's id signals,
// and buttons deleted from inside their own signals.
#include "kest/testing/fakeclock.h"
#include "kest/ui/button.h"
#include "kest/ui/tests/uitestsupport.h"

using namespace kest::ui;
using namespace kest_ui_test;
using kest_test::CFakeClock;

namespace {

// Records the emissions of the signals it is connected to.
class CListener : public kest::CSlotTarget
{
public:
    void Clicked() { seen.push_back("clicked"); }
    void DoubleClicked() { seen.push_back("double"); }
    void DragEnded() { seen.push_back("drag_ended"); }
    void Dragged(int dx, int dy) { seen.push_back("dragged " + std::to_string(dx) + "," + std::to_string(dy)); }
    void Id(int id) { seen.push_back("id " + std::to_string(id)); }
    void DraggedId(int dx, int dy, int id)
    {
        seen.push_back("dragged " + std::to_string(dx) + "," + std::to_string(dy) + " id " +
                       std::to_string(id));
    }

    // One list for all connected signals, so a single comparison checks the emissions, their
    // number and their order.
    std::vector<std::string> seen;
};

class ButtonTest : public CUiTest
{
protected:
    void SetUp() override
    {
        // The clock starts at 1000 and is moved by hand in the tests, which makes the double-click
        // timing exact.
        CFakeClock::Install(1000);
        CUiTest::SetUp();
        desktop = Desktop();
        // Spans x 100 to 150 and y 100 to 120, so the tests use 110,110 as a point inside it and
        // 300,300 as one outside.
        button = new CButtonWidget(desktop, Rect(100, 100, 50, 20), false, "b", "");
        sprite = GiveSprite(button);
        button->myClicked.Connect(&listener, &CListener::Clicked);
        button->myDoubleClicked.Connect(&listener, &CListener::DoubleClicked);
        button->myDragged.Connect(&listener, &CListener::Dragged);
        button->myDragEnded.Connect(&listener, &CListener::DragEnded);
    }

    CDesktopWidget* desktop = nullptr;
    CButtonWidget* button = nullptr;
    CRecordingSprite* sprite = nullptr;
    CListener listener;
};

TEST_F(ButtonTest, PressAndReleaseClick)
{
    Send(desktop, EVENT_MOUSE_MOVE, 110, 110, 0);
    Click(desktop, 110, 110);
    EXPECT_EQ(sprite->animations,
              (std::vector<std::string>{"mouse_over", "mouse_button_down", "mouse_button_up"}));
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"clicked"}));

    // Pressed, left, released: no click. Right button on a default button: nothing.
    listener.seen.clear();
    // A full second keeps this press from pairing with the click before it as a double click.
    CFakeClock::Now() += 1000;
    Send(desktop, EVENT_MOUSE_DOWN, 110, 110);
    Send(desktop, EVENT_MOUSE_MOVE, 300, 300, 1);
    Send(desktop, EVENT_MOUSE_UP, 300, 300);
    Send(desktop, EVENT_MOUSE_MOVE, 110, 110, 0);
    // Moving back over the button may start an animation, so the list is emptied after that move
    // and the right click is judged alone.
    sprite->animations.clear();
    CFakeClock::Now() += 1000;
    Click(desktop, 110, 110, BUTTON_RIGHT);
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_TRUE(sprite->animations.empty());
}

TEST_F(ButtonTest, DoubleClicksAreTwoPressesUnder300Ms)
{
    Click(desktop, 110, 110);
    CFakeClock::Now() += 200;
    Send(desktop, EVENT_MOUSE_DOWN, 110, 110);
    // Checked while the button is still down: the second press itself emits "double", without
    // waiting for its release.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"clicked", "double"}));
    Send(desktop, EVENT_MOUSE_UP, 110, 110);

    // 300 ms apart: the second press only ends the first click; a third and
    // a fourth within 300 ms make the double click.
    listener.seen.clear();
    CFakeClock::Now() += 1000;
    Click(desktop, 110, 110);
    CFakeClock::Now() += 300;
    Click(desktop, 110, 110);
    CFakeClock::Now() += 400;
    Click(desktop, 110, 110);
    CFakeClock::Now() += 100;
    Click(desktop, 110, 110);
    // The first two clicks are 300 ms apart, which is just too long, and the third follows after
    // 400 ms. The fourth comes 100 ms later: its press adds "double" and its release a last
    // "clicked".
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"clicked", "clicked", "clicked", "double", "clicked"}));

    listener.seen.clear();
    // With double clicks switched off, two clicks 50 ms apart are simply two clicks.
    button->SetDoubleClickEnabled(false);
    CFakeClock::Now() += 1000;
    Click(desktop, 110, 110);
    CFakeClock::Now() += 50;
    Click(desktop, 110, 110);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"clicked", "clicked"}));
}

TEST_F(ButtonTest, DragReportsTheDeltaThatKeepsTheGrabbedPoint)
{
    button->SetDraggable(true);
    Send(desktop, EVENT_MOUSE_DOWN, 110, 110);  // 10 px right of the left edge
    EXPECT_TRUE(HasMouseCapture(button));
    listener.seen.clear();
    // Not under the pointer any more: only the capture delivers it.
    Send(desktop, EVENT_MOUSE_MOVE, 170, 110, 1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"dragged 60,0"}));
    Send(desktop, EVENT_MOUSE_MOVE, 175, 110, 1);
    // The delta is measured from where the button stands, not from the last move. The grab point
    // lies at 100 + 10 = 110, so 175 gives 65. Nothing here moves the button, so the deltas grow
    // instead of starting again at 5.
    EXPECT_EQ(listener.seen.back(), "dragged 65,0");

    // Under the pointer it gets each event twice: capture, then routing.
    // The pointer left it on the way, so the release is no click.
    listener.seen.clear();
    Send(desktop, EVENT_MOUSE_MOVE, 120, 110, 1);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"dragged 10,0", "dragged 10,0"}));
    listener.seen.clear();
    Send(desktop, EVENT_MOUSE_UP, 120, 110);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"drag_ended", "drag_ended"}));
    // Releasing must give up the capture, or the button would go on receiving events from outside
    // its rectangle.
    EXPECT_FALSE(HasMouseCapture(button));
}

TEST_F(ButtonTest, ModifiedButtonSignalsCarryItsId)
{
    CModifiedButtonWidget* modified =
        new CModifiedButtonWidget(desktop, Rect(300, 300, 40, 40), false, "m", "", 7);
    CRecordingSprite* look = GiveSprite(modified);
    CListener ids;
    modified->myClicked.Connect(&ids, &CListener::Id);
    modified->myButtonUp.Connect(&ids, &CListener::Id);
    modified->myMouseOver.Connect(&ids, &CListener::Id);
    modified->myDragged.Connect(&ids, &CListener::DraggedId);
    modified->SetDraggable(true);

    Send(desktop, EVENT_MOUSE_MOVE, 310, 310, 0);
    Send(desktop, EVENT_MOUSE_DOWN, 310, 310);
    Send(desktop, EVENT_MOUSE_MOVE, 500, 310, 1);
    Send(desktop, EVENT_MOUSE_UP, 500, 310);
    // The move over the button gives "id 7", then the drag gives 500 - 310 = 190. The release
    // happens outside, so neither the click nor the button-up signal adds an entry.
    EXPECT_EQ(ids.seen, (std::vector<std::string>{"id 7", "dragged 190,0 id 7"}));

    ids.seen.clear();
    Send(desktop, EVENT_MOUSE_MOVE, 310, 310, 0);  // over again
    Click(desktop, 310, 310);                      // clicked, then button up
    // Three signals record the same text, so this proves their number but not their order.
    EXPECT_EQ(ids.seen, (std::vector<std::string>{"id 7", "id 7", "id 7"}));

    // The pointer leaves first, so that the selection picks the "mouse_out" looks; clearing
    // afterwards drops the animation of the leaving itself.
    Send(desktop, EVENT_MOUSE_MOVE, 0, 0, 0);
    look->animations.clear();
    modified->SetSelected(true);
    modified->SetSelected(true);
    modified->SetSelected(false);
    // Three calls give two animations: selecting an already selected button starts nothing new.
    EXPECT_EQ(look->animations, (std::vector<std::string>{"select_mouse_out", "mouse_out"}));
}

// Deletes the widget it is told to when its slot runs.
class CDeleter : public kest::CSlotTarget
{
public:
    // The slots below differ just in their parameters, to fit the signals they are connected to.
    // Clearing victim tells the test that the deletion has happened.
    void Delete()
    {
        delete victim;
        victim = nullptr;
    }
    void DeleteWith3(int, int, int) { Delete(); }
    void DeleteWithId(int) { Delete(); }
    CWidget* victim = nullptr;
};

// Runs one sequence of pointer events for each signal: over, two clicks, a drag, then out. The
// steps after the first move are skipped once the victim is gone. It must survive up to its own
// signal and leave the desktop usable after being deleted in the middle of an emission.
TEST_F(ButtonTest, DeletedFromInsideEachOfItsSignals)
{
    const struct
    {
        const char* signal;
        bool draggable;
    } cases[] = {{"clicked", false}, {"double", false}, {"dragged", true}, {"drag_ended", true},
                 {"button_down", false}, {"button_up", false}, {"over", false}, {"out", false}};
    for (const auto& c : cases)
    {
        CDeleter deleter;
        CModifiedButtonWidget* victim =
            new CModifiedButtonWidget(desktop, Rect(400, 400, 40, 40), false, "v", "", 1);
        victim->SetDraggable(c.draggable);
        deleter.victim = victim;
        const std::string s = c.signal;
        if (s == "clicked") victim->myClicked.Connect(&deleter, &CDeleter::DeleteWithId);
        if (s == "double") victim->myDoubleClicked.Connect(&deleter, &CDeleter::DeleteWithId);
        if (s == "dragged") victim->myDragged.Connect(&deleter, &CDeleter::DeleteWith3);
        if (s == "drag_ended") victim->myDragEnded.Connect(&deleter, &CDeleter::Delete);
        if (s == "button_down") victim->myButtonDown.Connect(&deleter, &CDeleter::DeleteWithId);
        if (s == "button_up") victim->myButtonUp.Connect(&deleter, &CDeleter::DeleteWithId);
        if (s == "over") victim->myMouseOver.Connect(&deleter, &CDeleter::DeleteWithId);
        if (s == "out") victim->myMouseOut.Connect(&deleter, &CDeleter::DeleteWithId);

        Send(desktop, EVENT_MOUSE_MOVE, 410, 410, 0);
        // The first click serves the press, release and click signals. The second follows 10 ms
        // later, well under 300, and serves the double click.
        for (int i = 0; i < 2 && deleter.victim; ++i)
        {
            Click(desktop, 410, 410);
            CFakeClock::Now() += 10;
        }
        // A move with the button held and then a release, for the drag cases whose victim is still
        // alive. The point 420,420 is still inside the rectangle, so the "out" case survives until
        // the next move.
        if (deleter.victim)
        {
            Send(desktop, EVENT_MOUSE_DOWN, 410, 410);
            Send(desktop, EVENT_MOUSE_MOVE, 420, 420, 1);
            Send(desktop, EVENT_MOUSE_UP, 420, 420);
        }
        if (deleter.victim) Send(desktop, EVENT_MOUSE_MOVE, 900, 700, 0);
        EXPECT_EQ(deleter.victim, nullptr) << s;
        // A deleted widget must be left neither as the holder of the mouse capture nor as the
        // widget under the pointer. The streamed name tells which case failed.
        EXPECT_FALSE(HasMouseCapture(victim)) << s;
        EXPECT_NE(GetMouseOverWidget(), victim) << s;
        // Makes the desktop handle one more event after the deletion. Together with the clock step
        // it also gives the next case a fresh start: the pointer is outside the rectangle and no
        // earlier press is near enough for a double click.
        Send(desktop, EVENT_MOUSE_MOVE, 900, 700, 0);
        CFakeClock::Now() += 1000;
    }
}

} // namespace
