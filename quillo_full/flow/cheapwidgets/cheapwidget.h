// Cheap widgets: the game's light-weight buttons. A CCheapWidget is a sprite
// hit-tested against its own rectangle (in world pixels, which the game
// camera moves, or on the screen when its sprite does not use the camera),
// showing its state through the sprite's animations ("mouse_over",
// "mouse_out", "mouse_down", "mouse_up" and the "selected_" ones), with an
// optional hover sprite that flies in and out and signals for click, hover,
// press and drag. A CCheapWidgetContainer owns widgets and their running
// hover effects; a CCheapMouseController collects the engine mouse's events
// and hands them to one container in its Update, which the owner calls once
// per frame. While the engine desktop has more children than the
// controller's limit (a pop-up is open) the mouse is ignored; the last
// pointer position is applied once the pop-up has gone.
//
// The owner deletes the controller before the container. Main thread only.
#ifndef QUILLO_FLOW_CHEAPWIDGETS_CHEAPWIDGET_H
#define QUILLO_FLOW_CHEAPWIDGETS_CHEAPWIDGET_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/input/mouseable.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/signalslot/signal.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/base/animation/simpleanimation.h"

#include <string>
#include <vector>

namespace quillo {

class CCheapWidgetContainer;

class CCheapWidget
{
public:
    // Hover effects: show and hide, or fly in and out.
    static constexpr int HOVER_SHOW = 1;
    static constexpr int HOVER_FLY = 2;

    virtual ~CCheapWidget();

    virtual bool IsInside(const CVector2<float>& p);
    virtual void SetMouseOver(bool over);
    virtual void SetPressed(bool pressed);

    void UpdateAnimation();
    void StartHoverEffect(kest::CSpritePtr hover, int effect);
    void EndHoverEffect(kest::CSpritePtr hover, int effect);
    static void ClearTextIfShown(kest::CSpritePtr sprite, const std::string& text);

    kest::CSignal& GetIncomingConnections() { return myConnections; }

    kest::CSignal myConnections;
    kest::CSignal myOnClick;      // (int id)
    kest::CSignal myOnMouseOver;  // (int id)
    kest::CSignal myOnMouseOut;   // (int id)
    kest::CSignal myOnDrag;       // (int x, int y)
    kest::CSignal myOnPress;      // (int x, int y)
    kest::CSpritePtr mySprite;
    int myId;
    bool myDraggable;
    kest::CSpritePtr myHoverSprite;
    int myHoverEffect;
    bool myHoverFollowsMouse;
    // A text line shared by several widgets.
    kest::CSpritePtr myInfoSprite;
    std::string myInfoText;
    // Set it, then UpdateAnimation.
    bool mySelected;
    // Not owned: the container's list.
    CSimpleUpdatableList* myEffects;
    bool myMouseOver;
    bool myPressed;

private:
    friend class CCheapWidgetContainer;
    explicit CCheapWidget(kest::CSpritePtr sprite);
    CCheapWidget(const CCheapWidget&) = delete;
    CCheapWidget& operator=(const CCheapWidget&) = delete;
};

class CCheapWidgetContainer
{
public:
    // Effects advance only after more than this much time.
    static constexpr unsigned EFFECT_STEP_MS = 10;

    CCheapWidgetContainer();
    ~CCheapWidgetContainer();

    // The container owns the widget; the sprite is shared.
    CCheapWidget* AddWidget(kest::CSpritePtr sprite);
    // The last widget takes the removed one's place in the hit order.
    void RemoveWidget(CCheapWidget* widget);
    void Clear();
    // The first in order whose IsInside is true.
    CCheapWidget* FindWidgetAt(const CVector2<float>& p);

    void MouseMove(const CVector2<float>& p);
    void MouseDown();
    void MouseUp();
    // The hovered widget is left (its hover sprite flies out) and a press
    // is forgotten: for widgets that stop taking the mouse.
    void LeaveHovered();
    void UpdateEffects();

    const std::vector<CCheapWidget*>& GetWidgets() const { return myWidgets; }
    CCheapWidget* GetHovered() const { return myHovered; }
    CCheapWidget* GetPressed() const { return myPressed; }
    CSimpleUpdatableList& GetEffects() { return myEffects; }
    void SetButtonDown(bool down) { myButtonDown = down; }

private:
    CCheapWidgetContainer(const CCheapWidgetContainer&) = delete;
    CCheapWidgetContainer& operator=(const CCheapWidgetContainer&) = delete;

    std::vector<CCheapWidget*> myWidgets;
    CCheapWidget* myHovered;
    CCheapWidget* myPressed;
    CSimpleUpdatableList myEffects;
    CVector2<float> myMousePosition;
    CVector2<float> myDragOffset;
    bool myButtonDown;
    kest::CTimer myTimer;
};

class CCheapMouseController : public kest::CMouseableImpl
{
public:
    // Joins the engine mouse; leaves it on destruction.
    explicit CCheapMouseController(CCheapWidgetContainer* container, unsigned maxDesktopChildren = 1);
    ~CCheapMouseController() override;

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    // The screen with a margin of 100 on every side.
    kest::CRect<int> GetMouseRect() override;

    // Everything the widgets do happens here.
    void Update();

    void SetEnabled(bool enabled) { myEnabled = enabled; }
    void SetUseCamera(bool useCamera) { myUseCamera = useCamera; }
    void SetMaxDesktopChildren(unsigned limit) { myMaxDesktopChildren = limit; }

private:
    bool Accepts() const;

    bool myEnabled;
    CCheapWidgetContainer* myContainer;
    bool myUseCamera;
    bool myPressPending;
    bool myReleasePending;
    bool myButtonHeld;
    bool myHasPosition;
    CVector2<int> myPendingPosition;
    unsigned myMaxDesktopChildren;
};

} // namespace quillo

#endif
