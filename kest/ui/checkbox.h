// Value widgets. CCheckboxWidget holds a checked state that a click toggles
// (its own first connection of myClicked), shown by "check_true" and
// "check_false" and reported by myValueChanged(bool). CSliderWidget holds a
// value in [0, 1] taken from the pointer's x inside its slide rectangle,
// shown through a slider sprite and reported by myValueChanged(float); it
// captures the mouse from a press to the release, so a drag may leave it.
//
// State changes come before every emission, and a widget whose slot
// destroyed it returns at once. Main thread only.
#ifndef KEST_UI_CHECKBOX_H
#define KEST_UI_CHECKBOX_H

#include "kest/ui/widget.h"

namespace kest {
namespace ui {

class CCheckboxWidget : public CWidget
{
public:
    CCheckboxWidget();
    CCheckboxWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
                    const std::string& spriteFile, bool checked);

    void OnMouseEvent(const CMouseEvent& event) override;

    // An equal value changes nothing and emits nothing.
    void SetChecked(bool checked);
    bool IsChecked() const { return myChecked; }
    void Toggle() { SetChecked(!myChecked); }
    void ShowCheckState();
    void SetClickButtons(int mask) { myClickButtons = mask; }
    int GetClickButtons() const { return myClickButtons; }

    CSignal myClicked;       // ()
    CSignal myValueChanged;  // (bool checked)

private:
    void Init(bool checked);

    int myClickButtons;
    bool myPressed;
    bool myChecked;
};

class CSliderWidget : public CWidget
{
public:
    CSliderWidget();
    // A slide rectangle of width and height 0 means the slider's own rectangle.
    CSliderWidget(CWidget* parent, const Rect& rect, bool relative, const std::string& name,
                  const std::string& spriteFile, const Rect& slideRect);

    void OnMouseEvent(const CMouseEvent& event) override;
    // The slide rectangle moves with the slider; a resize leaves it.
    void MoveBy(const Point& delta) override;
    using CWidget::MoveBy;

    float GetValue() const { return myValue; }
    // Clamped to [0, 1]; emits myValueChanged when the value changes.
    void SetValue(float value);
    // Clamped; shows the value without a signal.
    void UpdateValue(float value);
    // Only the x counts; a slide rectangle of width 0 ignores the pointer.
    void SetValueFromPoint(const Point& point);
    const Rect& GetSlideRect() const { return mySlideRect; }
    void SetSlideRect(const Rect& rect) { mySlideRect = rect; }
    void SetClickButtons(int mask) { myClickButtons = mask; }
    int GetClickButtons() const { return myClickButtons; }
    bool IsDragging() const { return myDragging; }

    CSignal myClicked;       // ()
    CSignal myValueChanged;  // (float value)

private:
    int myClickButtons;
    bool myPressed;
    bool myDragging;
    float myValue;
    Rect mySlideRect;
};

} // namespace ui
} // namespace kest

#endif
