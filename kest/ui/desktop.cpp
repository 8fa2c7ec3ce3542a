/*
 * Routes input from the root of the widget tree and replays held keys. A mouse event goes through
 * the capture list before the tree, and a left press then starts a second pass as a focus request.
 * Key events feed the repeater, whose Update later sends further key-down events to the keyboard
 * target. Code run by these calls may destroy the desktop, so both paths check for that before
 * using a member again.
 */
#include "kest/ui/desktop.h"

namespace kest {
namespace ui {

CKeyRepeater::CKeyRepeater()
    : myRepeatTimer(), myLastRepeat(0), myRepeatInterval(25), myRepeatDelay(650), myHeldCount(0),
      myLife(std::make_shared<char>(0))
{
}

CKeyRepeater::~CKeyRepeater() {}

void CKeyRepeater::KeyDown(int key, unsigned char character)
{
    ++myHeldCount;
    // The count changes before the range check here and in KeyUp, so the press and release of an
    // unrecorded key cancel out.
    if (key < 0 || key >= KEY_COUNT) return;
    if (!myKeys[key]) myKeys[key].reset(new SKey);
    myKeys[key]->pressTime = myRepeatTimer.GetTime();
    myKeys[key]->character = character;
}

void CKeyRepeater::KeyUp(int key)
{
    --myHeldCount;
    if (key < 0 || key >= KEY_COUNT) return;
    myKeys[key].reset();
}

bool CKeyRepeater::IsHeld(int key) const
{
    return key >= 0 && key < KEY_COUNT && myKeys[key] != nullptr;
}

void CKeyRepeater::Update()
{
    if (myHeldCount < 1) return;
    const unsigned now = myRepeatTimer.GetTime();
    if (now - myLastRepeat <= myRepeatInterval) return;
    myLastRepeat = now;
    const std::weak_ptr<char> alive = myLife;
    for (int key = 0; key < KEY_COUNT; ++key)
    {
        // Read each record anew: the keyboard target may release keys.
        if (!myKeys[key] || now - myKeys[key]->pressTime <= myRepeatDelay) continue;
        // The delay of 650 must be exceeded: a key pressed at 1000 first repeats when the timer
        // reads 1651 or more.
        SendToKeyboardFocus(CKeyboardEvent(EVENT_KEY_DOWN, key, myKeys[key]->character));
        if (alive.expired()) return;  // the target's line took the desktop away
    }
}

CDesktopWidget::CDesktopWidget() : CWidget(), myKeyRepeater(new CKeyRepeater), myClipping(true)
{
    if (!IsScreenSpace())
    {
        // Resize() does nothing in world space, hence the direct route to the base class. x then
        // runs from -10240 to -10240 + 20480 = 10240.
        ResizeAlways(Point(WORLD_W, WORLD_H));
        MoveTo(WORLD_X, WORLD_Y);
    }
}

CDesktopWidget::~CDesktopWidget()
{
    delete myKeyRepeater;
    myKeyRepeater = nullptr;
    // The tree goes in the widget destructor; the accessor makes a new
    // desktop from now on.
}

void CDesktopWidget::HandleEvent(IEvent& event)
{
    CLifeGuard guard(this);
    switch (event.GetType())
    {
    case EVENT_MOUSE_MOVE:
    case EVENT_MOUSE_DOWN:
    case EVENT_MOUSE_UP:
        SendToMouseCaptures(static_cast<const CMouseEvent&>(event));
        break;
    case EVENT_KEY_DOWN:
    {
        const CKeyboardEvent& key = static_cast<const CKeyboardEvent&>(event);
        // Recorded before it is sent, because the target may destroy the desktop and the repeater
        // with it.
        if (myKeyRepeater) myKeyRepeater->KeyDown(key.GetKey(), key.GetChar());
        SendToKeyboardFocus(key);
        break;
    }
    case EVENT_KEY_UP:
    {
        const CKeyboardEvent& key = static_cast<const CKeyboardEvent&>(event);
        if (myKeyRepeater) myKeyRepeater->KeyUp(key.GetKey());
        SendToKeyboardFocus(key);
        break;
    }
    default:
        break;
    }
    if (!guard.IsAlive()) return;
    CWidget::HandleEvent(event);
    if (!guard.IsAlive()) return;

    if (event.GetType() != EVENT_MOUSE_DOWN) return;
    const CMouseEvent& press = static_cast<const CMouseEvent&>(event);
    if (!press.Matches(BUTTON_LEFT)) return;
    const Point at = press.GetRawPosition();
    // The raw position is passed on because CFocusEvent::GetPosition() applies the camera itself.
    CFocusEvent request(EVENT_FOCUS_GAINED, at.x, at.y);
    HandleEvent(request);
    if (!guard.IsAlive() || request.IsConsumed()) return;
    if (CWidget* old = GetFocusWidget())
    {
        if (!old->IgnoresEvent(EVENT_FOCUS_LOST))
        {
            CFocusEvent lost(EVENT_FOCUS_LOST);
            old->OnFocusEvent(lost);
        }
        // This touches global state only, so it needs no guard even if the handler above destroyed
        // the desktop.
        SetFocusWidget(nullptr);
    }
}

void CDesktopWidget::Resize(const Point& size)
{
    if (IsScreenSpace()) CWidget::Resize(size);
}

Rect CDesktopWidget::TransformRect(const Rect& rect) const
{
    if (!myClipping) return rect;
    Rect r = rect;
    if (r.x < myRect.x) r.x = myRect.x;
    if (r.y < myRect.y) r.y = myRect.y;
    // On a desktop from 0 to 1024, a rectangle at 1000 of width 100 moves to 1024 - 100 = 924. One
    // wider than the desktop ends flush right, as this test follows the left one.
    if (r.x + r.w > myRect.x + myRect.w) r.x = myRect.x + myRect.w - r.w;
    if (r.y + r.h > myRect.y + myRect.h) r.y = myRect.y + myRect.h - r.h;
    return r;
}

void CDesktopWidget::UpdateKeyRepeat()
{
    if (myKeyRepeater) myKeyRepeater->Update();
}

void SetScreenSpace(bool screenSpace)
{
    if (!screenSpace && IsScreenSpace())
    {
        CDesktopWidget* desktop = CStaticSingleton<CDesktopWidget>::GetSingletonPtr();
        // Must come before the flag is stored, because Resize() is ignored once the ui is in world
        // space.
        desktop->Resize(Point(CDesktopWidget::WORLD_W, CDesktopWidget::WORLD_H));
        desktop->MoveTo(CDesktopWidget::WORLD_X, CDesktopWidget::WORLD_Y);
    }
    impl::StoreScreenSpace(screenSpace);
}

} // namespace ui
} // namespace kest
