// Checkboxes and sliders: states, signals, the drag of a slider, and both
// deleted from inside their signals.
#include "kest/ui/checkbox.h"
#include "kest/ui/tests/uitestsupport.h"

using namespace kest::ui;
using namespace kest_ui_test;

namespace {

// Feeds made-up mouse events to the desktop and checks what checkboxes and sliders do with them:
// value, animation, mouse capture and signals. The widgets' signals are connected to slots that
// append text to one shared list, so a test compares the order of signals as well as their
// content. Other slots delete the widget that is sending, which tests that a press or click
// survives the loss of its widget. The fixture's reset before and after each test keeps desktop
// and focus state from leaking between them.
class CValues : public kest::CSlotTarget
{
public:
    void Checked(bool value) { seen.push_back(value ? "true" : "false"); }
    // std::to_string writes six decimals and the first four characters are kept: 0.25 gives
    // "0.250000" and then "0.25". This suits values from 0 to 1; a minus sign would take up one of
    // the four places.
    void Value(float value) { seen.push_back(std::to_string(value).substr(0, 4)); }
    void Clicked() { seen.push_back("clicked"); }
    void DeleteOnBool(bool) { Delete(); }
    void DeleteOnFloat(float) { Delete(); }
    void Delete()
    {
        // Clearing the pointer shows the test that the slot ran, and makes a second call harmless
        // because deleting null does nothing.
        delete victim;
        victim = nullptr;
    }

