// The desktop: key repeat, focus on click, capture before routing, world space.
#include "kest/testing/fakeclock.h"
#include "kest/ui/tests/uitestsupport.h"

using namespace kest::ui;
using namespace kest_ui_test;
using kest_test::CFakeClock;

namespace {

// Checks the desktop as the root that input enters: it repeats held keys, moves the focus on left
// presses, serves captured widgets before normal routing and changes its size for world space.
// Events go in through HandleEvent, and recording child widgets write what reaches them to a log.
// Time comes from a fake clock that the tests move by hand, and a repeat can only appear when
// UpdateKeyRepeat is called after the clock has moved. Focus, capture and the screen space setting
// live outside the desktop object, so some tests delete it and look at what remains.
class DesktopTest : public CUiTest
{
protected:
    void SetUp() override
    {
        // The clock is in place before Desktop() first makes the widget, so key times start from
        // 1000 and move only when a test moves them.
        CFakeClock::Install(1000);
        CUiTest::SetUp();
    }

    static void Key(CWidget* desktop, int type, int key, unsigned char c)
    {
        CKeyboardEvent event(type, key, c);
        desktop->HandleEvent(event);
    }

    // Passes of the main loop every step ms until the time; the repeats seen.
    static void RunUntil(CDesktopWidget* desktop, unsigned until, unsigned step = 10)
    {
        // The clock moves before each update, so the last pass may go beyond the end time by less
        // than one step. With a step as long as the whole wait there is exactly one pass.
        while (CFakeClock::Now() < until)
        {
            CFakeClock::Now() += step;
            desktop->UpdateKeyRepeat();
        }
    }
};

TEST_F(DesktopTest, HeldKeysRepeatToTheKeyboardTargetOnly)
{
    std::vector<std::string> log;
    CDesktopWidget* desktop = Desktop();
    CRecorder* field = new CRecorder(desktop, Rect(0, 0, 100, 100), "field", &log);
    SetKeyboardTarget(field);

    Key(desktop, EVENT_KEY_DOWN, 8, 0);
    // The press itself is delivered at once; the repeats are counted separately below.
    EXPECT_EQ(log.size(), 1u);
    std::vector<unsigned> times;
    const unsigned start = CFakeClock::Now();
    while (CFakeClock::Now() < start + 1000)
    {
        CFakeClock::Now() += 10;
        const size_t before = log.size();
        desktop->UpdateKeyRepeat();
        if (log.size() > before) times.push_back(CFakeClock::Now() - start);
    }
    ASSERT_FALSE(times.empty());
    // The first repeat needs more than 650 ms. With passes every 10 ms it is seen at 660 at the
    // earliest, and 690 is the latest accepted.
    EXPECT_GT(times.front(), 650u);
    EXPECT_LE(times.front(), 690u);
    // Later repeats are 30 ms apart. The pass of 10 ms divides that evenly, so the gaps come out
    // exact.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 30u);
    EXPECT_EQ(field->lastKey, 8);

    Key(desktop, EVENT_KEY_UP, 8, 0);
    // Counted after the release, because the key-up event is logged too.
    const size_t released = log.size();
    RunUntil(desktop, CFakeClock::Now() + 1000);
    EXPECT_EQ(log.size(), released);
}

TEST_F(DesktopTest, TwoHeldKeysRepeatInOnePassLowerCodeFirst)
{
    std::vector<std::string> log;
    CDesktopWidget* desktop = Desktop();
    CRecorder* field = new CRecorder(desktop, Rect(0, 0, 100, 100), "field", &log);
    SetKeyboardTarget(field);
    std::vector<int> keys;
    // Records key codes instead of event types, as the order of the keys is what matters here.
    struct CKeys : CRecorder
    {
        using CRecorder::CRecorder;
        void OnKeyboardEvent(const CKeyboardEvent& event) override { seen->push_back(event.GetKey()); }
        std::vector<int>* seen = nullptr;
    };
    CKeys* keyed = new CKeys(desktop, Rect(), "keys", &log);
    keyed->seen = &keys;
    SetKeyboardTarget(keyed);

    Key(desktop, EVENT_KEY_DOWN, 120, 'x');
    Key(desktop, EVENT_KEY_DOWN, 97, 'a');
    // Drops the two presses, so that only repeats are compared.
    keys.clear();
    // A single pass of 700 ms brings both keys past the first delay together. 97 comes first
    // although 120 was pressed first.
    RunUntil(desktop, CFakeClock::Now() + 700, 700);
    EXPECT_EQ(keys, (std::vector<int>{97, 120}));
}

TEST_F(DesktopTest, AnUnseenReleaseHoldsBackTheRepeat)
{
    std::vector<std::string> log;
    CDesktopWidget* desktop = Desktop();
    SetKeyboardTarget(new CRecorder(desktop, Rect(), "field", &log));

    Key(desktop, EVENT_KEY_UP, 50, '2');
    // A release whose press was never seen takes the count from 0 to -1. The next press only
    // brings it back to 0, so nothing repeats although a key is down.
    EXPECT_EQ(desktop->GetKeyRepeater()->GetHeldCount(), -1);
    Key(desktop, EVENT_KEY_DOWN, 51, '3');
    log.clear();
    RunUntil(desktop, CFakeClock::Now() + 1000);
    EXPECT_TRUE(log.empty());
    Key(desktop, EVENT_KEY_DOWN, 51, '3');  // the count reaches 1
    log.clear();
    RunUntil(desktop, CFakeClock::Now() + 1000);
    EXPECT_FALSE(log.empty());

    // Codes outside the table are counted but never repeated.
    Key(desktop, EVENT_KEY_DOWN, 400, 0);
    EXPECT_FALSE(desktop->GetKeyRepeater()->IsHeld(400));
}

TEST_F(DesktopTest, LeftPressesMoveTheFocus)
{
    std::vector<std::string> log;
    CDesktopWidget* desktop = Desktop();
    CRecorder* field = new CRecorder(desktop, Rect(10, 10, 100, 20), "field", &log);
    // Widgets refuse focus events until told otherwise; without these two calls the field could
    // not take the focus.
    field->SetIgnoreEvent(EVENT_FOCUS_GAINED, false);
    field->SetIgnoreEvent(EVENT_FOCUS_LOST, false);

    Send(desktop, EVENT_MOUSE_DOWN, 20, 15);
    EXPECT_EQ(GetFocusWidget(), field);
    // 3 is the pointer coming over the field, 4 the press and 8 the focus gained, so the press is
    // delivered before the focus moves.
    EXPECT_EQ(log, (std::vector<std::string>{"field:3", "field:4", "field:8"}));

    // A right press elsewhere changes nothing; a left one takes the focus away.
    log.clear();
    Send(desktop, EVENT_MOUSE_DOWN, 500, 500, BUTTON_RIGHT);
    EXPECT_EQ(GetFocusWidget(), field);
    Send(desktop, EVENT_MOUSE_DOWN, 500, 500);
    EXPECT_EQ(GetFocusWidget(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"field:2", "field:9"}));
}

