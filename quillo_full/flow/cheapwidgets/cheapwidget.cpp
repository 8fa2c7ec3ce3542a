/*
 * Gives plain sprites button behaviour: hover, press, click, drag and hover notes that fly in and
 * out. The mouse controller only records events as they arrive; its update then feeds them to the
 * container as a move, a press or a release. The container finds the widget under the pointer,
 * remembers which one is hovered and which is pressed, and tells them of changes, and the widgets
 * emit signals and start animations. The animations live in the container's effects, which the
 * widgets share through a pointer, so the effects must outlive the widgets.
 */
#include "quillo_full/flow/cheapwidgets/cheapwidget.h"

#include "kest/input/mouse.h"
#include "kest/ui/desktop.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/camera/camera.h"

#include <algorithm>

namespace quillo {

namespace {

const unsigned FLY_IN_MS = 175;
const unsigned FLY_OUT_MS = 345;
const unsigned HIDE_MS = 383;

CVector2<float> BackToWorld(float x, float y)
{
    return CCamera::GetSingletonPtr()->ScreenToWorld(CVector2<int>(static_cast<int>(x), static_cast<int>(y)));
}

// Where the widget's sprite is on the screen.
CVector2<float> OnScreen(const kest::CSpritePtr& sprite)
{
    const CVector2<float> m = sprite->GetCenterPosition();
    kest::CRect<float> result;
    float angle = 0;
    CCamera::GetSingletonPtr()->GetTransformer()->Transform(result, angle, kest::CRect<float>(m.x, m.y, 1, 1), 0);
    return CVector2<float>(result.x, result.y);
}

// Beyond the nearer side edge, raised by three times the distance.
CVector2<float> OffScreenPoint(const kest::CSpritePtr& sprite, float d)
{
    const CVector2<float> s = OnScreen(sprite);
    const float side = s.x < 512 ? -1.0f : 1.0f;
    // With d = 100 a widget at (300, 500) on the screen gives (-100, 200), and one at (700, 500)
    // gives (1124, 200).
    return BackToWorld(512 + side * (512 + d), s.y - 3 * d);
}

// Above the widget, kept inside the screen.
CVector2<float> RestingPoint(const kest::CSpritePtr& sprite, float d)
{
    const CVector2<float> s = OnScreen(sprite);
    float x = s.x;
    float y = s.y - d;
    if (x < d) x += d;
    if (x > 1024 - d) x -= d;
    // A note that would stick out at the top goes below the widget instead: with d = 100 and the
    // widget at y 150, y is 50 and becomes 280. At the bottom it is lifted further: 700 becomes
    // 470.
    if (y < d) y += 2.3f * d;
    if (y > 768 - d) y -= 2.3f * d;
    return BackToWorld(x, y);
}

} // namespace

// The effects pointer stays null until a container adds the widget, and without it the default fly
// effect does nothing.
CCheapWidget::CCheapWidget(kest::CSpritePtr sprite)
    : mySprite(sprite), myId(0), myDraggable(false), myHoverEffect(HOVER_FLY), myHoverFollowsMouse(false),
      mySelected(false), myEffects(nullptr), myMouseOver(false), myPressed(false)
{
}

CCheapWidget::~CCheapWidget()
{
    // No effect may go on moving a sprite of a dead widget.
    if (myEffects && myHoverSprite.IsValid()) myEffects->FinishAnimationsOf(myHoverSprite);
    myConnections.DisconnectAll();
}

// More than a query: it also moves a hover sprite that follows the mouse, so the container's hit
// tests keep that sprite at the pointer.
bool CCheapWidget::IsInside(const CVector2<float>& point)
{
    bool inside = false;
    if (mySprite.IsValid())
    {
        CVector2<float> p = point;
        // The controller's point is ScreenToWorld of the pointer; a sprite
        // drawn without the camera is hit where it is on the screen. (The
        // pan-zoom mapping shifts the wrong way once the view has moved, so
        // the corner buttons missed clicks while the menu's view drifted.)
        if (!mySprite->GetUseCamera()) p = CCamera::GetSingletonPtr()->WorldToScreen(p);
        const kest::CRect<int> r = mySprite->GetRect();
        const CVector2<float> scale = mySprite->GetScale();
        // The scale stretches the size but not the corner, and the right and bottom edges lie
        // outside: x 10, width 20 and scale 1.5 take points from 10 up to but not including 40.
        const int w = static_cast<int>(r.w * scale.x);
        const int h = static_cast<int>(r.h * scale.y);
        inside = r.x <= p.x && p.x < static_cast<float>(r.x + w) && r.y <= p.y && p.y < static_cast<float>(r.y + h);
    }
    if (myHoverSprite.IsValid() && myHoverFollowsMouse && (myMouseOver || inside))
        myHoverSprite->SetCenterPosition(point);
    return inside;
}

// Acts on changes only, so each enter or leave emits one signal. The widget's sprites are used
// after the signal, so a handler must not delete the widget.
void CCheapWidget::SetMouseOver(bool over)
{
    if (over == myMouseOver) return;
    myMouseOver = over;
    UpdateAnimation();
    if (over)
        myOnMouseOver.Emit(myId);
    else
        myOnMouseOut.Emit(myId);
    if (myHoverSprite.IsValid())
    {
        if (over)
            StartHoverEffect(myHoverSprite, myHoverEffect);
        else
            EndHoverEffect(myHoverSprite, myHoverEffect);
    }
    if (myInfoSprite.IsValid())
    {
        if (over)
            myInfoSprite->SetText(myInfoText);
        else
            ClearTextIfShown(myInfoSprite, myInfoText);
    }
}

// The container calls this on every move during a press; the check keeps the animation from
// restarting each time.
void CCheapWidget::SetPressed(bool pressed)
{
    if (pressed == myPressed) return;
    myPressed = pressed;
    if (mySprite.IsValid()) mySprite->PlayAnimation(pressed ? "mouse_down" : "mouse_up");
}

void CCheapWidget::UpdateAnimation()
{
    if (mySprite.IsNull()) return;
    if (mySelected)
        mySprite->PlayAnimation(myMouseOver ? "selected_mouse_over" : "selected_mouse_out");
    else
        mySprite->PlayAnimation(myMouseOver ? "mouse_over" : "mouse_out");
}

void CCheapWidget::StartHoverEffect(kest::CSpritePtr hover, int effect)
{
    if (hover.IsNull()) return;
    if (effect == HOVER_SHOW)
    {
        hover->SetVisible(true);
        return;
    }
    if (effect != HOVER_FLY || !myEffects) return;
    hover->SetVisible(true);
    const bool was = myEffects->FinishAnimationsOf(hover);
    CVector2<float> start(0, 0), end(0, 0);
    if (mySprite.IsValid())
    {
        start = OffScreenPoint(mySprite, 100);
        end = RestingPoint(mySprite, 100);
    }
    // A leave still under way is taken over from where the sprite is.
    if (was) start = hover->GetCenterPosition();
    // The note starts tilted by up to 0.75 either way and straightens to within 0.2 while it
    // flies, both over the same 175 ms.
    hover->SetCenterPosition(static_cast<int>(start.x), static_cast<int>(start.y));
    const float a0 = kest::Randomf(-0.75f, 0.75f);
    hover->SetAngle(a0);
    INumericFilter* smooth = CreateNumericFilter(1);
    myEffects->Add(hover)->SetAnimation(new animations::CMover(start, end, smooth, false), FLY_IN_MS);
    myEffects->Add(hover)->SetAnimation(new animations::CRotator(a0, kest::Randomf(-0.2f, 0.2f), smooth), FLY_IN_MS);
}

void CCheapWidget::EndHoverEffect(kest::CSpritePtr hover, int effect)
{
    if (hover.IsNull()) return;
    if (effect == HOVER_SHOW)
    {
        hover->SetVisible(false);
        return;
    }
    if (effect != HOVER_FLY || !myEffects) return;
    CVector2<float> end(-10000, -10000);
    if (mySprite.IsValid()) end = OffScreenPoint(mySprite, 400);
    // Position and angle are read before the running animations are finished, so the leave sets
    // out from where the note was at that moment.
    const CVector2<float> start = hover->GetCenterPosition();
    const float a = hover->GetAngle();
    myEffects->FinishAnimationsOf(hover);
    INumericFilter* smooth = CreateNumericFilter(1);
    myEffects->Add(hover)->SetAnimation(new animations::CMover(start, end, smooth, false), FLY_OUT_MS);
    myEffects->Add(hover)->SetAnimation(new animations::CRotator(a, a + kest::Randomf(-0.2f, 0.2f), smooth),
                                        FLY_OUT_MS);
    // Hides the note 38 ms after the flight's 345 ms are over, so it does not vanish on the way.
    myEffects->Add(hover)->SetAnimation(new animations::CVisibilitySetter(false, nullptr), HIDE_MS);
}

// An info sprite may be shared: if another widget has written its own text there meanwhile, that
// text stays.
void CCheapWidget::ClearTextIfShown(kest::CSpritePtr sprite, const std::string& text)
{
    if (sprite.IsValid() && sprite->GetText() == text) sprite->SetText("");
}

//-----------------------------------------------------------------------------

CCheapWidgetContainer::CCheapWidgetContainer()
    : myHovered(nullptr), myPressed(nullptr), myMousePosition(0, 0), myDragOffset(0, 0), myButtonDown(false)
{
}

CCheapWidgetContainer::~CCheapWidgetContainer()
{
    // The widgets go first, because their destructors still finish animations through the effects.
    Clear();
    myEffects.Clear();
}

// The container owns the widget; the pointer is good until RemoveWidget or Clear.
CCheapWidget* CCheapWidgetContainer::AddWidget(kest::CSpritePtr sprite)
{
    CCheapWidget* widget = new CCheapWidget(sprite);
    widget->myEffects = &myEffects;
    myWidgets.push_back(widget);
    return widget;
}

void CCheapWidgetContainer::RemoveWidget(CCheapWidget* widget)
{
    if (!widget) return;
    for (size_t i = 0; i < myWidgets.size();)
    {
        if (myWidgets[i] == widget)
        {
            // The last widget fills the gap, so the order changes: removing A from A, B, C leaves
            // C, B. Where widgets overlap, this can change which one FindWidgetAt returns.
            myWidgets[i] = myWidgets.back();
            myWidgets.pop_back();
        }
        else
            ++i;
    }
    if (myHovered == widget) myHovered = nullptr;
    if (myPressed == widget) myPressed = nullptr;
    delete widget;
}

void CCheapWidgetContainer::Clear()
{
    // The list and both pointers are emptied before the first delete, so nothing reached from a
    // destructor finds a dying widget here.
    std::vector<CCheapWidget*> gone;
    gone.swap(myWidgets);
    myHovered = myPressed = nullptr;
    for (CCheapWidget* w : gone) delete w;
}

CCheapWidget* CCheapWidgetContainer::FindWidgetAt(const CVector2<float>& p)
{
    for (CCheapWidget* w : myWidgets)
        if (w->IsInside(p)) return w;
    return nullptr;
}

void CCheapWidgetContainer::MouseMove(const CVector2<float>& p)
{
    myMousePosition = p;
    if (myHovered && !myHovered->IsInside(p))
    {
        CCheapWidget* left = myHovered;
        // Cleared before the leave is announced, so a handler that removes the widget or looks at
        // the container meets no stale hover.
        myHovered = nullptr;
        left->SetMouseOver(false);
    }
    if (myPressed)
    {
        const bool inside = myPressed->IsInside(p);
        if (myPressed->myDraggable && inside && myButtonDown)
        {
            const CVector2<float> q(myDragOffset.x + p.x, myDragOffset.y + p.y);
            myPressed->myOnDrag.Emit(static_cast<int>(q.x), static_cast<int>(q.y));
        }
        // Checked again because a drag handler may have removed the widget, which sets the pointer
        // to null.
        if (myPressed) myPressed->SetPressed(inside);
    }
    if (!myHovered)
    {
        if (CCheapWidget* w = FindWidgetAt(p))
        {
            myHovered = w;
            w->SetMouseOver(true);
        }
    }
}

void CCheapWidgetContainer::MouseDown()
{
    // Takes the widget hovered at the last move and does not search again, so a move must come
    // first.
    myPressed = myHovered;
    if (!myPressed) return;
    myPressed->SetPressed(true);
    if (myPressed->mySprite.IsValid())
    {
        const kest::CRect<int> r = myPressed->mySprite->GetRect();
        // The offset makes drags report the sprite's corner, not the pointer: a sprite at (40, 60)
        // pressed at (50, 75) gives (-10, -15), and a move to (55, 80) then reports (45, 65).
        myDragOffset = CVector2<float>(r.x - myMousePosition.x, r.y - myMousePosition.y);
        myPressed->myOnPress.Emit(static_cast<int>(myMousePosition.x), static_cast<int>(myMousePosition.y));
    }
}

void CCheapWidgetContainer::MouseUp()
{
    CCheapWidget* pressed = myPressed;
    myPressed = nullptr;
    // A release away from the pressed widget is no click; MouseMove has already shown it as
    // released.
    if (!pressed || pressed != myHovered) return;
    pressed->SetPressed(false);
    // The click may delete the widget, or the container with it.
    pressed->myOnClick.Emit(pressed->myId);
}

// Drops a press without a click and ends the hover, as if the pointer had left.
void CCheapWidgetContainer::LeaveHovered()
{
    if (myPressed) myPressed->SetPressed(false);
    myPressed = nullptr;
    CCheapWidget* left = myHovered;
    myHovered = nullptr;
    if (left) left->SetMouseOver(false);
}

void CCheapWidgetContainer::UpdateEffects()
{
    const unsigned dt = myTimer.GetDeltaTime();
    // The timer is left alone on a short frame, so short frames add up until they exceed one step.
    if (dt <= EFFECT_STEP_MS) return;
    myTimer.Update();
    myEffects.Update(static_cast<int>(std::min<unsigned>(dt, 1000000u)));
}

//-----------------------------------------------------------------------------

CCheapMouseController::CCheapMouseController(CCheapWidgetContainer* container, unsigned maxDesktopChildren)
    : myEnabled(true), myContainer(container), myUseCamera(true), myPressPending(false), myReleasePending(false),
      myButtonHeld(false), myHasPosition(false), myPendingPosition(0, 0), myMaxDesktopChildren(maxDesktopChildren)
{
    kest::CMouse::GetSingletonPtr()->AddMouseable(this);
}

CCheapMouseController::~CCheapMouseController()
{
    // At shutdown the mouse may be gone before the controller.
    if (kest::CMouse::Exists()) kest::CMouse::GetSingletonPtr()->RemoveMouseable(this);
}

bool CCheapMouseController::Accepts() const
{
    if (!myEnabled) return false;
    const size_t children =
        kest::ui::CDesktopWidget::Exists() ? kest::ui::CDesktopWidget::GetSingletonPtr()->GetChildren().size() : 0;
    // A limit of 1 lets the mouse through with one desktop child and blocks it with two; no
    // desktop counts as none.
    return children <= myMaxDesktopChildren;
}

void CCheapMouseController::OnMouseMove(int x, int y)
{
    // Kept even while a pop-up blocks the mouse: a pointer that rests
    // where the pop-up left it sends no further move, and its widget must
    // still learn it is under the pointer.
    myPendingPosition = CVector2<int>(x, y);
    myHasPosition = true;
}

void CCheapMouseController::OnMouseButtonDown(int button)
{
    if (!Accepts() || button != 1) return;
    myPressPending = true;
    myButtonHeld = true;
}

void CCheapMouseController::OnMouseButtonUp(int button)
{
    if (!Accepts() || button != 1) return;
    myReleasePending = true;
    myButtonHeld = false;
}

// The 1024 x 768 screen with a margin of 100 on every side.
kest::CRect<int> CCheapMouseController::GetMouseRect() { return kest::CRect<int>(-100, -100, 1224, 968); }

void CCheapMouseController::Update()
{
    if (!myContainer) return;
    myContainer->SetButtonDown(myButtonHeld);
    // A position that arrives while the mouse is blocked stays pending and is delivered once it is
    // accepted again.
    const bool moved = myHasPosition && Accepts();
    if (moved)
    {
        myHasPosition = false;
        CVector2<float> p(static_cast<float>(myPendingPosition.x), static_cast<float>(myPendingPosition.y));
        if (myUseCamera) p = CCamera::GetSingletonPtr()->ScreenToWorld(myPendingPosition);
        myContainer->MouseMove(p);
    }
    if (myPressPending)
    {
        // A release in the same frame waits for the next update.
        myPressPending = false;
        // The move above has already settled the hover, so the press lands on the widget now under
        // the pointer.
        myContainer->MouseDown();
        return;
    }
    if (myReleasePending)
    {
        myReleasePending = false;
        myContainer->MouseUp();
    }
    else if (!moved)
        myContainer->UpdateEffects();
}

} // namespace quillo
