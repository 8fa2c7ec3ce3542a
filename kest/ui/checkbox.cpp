/*
 * Implements a checkbox and a slider on top of the mouse events. A click on the checkbox reaches
 * Toggle through its own myClicked signal, while SetChecked updates the picture and reports the
 * change. The slider turns pointer positions into a value from 0 to 1: SetValueFromPoint computes
 * it, SetValue drops repeats and emits, and UpdateValue stores it and passes it to the sprite.
 * Slots may destroy either widget, so emissions come last or are followed by a check of the life
 * guard.
 */
#include "kest/ui/checkbox.h"

#include <algorithm>

namespace kest {
namespace ui {

CCheckboxWidget::CCheckboxWidget() : CWidget() { Init(false); }

CCheckboxWidget::CCheckboxWidget(CWidget* parent, const Rect& rect, bool relative,
                                 const std::string& name, const std::string& spriteFile,
                                 bool checked)
    : CWidget(parent, rect, relative, name, spriteFile)
{
    Init(checked);
}

// The starting state is shown but not reported through myValueChanged.
void CCheckboxWidget::Init(bool checked)
{
    myClickButtons = BUTTON_LEFT;
    myPressed = false;
    myChecked = checked;
    myResizeMode = RESIZE_MOVE_CENTRE;
    myClicked.Connect(this, &CCheckboxWidget::Toggle);
    ShowCheckState();
}

void CCheckboxWidget::SetChecked(bool checked)
{
    // Without this test, a slot that sets the same value back would emit again without end.
    if (checked == myChecked) return;
    myChecked = checked;
    ShowCheckState();
    myValueChanged.EmitBool(myChecked);
}

void CCheckboxWidget::ShowCheckState() { PlayAnimation(myChecked ? "check_true" : "check_false"); }

void CCheckboxWidget::OnMouseEvent(const CMouseEvent& event)
{
    switch (event.GetType())
    {
    case EVENT_MOUSE_OUT:
        PlayAnimation("mouse_out");
        // A release after the pointer has left is no click, even if it came back in between.
        myPressed = false;
        break;
    case EVENT_MOUSE_OVER:
        PlayAnimation("mouse_over");
        break;
    case EVENT_MOUSE_DOWN:
        if (event.Matches(myClickButtons))
        {
            PlayAnimation("mouse_button_down");
            myPressed = true;
        }
        break;
    case EVENT_MOUSE_UP:
        if (myPressed && event.Matches(myClickButtons))
        {
            PlayAnimation("mouse_button_up");
            myPressed = false;
            // The slot may destroy the checkbox: nothing of it is touched after.
            myClicked.Emit();
            return;
        }
        // Reached by a release of another button, which cancels the press.
        myPressed = false;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------

CSliderWidget::CSliderWidget()
    : CWidget(), myClickButtons(BUTTON_LEFT), myPressed(false), myDragging(false), myValue(1.0f),
      mySlideRect()
{
    myResizeMode = RESIZE_MOVE_CENTRE;
}

CSliderWidget::CSliderWidget(CWidget* parent, const Rect& rect, bool relative,
                             const std::string& name, const std::string& spriteFile,
                             const Rect& slideRect)
    : CWidget(parent, rect, relative, name, spriteFile), myClickButtons(BUTTON_LEFT),
      myPressed(false), myDragging(false), myValue(0.0f), mySlideRect(slideRect)
{
    // An empty slide area means the whole widget. myRect is read here because the base constructor
    // has set it by now.
    if (slideRect.w == 0 && slideRect.h == 0) mySlideRect = myRect;
    // myValue starts at 0 in this constructor so that 1 counts as a change and reaches the sprite;
    // UpdateValue emits nothing.
    UpdateValue(1.0f);
    myResizeMode = RESIZE_MOVE_CENTRE;
}

namespace {
// NaN must not get through: it equals nothing, itself included, so the tests for an unchanged
// value would fail every time.
float Clamp01(float value)
{
    if (!(value >= 0.0f)) return 0.0f;  // NaN too
    return std::min(value, 1.0f);
}
} // namespace

void CSliderWidget::UpdateValue(float value)
{
    value = Clamp01(value);
    if (value == myValue) return;
    myValue = value;
    if (HasSprite()) mySpriteHandler->SetSliderValue(mySprite, myValue);
}

void CSliderWidget::SetValue(float value)
{
    // Clamped before the comparison, so 1.5 on a slider already at 1 is no change and emits
    // nothing.
    value = Clamp01(value);
    if (value == myValue) return;
    UpdateValue(value);
    // The slot may destroy the slider: nothing of it is touched after.
    myValueChanged.EmitFloat(myValue);
}

void CSliderWidget::SetValueFromPoint(const Point& point)
{
    // A slide area without width has no positions to tell apart, and would divide by zero below.
    if (mySlideRect.w == 0) return;
    // With the area at x 100 and 200 wide, a pointer at 150 gives 50 / 200 = 0.25, and one at 350
    // is held to 300 and gives 1.
    const int px = std::max(mySlideRect.x, std::min(point.x, mySlideRect.x + mySlideRect.w));
    SetValue(static_cast<float>(px - mySlideRect.x) / static_cast<float>(mySlideRect.w));
}

// The slide area is compared with pointer positions, so it has to travel with the widget.
void CSliderWidget::MoveBy(const Point& delta)
{
    mySlideRect.x += delta.x;
    mySlideRect.y += delta.y;
    CWidget::MoveBy(delta);
}

void CSliderWidget::OnMouseEvent(const CMouseEvent& event)
{
    CLifeGuard guard(this);
    switch (event.GetType())
    {
    case EVENT_MOUSE_MOVE:
        if (myDragging) SetValueFromPoint(event.GetPosition());
        break;
    case EVENT_MOUSE_OUT:
        PlayAnimation("mouse_out");
        // Ends the press but not the drag, so the value still follows a captured pointer outside
        // the widget.
        myPressed = false;
        break;
    case EVENT_MOUSE_OVER:
        PlayAnimation("mouse_over");
        break;
    case EVENT_MOUSE_DOWN:
        if (!event.Matches(myClickButtons)) break;
        PlayAnimation("mouse_button_down");
        myPressed = true;
        if (!myDragging || !HasMouseCapture(this))
        {
            // Captured before the value changes, so a slot that destroys the
            // slider also takes it out of the capture list; captured again
            // when someone released the capture during an earlier drag.
            myDragging = true;
            CaptureMouse(this);
        }
        SetValueFromPoint(event.GetPosition());
        if (!guard.IsAlive()) return;
        break;
    case EVENT_MOUSE_UP:
        if (myPressed && event.Matches(myClickButtons))
        {
            PlayAnimation("mouse_button_up");
            myPressed = false;
            // The value is set before myClicked, so its slots see the final one.
            SetValueFromPoint(event.GetPosition());
            if (!guard.IsAlive()) return;
            myClicked.Emit();
            if (!guard.IsAlive()) return;
        }
        if (myDragging && event.Matches(myClickButtons))
        {
            myDragging = false;
            ReleaseMouse(this);
            // After a click this normally finds the value unchanged and emits nothing. When the
            // pointer had left during the drag, the block above is skipped and this sets the final
            // value.
            SetValueFromPoint(event.GetPosition());
            if (!guard.IsAlive()) return;
        }
        myPressed = false;
        break;
    default:
        break;
    }
}

} // namespace ui
} // namespace kest
