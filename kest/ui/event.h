// The widget layer's events and event targets. The UI task turns the event
// bridge's pointer, button and key notifications into these records and hands
// them to the desktop (desktop.h); the widget tree makes the pointer-out,
// pointer-over and focus events itself. Every record lives only for the call
// that hands it on.
//
// The small global state of the ui lives here too: focus widget, keyboard
// target, mouse-over widget, mouse capture list and the screen-space flag.
// Main thread only; no locks.
#ifndef KEST_UI_EVENT_H
#define KEST_UI_EVENT_H

#include "kest/utils/math/vector2.h"

#include <cstdint>
#include <vector>

namespace kest {
namespace ui {

class CWidget;

enum EEventType : int
{
    EVENT_MOUSE_MOVE = 1,
    EVENT_MOUSE_OUT = 2,
    EVENT_MOUSE_OVER = 3,
    EVENT_MOUSE_DOWN = 4,
    EVENT_MOUSE_UP = 5,
    EVENT_KEY_DOWN = 6,
    EVENT_KEY_UP = 7,
    EVENT_FOCUS_GAINED = 8,  // also a focus request at a point, while routed
    EVENT_FOCUS_LOST = 9
};

// Button bits of the mouse events (those of the event bridge).
enum EButton : int
{
    BUTTON_LEFT = 1,
    BUTTON_MIDDLE = 2,
    BUTTON_RIGHT = 4,
    BUTTON_WHEEL_UP = 8,
    BUTTON_WHEEL_DOWN = 16
};

// Cursor numbers of the event task that widgets ask for.
enum ECursor : int
{
    CURSOR_ARROW = 1,
    CURSOR_RESIZE_HORIZONTAL = 6,
    CURSOR_RESIZE_VERTICAL = 7,
    CURSOR_RESIZE_DIAGONAL_MAIN = 8,  // top-left / bottom-right
    CURSOR_RESIZE_DIAGONAL_ANTI = 9   // top-right / bottom-left
};

// The mouse as the widgets see it (the UI task's mouse bridge).
class IMouse
{
public:
    virtual ~IMouse() {}
    virtual CVector2<int> GetPosition() const = 0;
    // Previous position minus current position.
    virtual CVector2<int> GetMovement() const = 0;
    virtual int GetButtons() const = 0;
    virtual void HideCursor() = 0;
    virtual void ShowCursor() = 0;
    virtual void SetCursor(int cursor) = 0;
};

class IKeyboard
{
public:
    virtual ~IKeyboard() {}
    virtual void OnKeyDown(int key) = 0;
    virtual void OnKeyUp(int key) = 0;
};

class IEvent
{
public:
    explicit IEvent(int type) : myType(type) {}
    virtual ~IEvent() {}
    int GetType() const { return myType; }

private:
    int myType;
};

// Positions are read through the camera unless the ui is in screen space.
CVector2<int> ReadPosition(int x, int y);

class CMouseEvent : public IEvent
{
public:
    CMouseEvent(int type, int x, int y, int buttons, IMouse* source)
        : IEvent(type), myX(x), myY(y), myButtons(buttons), mySource(source)
    {
    }
    // A copy of the other event with another type (pointer out and over).
    CMouseEvent(int type, const CMouseEvent& other)
        : IEvent(type), myX(other.myX), myY(other.myY), myButtons(other.myButtons),
          mySource(other.mySource)
    {
    }
    CVector2<int> GetPosition() const { return ReadPosition(myX, myY); }
    CVector2<int> GetRawPosition() const { return CVector2<int>(myX, myY); }
    int GetButtons() const { return myButtons; }
    // True when the event's buttons share a bit with the mask.
    bool Matches(int mask) const { return (myButtons & mask) != 0; }
    IMouse* GetSource() const { return mySource; }

private:
    int myX;
    int myY;
    int myButtons;
    IMouse* mySource;
};

class CKeyboardEvent : public IEvent
{
public:
    CKeyboardEvent(int type, int key, unsigned char character)
        : IEvent(type), myKey(key), myChar(character)
    {
    }
    int GetKey() const { return myKey; }
    unsigned char GetChar() const { return myChar; }

private:
    int myKey;
    unsigned char myChar;
};

class CFocusEvent : public IEvent
{
public:
    explicit CFocusEvent(int type, int x = 0, int y = 0)
        : IEvent(type), myConsumed(false), myX(x), myY(y)
    {
    }
    bool IsConsumed() const { return myConsumed; }
    void SetConsumed(bool consumed) { myConsumed = consumed; }
    CVector2<int> GetPosition() const { return ReadPosition(myX, myY); }

private:
    bool myConsumed;
    int myX;
    int myY;
};

// Anything that takes ui events. Its destructor leaves the capture list and
// the keyboard target.
class IEventBase
{
public:
    IEventBase() {}
    virtual ~IEventBase();

    virtual void HandleEvent(IEvent& event) = 0;
    virtual void OnMouseEvent(const CMouseEvent& event) { (void)event; }
    virtual void OnKeyboardEvent(const CKeyboardEvent& event) { (void)event; }
    virtual void OnFocusEvent(CFocusEvent& event) { (void)event; }

private:
    IEventBase(const IEventBase&) = delete;
    IEventBase& operator=(const IEventBase&) = delete;
};

// Global ui state.
CWidget* GetFocusWidget();
// Sets the focus widget and the keyboard target together.
void SetFocusWidget(CWidget* widget);
void SetKeyboardTarget(IEventBase* target);
IEventBase* GetKeyboardTarget();
// Clears the keyboard target when it is that target.
void ReleaseKeyboardTarget(IEventBase* target);
// True when the keyboard target is that target; with null, true when there is
// no keyboard target. Any-widget-holds-the-keyboard is !HasKeyboardFocus(null).
bool HasKeyboardFocus(IEventBase* target);
void SendToKeyboardFocus(const CKeyboardEvent& event);

CWidget* GetMouseOverWidget();
void SetMouseOverWidget(CWidget* widget);

// Appended unless already in the list.
void CaptureMouse(IEventBase* target);
bool HasMouseCapture(IEventBase* target);
void ReleaseMouse(IEventBase* target);
// Every target in the capture list when the call begins gets the event, in
// list order; a target released or destroyed by an earlier one is skipped.
void SendToMouseCaptures(const CMouseEvent& event);

bool IsScreenSpace();
// False makes the desktop the large world-space rectangle (desktop.cpp).
void SetScreenSpace(bool screenSpace);

namespace impl {
// For SetScreenSpace only.
void StoreScreenSpace(bool screenSpace);
} // namespace impl

} // namespace ui
} // namespace kest

#endif