TEST_F(DesktopTest, CapturedWidgetsGetMouseEventsFirstAndAgainWhenUnderThePointer)
{
    std::vector<std::string> log;
    CDesktopWidget* desktop = Desktop();
    CRecorder* held = new CRecorder(desktop, Rect(0, 0, 50, 50), "held", &log);
    new CRecorder(desktop, Rect(100, 0, 50, 50), "other", &log);
    CaptureMouse(held);

    Send(desktop, EVENT_MOUSE_MOVE, 120, 10, 0);
    // The captured widget gets the move although the pointer is over the other one, which then
    // gets its usual over (3) and move (1).
    EXPECT_EQ(log, (std::vector<std::string>{"held:1", "other:3", "other:1"}));
    log.clear();
    Send(desktop, EVENT_MOUSE_MOVE, 10, 10, 0);
    // The captured widget is now under the pointer as well, so it gets the move twice: first by
    // capture, then by routing after the out (2) and over (3) events.
    EXPECT_EQ(log, (std::vector<std::string>{"held:1", "other:2", "held:3", "held:1"}));
}

TEST_F(DesktopTest, WorldSpaceMakesTheDesktopLargeAndFixed)
{
    CDesktopWidget* desktop = Desktop(800, 600);
    SetScreenSpace(false);
    EXPECT_FALSE(IsScreenSpace());
    // The large rectangle is centred on the origin: -10240 is half of 20480 and -7680 half of
    // 15360, both negated.
    EXPECT_EQ(desktop->GetRect().x, -10240);
    EXPECT_EQ(desktop->GetRect().y, -7680);
    EXPECT_EQ(desktop->GetRect().w, 20480);
    EXPECT_EQ(desktop->GetRect().h, 15360);
    // In world space a resize is ignored; in screen space it would set the size.
    desktop->Resize(1024, 768);
    EXPECT_EQ(desktop->GetRect().w, 20480);

    // A desktop made while in world space starts so too.
    kest::CStaticSingleton<CDesktopWidget>::Delete();
    // The setting outlives the deleted desktop, which is why the fixture's Reset() puts screen
    // space back.
    CDesktopWidget* fresh = kest::CStaticSingleton<CDesktopWidget>::GetSingletonPtr();
    EXPECT_EQ(fresh->GetRect().x, -10240);
    EXPECT_EQ(fresh->GetRect().w, 20480);
}

TEST_F(DesktopTest, DeletingTheDesktopTakesTheTreeAndAFreshOneComes)
{
    std::vector<std::string> log;
    CDesktopWidget* desktop = Desktop();
    CRecorder* field = new CRecorder(desktop, Rect(0, 0, 10, 10), "field", &log);
    SetFocusWidget(field);
    CaptureMouse(field);
    kest::CStaticSingleton<CDesktopWidget>::Delete();
    // Focus and capture are kept outside the tree, so deleting the field along with its desktop
    // must clear both.
    EXPECT_EQ(GetFocusWidget(), nullptr);
    EXPECT_FALSE(HasMouseCapture(field));
    CDesktopWidget* fresh = kest::CStaticSingleton<CDesktopWidget>::GetSingletonPtr();
    EXPECT_TRUE(fresh->IsEmpty());
}

} // namespace