    std::vector<std::string> seen;
    CWidget* victim = nullptr;
};

class CheckboxTest : public CUiTest
{
};

TEST_F(CheckboxTest, ClickTogglesThenTellsTheOwner)
{
    CDesktopWidget* desktop = Desktop();
    CCheckboxWidget* box = new CCheckboxWidget(desktop, Rect(10, 10, 20, 20), false, "c", "", false);
    CRecordingSprite* sprite = GiveSprite(box);
    CValues values;
    box->myValueChanged.Connect(&values, &CValues::Checked);
    box->myClicked.Connect(&values, &CValues::Clicked);

    Click(desktop, 15, 15);
    EXPECT_TRUE(box->IsChecked());
    // Both signals write to the same list, so this also checks that the new value is announced
    // before the click.
    EXPECT_EQ(values.seen, (std::vector<std::string>{"true", "clicked"}));
    EXPECT_EQ(sprite->animations.back(), "check_true");

    // Equal value: nothing. Pressed, left, released: no toggle.
    values.seen.clear();
    box->SetChecked(true);
    Send(desktop, EVENT_MOUSE_DOWN, 15, 15);
    // The button is still held (1) while the pointer leaves the box, which covers 10 to 30 on both
    // axes, so the release does not count as a click.
    Send(desktop, EVENT_MOUSE_MOVE, 300, 300, 1);
    Send(desktop, EVENT_MOUSE_UP, 300, 300);
    EXPECT_TRUE(values.seen.empty());
    box->SetChecked(false);
    EXPECT_EQ(values.seen, (std::vector<std::string>{"false"}));
    EXPECT_EQ(sprite->animations.back(), "check_false");
}

TEST_F(CheckboxTest, SliderFollowsThePointerInItsSlideRectangle)
{
    CDesktopWidget* desktop = Desktop();
    CSliderWidget* slider =
        new CSliderWidget(desktop, Rect(100, 0, 200, 20), false, "s", "", Rect(100, 0, 200, 20));
    // A new slider starts full, at 1.0, not at 0.
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    CValues values;
    slider->myValueChanged.Connect(&values, &CValues::Value);

    // The slide rectangle starts at x 100 and is 200 wide, so a press at 150 gives (150 - 100) /
    // 200 = 0.25.
    Send(desktop, EVENT_MOUSE_DOWN, 150, 10);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_TRUE(HasMouseCapture(slider));
    // The pointer is now outside the widget, so the move arrives only through the capture. The raw
    // value (400 - 100) / 200 = 1.5 is limited to 1.0; the next move, to 50, gives -0.25 and is
    // limited to 0.
    Send(desktop, EVENT_MOUSE_MOVE, 400, 10, 1);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    Send(desktop, EVENT_MOUSE_MOVE, 50, 10, 1);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    Send(desktop, EVENT_MOUSE_UP, 50, 10);
    EXPECT_FALSE(HasMouseCapture(slider));
    EXPECT_EQ(values.seen, (std::vector<std::string>{"0.25", "1.00", "0.00"}));

    values.seen.clear();
    slider->SetValue(1.0f);
    // 1.5 is limited to 1.0, which the slider already has, so no signal goes out. Three calls
    // therefore leave two entries.
    slider->SetValue(1.5f);
    slider->SetValue(-1.0f);
    EXPECT_EQ(values.seen, (std::vector<std::string>{"1.00", "0.00"}));

    // Moving the slider moves its slide rectangle.
    slider->MoveBy(10, 5);
    EXPECT_EQ(slider->GetSlideRect().x, 110);
    EXPECT_EQ(slider->GetSlideRect().y, 5);
}

TEST_F(CheckboxTest, CaptureReleasedDuringADrag)
{
    CDesktopWidget* desktop = Desktop();
    CSliderWidget* slider =
        new CSliderWidget(desktop, Rect(100, 0, 200, 20), false, "s", "", Rect(100, 0, 200, 20));
    struct CReleaser : kest::CSlotTarget
    {
        // Runs while the press is still being handled. The slider must not take the capture after
        // sending its signal, or it would stay captured here.
        void Changed(float) { ReleaseMouse(slider); }
        CSliderWidget* slider = nullptr;
    } releaser;
    releaser.slider = slider;
    // The pointer is kept so that this same connection can be taken off again further down.
    kest::CConnection* connection = new kest::CConnection(&releaser, &CReleaser::Changed);
    slider->myValueChanged.Connect(connection);

    Send(desktop, EVENT_MOUSE_DOWN, 150, 10);
    EXPECT_FALSE(HasMouseCapture(slider));
    Send(desktop, EVENT_MOUSE_MOVE, 400, 10, 1);  // outside, not captured: nothing
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    Send(desktop, EVENT_MOUSE_UP, 400, 10);

    // The next press on it captures again and follows the pointer out.
    slider->myValueChanged.Disconnect(connection);
    Send(desktop, EVENT_MOUSE_DOWN, 200, 10);
    EXPECT_TRUE(HasMouseCapture(slider));
    Send(desktop, EVENT_MOUSE_MOVE, 400, 10, 1);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    Send(desktop, EVENT_MOUSE_UP, 400, 10);
    EXPECT_FALSE(HasMouseCapture(slider));
}

TEST_F(CheckboxTest, SlideRectangleDefaultsAndWidthZero)
{
    CWidget root(nullptr, Rect(0, 0, 500, 500), false, "root", "");
    // An empty slide rectangle is replaced by the slider's own, so x is 10 and the width 100.
    CSliderWidget* own = new CSliderWidget(&root, Rect(10, 20, 100, 10), false, "own", "", Rect());
    EXPECT_EQ(own->GetSlideRect().x, 10);
    EXPECT_EQ(own->GetSlideRect().w, 100);
    CSliderWidget* fixed =
        new CSliderWidget(&root, Rect(10, 40, 100, 10), false, "fixed", "", Rect(0, 0, 0, 5));
    EXPECT_EQ(fixed->GetSlideRect().h, 5);
    // With a width of 0 there is nothing to divide by; the value must still come out as 1.0.
    fixed->SetValueFromPoint(Point(10, 40));
    EXPECT_FLOAT_EQ(fixed->GetValue(), 1.0f);
}

TEST_F(CheckboxTest, DeletedFromInsideTheirSignals)
{
    CDesktopWidget* desktop = Desktop();
    // 0 and 1 delete a checkbox from its value and click signals, 2 and 3 do the same with a
    // slider.
    for (int which = 0; which < 4; ++which)
    {
        CValues values;
        if (which < 2)
        {
            CCheckboxWidget* box =
                new CCheckboxWidget(desktop, Rect(10, 10, 20, 20), false, "c", "", false);
            values.victim = box;
            if (which == 0) box->myValueChanged.Connect(&values, &CValues::DeleteOnBool);
            if (which == 1) box->myClicked.Connect(&values, &CValues::Delete);
            Click(desktop, 15, 15);
        }
        else
        {
            CSliderWidget* slider = new CSliderWidget(desktop, Rect(10, 10, 100, 20), false, "s",
                                                      "", Rect());
            values.victim = slider;
            if (which == 2) slider->myValueChanged.Connect(&values, &CValues::DeleteOnFloat);
            if (which == 3) slider->myClicked.Connect(&values, &CValues::Delete);
            // x 30 gives (30 - 10) / 100 = 0.2, which differs from the starting 1.0, so the value
            // signal fires on the press itself.
            Send(desktop, EVENT_MOUSE_DOWN, 30, 15);
            // In case 2 the press has already deleted the slider; in case 3 the click signal needs
            // this release.
            if (values.victim) Send(desktop, EVENT_MOUSE_UP, 30, 15);
            EXPECT_FALSE(HasMouseCapture(slider));
        }
        EXPECT_EQ(values.victim, nullptr) << which;
        // One more move passes through capture and mouse-over handling, where no pointer to the
        // deleted widget may be left.
        Send(desktop, EVENT_MOUSE_MOVE, 500, 500, 0);
    }
}

} // namespace
