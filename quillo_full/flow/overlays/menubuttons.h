// The two small buttons at the screen's edge during play: the open-menu
// button at the top right (for players who use only the mouse; made when the
// gameplay option mouseOnlyMenu is not 0) and the stop button at the bottom
// right during a playback. Each rests partly outside the screen, slides into
// view while the mouse is near, is put away while the pause menu is open,
// and remembers a click until the owner takes it. What a click does is the
// owner's (the game task).
//
// Each controller owns its widget (made on the desktop widget). Main thread
// only.
#ifndef QUILLO_FLOW_OVERLAYS_MENUBUTTONS_H
#define QUILLO_FLOW_OVERLAYS_MENUBUTTONS_H

#include "kest/ui/button.h"
#include "kest/ui/widget.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/timer/timer.h"

#include <memory>
#include <string>

namespace quillo {

// The numbers that make one edge button what it is.
struct SEdgeButtonLook
{
    const char* name;
    kest::ui::Rect rect;
    const char* background;
    kest::ui::Rect buttonRect;  // relative to the widget
    const char* buttonSprite;
    CVector2<float> start;
    float targetX;
    float hiddenY;
    float hoverY;
    kest::ui::Rect hoverArea;
    // Drawn in screen coordinates whatever the desktop does.
    bool ownScreenHandler;
};

// The widget: a background sprite with one push button inside; it slides
// towards its target.
class CEdgeButtonWidget : public kest::ui::CWidget
{
public:
    CEdgeButtonWidget(kest::ui::CWidget* parent, const SEdgeButtonLook& look);
    ~CEdgeButtonWidget() override;

    void SetTargetY(float y);
    void OnButtonClicked() { myClicked = true; }

    bool myClicked;
    CVector2<float> myPosition;
    CVector2<float> myTarget;
    bool myMoving;
    kest::ui::CButtonWidget* myButton;
};

class CEdgeButton
{
public:
    virtual ~CEdgeButton();

    // One slide step, at most every 21 ms.
    void Update();
    // Screen pixels.
    void OnMouseMove(int x, int y);
    void Hide();
    void Show();
    // The click since the last call; false without a widget.
    bool WasClicked();

    // Null when there is no widget, or the widget tree has deleted it (the
    // program ends).
    CEdgeButtonWidget* GetWidget() const { return myLife.expired() ? nullptr : myWidget; }
    bool IsHidden() const { return myHidden; }
    bool IsHovered() const { return myHovered; }
    float GetRestY() const { return myRestY; }

protected:
    // Without a widget every operation does nothing.
    CEdgeButton(const SEdgeButtonLook& look, bool withWidget, float restY, bool logShow);

private:
    CEdgeButtonWidget* myWidget;
    std::weak_ptr<void> myLife;
    bool myHovered;
    bool myHidden;
    kest::CTimer myTimer;
    float myHiddenY;
    float myRestY;
    float myHoverY;
    kest::ui::Rect myHoverArea;
    bool myLogShow;
};

// Top right; rests at y -28 with mouseOnlyMenu 1, out of sight (-100) with
// any other value but 0, and comes fully into view (y 0) under the mouse.
class COpenMenuButton : public CEdgeButton
{
public:
    typedef CEdgeButtonWidget CMenuButtonWidget;
    static const SEdgeButtonLook LOOK;
    // Reads the gameplay option mouseOnlyMenu.
    COpenMenuButton();
};

// Bottom right; rests with its top 50 pixels in view (y 718) and rises to
// 662 under the mouse; hiding it only makes it ignore the mouse.
class CStopMenuButton : public CEdgeButton
{
public:
    typedef CEdgeButtonWidget CStopButtonWidget;
    static const SEdgeButtonLook LOOK;
    CStopMenuButton();
};

} // namespace quillo

#endif
