/*
 * Turns mouse events into sprite animations and signals for the two button classes. OnMouseEvent
 * hands presses to OnPress and releases to OnRelease, which share the pressed, first-click and
 * dragging flags. They emit through virtual Emit functions, so CModifiedButtonWidget can add its
 * id without touching the event logic. A false result means a slot destroyed the button, and the
 * caller must then return without touching a member.
 */
#include "kest/ui/button.h"

namespace kest {
namespace ui {

CButtonWidget::CButtonWidget() : CWidget() { Init(); }

CButtonWidget::CButtonWidget(CWidget* parent, const Rect& rect, bool relative,
                             const std::string& name, const std::string& spriteFile)
    : CWidget(parent, rect, relative, name, spriteFile)
{
    Init();
}

// Both constructors must come through here: the flags and masks have no initial values of their
// own. myGrabOffset is left out because OnPress sets it whenever it starts a drag.
void CButtonWidget::Init()
{
    myClickButtons = BUTTON_LEFT;
    myPressed = false;
    myDoubleClickEnabled = true;
    myDoubleClickButtons = BUTTON_LEFT;
    myFirstClick = false;
    myDraggable = false;
    myDragButtons = BUTTON_LEFT;
    myDragging = false;
    myResizeMode = RESIZE_MOVE_CENTRE;
}

bool CButtonWidget::EmitClicked()
{
    // The guard is a local, so it can still be asked after the emission, when the members may be
    // gone.
    CLifeGuard guard(this);
    myClicked.Emit();
    return guard.IsAlive();
}

bool CButtonWidget::EmitDragged(int dx, int dy)
{
    CLifeGuard guard(this);
    myDragged.Emit(dx, dy);
    return guard.IsAlive();
}

bool CButtonWidget::EmitDoubleClicked()
{
    CLifeGuard guard(this);
    myDoubleClicked.Emit();
    return guard.IsAlive();
}

void CButtonWidget::OnMouseEvent(const CMouseEvent& event)
{
    switch (event.GetType())
    {
    case EVENT_MOUSE_MOVE:
        if (myDragging)
        {
            const Point p = event.GetPosition();
            // With the button at x 100 grabbed at 110, the offset is -10; a pointer at 115 gives
            // -10 + 115 - 100 = 5. Once the owner has moved the button to 105, the same pointer
            // gives 0.
            EmitDragged(myGrabOffset.x + p.x - myRect.x, myGrabOffset.y + p.y - myRect.y);
        }
        break;
    case EVENT_MOUSE_OUT:
        PlayAnimation(MouseOutAnimation());
        // Leaving cancels the click and a half-made double click, but not a drag, which goes on
        // until the release.
        myPressed = false;
        myFirstClick = false;
        EmitMouseOut();
        break;
    case EVENT_MOUSE_OVER:
        PlayAnimation(MouseOverAnimation());
        EmitMouseOver();
        break;
    case EVENT_MOUSE_DOWN:
        OnPress(event);
        break;
    case EVENT_MOUSE_UP:
        OnRelease(event);
        break;
    default:
        break;
    }
}

void CButtonWidget::OnPress(const CMouseEvent& event)
{
    // The three masks are tested independently, so with the default left button one press can
    // count for the click, the drag and the double click.
    if (event.Matches(myClickButtons))
    {
        PlayAnimation("mouse_button_down");
        myPressed = true;
        if (!EmitButtonDown()) return;
    }
    if (myDraggable && event.Matches(myDragButtons))
    {
        myDragging = true;
        const Point p = event.GetPosition();
        myGrabOffset = Point(myRect.x - p.x, myRect.y - p.y);
        CaptureMouse(this);
    }
    if (myDoubleClickEnabled && event.Matches(myDoubleClickButtons))
    {
        if (myFirstClick)
        {
            // Cleared before the emission, so a quick third press starts a new pair instead of
            // giving a second double click.
            myFirstClick = false;
            if (myDoubleClickTimer.GetTime() < DOUBLE_CLICK_MS && !EmitDoubleClicked()) return;
        }
        else
        {
            myDoubleClickTimer.Reset();
            myDoubleClickTimer.Resume();
            myFirstClick = true;
        }
    }
}

void CButtonWidget::OnRelease(const CMouseEvent& event)
{
    if (myPressed && event.Matches(myClickButtons))
    {
        PlayAnimation("mouse_button_up");
        myPressed = false;
        if (!EmitClicked()) return;
    }
    if (myDraggable && event.Matches(myDragButtons))
    {
        myDragging = false;
        ReleaseMouse(this);
        CLifeGuard guard(this);
        myDragEnded.Emit();
        if (!guard.IsAlive()) return;
    }
    // A release of another button cancels the press too.
    myPressed = false;
}

// ---------------------------------------------------------------------------

CModifiedButtonWidget::CModifiedButtonWidget() : CButtonWidget(), myId(0), mySelected(false) {}

CModifiedButtonWidget::CModifiedButtonWidget(CWidget* parent, const Rect& rect, bool relative,
                                             const std::string& name,
                                             const std::string& spriteFile, const int& id)
    : CButtonWidget(parent, rect, relative, name, spriteFile), myId(id), mySelected(false)
{
}

void CModifiedButtonWidget::SetSelected(bool selected)
{
    // Setting the same state again does not restart the animation.
    if (selected == mySelected) return;
    mySelected = selected;
    PlayAnimation(selected ? "select_mouse_out" : "mouse_out");
}

const char* CModifiedButtonWidget::MouseOutAnimation() const
{
    return mySelected ? "select_mouse_out" : "mouse_out";
}

const char* CModifiedButtonWidget::MouseOverAnimation() const
{
    return mySelected ? "select_mouse_over" : "mouse_over";
}

namespace {
// For signals that carry just the id. The weak pointer outlives the widget and expires with it.
bool EmitId(CWidget* widget, CSignal& signal, int id)
{
    const std::weak_ptr<void> alive = widget->GetLifeMark();
    signal.Emit(id);
    return !alive.expired();
}
} // namespace

bool CModifiedButtonWidget::EmitClicked()
{
    // myButtonUp follows only a completed click, and is skipped when a slot of myClicked destroyed
    // the button.
    if (!EmitId(this, myClicked, myId)) return false;
    return EmitId(this, myButtonUp, myId);
}

bool CModifiedButtonWidget::EmitDragged(int dx, int dy)
{
    const std::weak_ptr<void> alive = GetLifeMark();
    myDragged.Emit(dx, dy, myId);
    return !alive.expired();
}

bool CModifiedButtonWidget::EmitDoubleClicked() { return EmitId(this, myDoubleClicked, myId); }
bool CModifiedButtonWidget::EmitButtonDown() { return EmitId(this, myButtonDown, myId); }
bool CModifiedButtonWidget::EmitMouseOver() { return EmitId(this, myMouseOver, myId); }
bool CModifiedButtonWidget::EmitMouseOut() { return EmitId(this, myMouseOut, myId); }

} // namespace ui
} // namespace kest
