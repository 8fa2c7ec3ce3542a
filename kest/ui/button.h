// Push buttons. CButtonWidget shows its state through the animations
// "mouse_out", "mouse_over", "mouse_button_down" and "mouse_button_up" of its
// sprite and reports clicks (press and release with no pointer-out between),
// double clicks (two presses under 300 ms apart, on the second press) and
// drags (while draggable: the delta that keeps the grabbed point under the
// pointer; the owner moves the button) through signals. A dragging button is
// in the capture list, so it also follows a pointer that runs ahead of it.
// CModifiedButtonWidget adds a selected state and four signals, each
// carrying the button's id.
//
// State changes come before every emission, and a button whose slot
// destroyed it returns at once. Main thread only.
#ifndef KEST_UI_BUTTON_H
#define KEST_UI_BUTTON_H

#include "kest/ui/widget.h"
#include "kest/utils/timer/timer.h"

namespace kest {
namespace ui {

class CButtonWidget : public CWidget
{
public:
    static constexpr unsigned DOUBLE_CLICK_MS = 300;

    CButtonWidget();
    CButtonWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
                  const std::string& spriteFile);

    void OnMouseEvent(const CMouseEvent& event) override;

    void SetClickButtons(int mask) { myClickButtons = mask; }
    int GetClickButtons() const { return myClickButtons; }
    void SetDoubleClickEnabled(bool enabled) { myDoubleClickEnabled = enabled; }
    bool IsDoubleClickEnabled() const { return myDoubleClickEnabled; }
    void SetDoubleClickButtons(int mask) { myDoubleClickButtons = mask; }
    int GetDoubleClickButtons() const { return myDoubleClickButtons; }
    void SetDraggable(bool draggable) { myDraggable = draggable; }
    bool IsDraggable() const { return myDraggable; }
    void SetDragButtons(int mask) { myDragButtons = mask; }
    int GetDragButtons() const { return myDragButtons; }
    bool IsPressed() const { return myPressed; }
    bool IsDragging() const { return myDragging; }

    CSignal myClicked;        // ()
    CSignal myDragged;        // (int dx, int dy)
    CSignal myDragEnded;      // ()
    CSignal myDoubleClicked;  // ()

protected:
    // The emissions the modified button extends; each returns false when the
    // slot destroyed the button.
    virtual bool EmitClicked();
    virtual bool EmitDragged(int dx, int dy);
    virtual bool EmitDoubleClicked();
    virtual bool EmitButtonDown() { return true; }
    virtual bool EmitMouseOver() { return true; }
    virtual bool EmitMouseOut() { return true; }
    virtual const char* MouseOutAnimation() const { return "mouse_out"; }
    virtual const char* MouseOverAnimation() const { return "mouse_over"; }

    int myClickButtons;
    bool myPressed;
    bool myDoubleClickEnabled;
    int myDoubleClickButtons;
    CTimer myDoubleClickTimer;
    bool myFirstClick;
    bool myDraggable;
    int myDragButtons;
    bool myDragging;
    Point myGrabOffset;

private:
    void Init();
    void OnPress(const CMouseEvent& event);
    void OnRelease(const CMouseEvent& event);
};

class CModifiedButtonWidget : public CButtonWidget
{
public:
    CModifiedButtonWidget();
    CModifiedButtonWidget(CWidget* parent, const Rect& rect, bool relative,
                          const std::string& name, const std::string& spriteFile, const int& id);

    void SetSelected(bool selected);
    bool IsSelected() const { return mySelected; }
    int GetId() const { return myId; }

    CSignal myMouseOver;   // (int id)
    CSignal myMouseOut;    // (int id)
    CSignal myButtonDown;  // (int id)
    CSignal myButtonUp;    // (int id), after myClicked

protected:
    bool EmitClicked() override;
    bool EmitDragged(int dx, int dy) override;
    bool EmitDoubleClicked() override;
    bool EmitButtonDown() override;
    bool EmitMouseOver() override;
    bool EmitMouseOut() override;
    const char* MouseOutAnimation() const override;
    const char* MouseOverAnimation() const override;

    int myId;
    bool mySelected;
};

} // namespace ui
} // namespace kest

#endif
