// CGuiElement: a sprite that is also a mouse target. It wraps another sprite
// (what is drawn on screen), is hit within that sprite's rectangle, consumes
// the events that hit it and, when draggable, follows the pointer while the
// left button is held after a press on it (it joins the mouse's capture list
// for the drag, so it follows outside its rectangle too).
//
// Ownership: the element holds the wrapped sprite through a sprite handle,
// so the sprite goes with the element unless other handles keep it. Made
// with a sprite, the element registers with the mouse; it leaves the mouse
// when destroyed. Main thread only.
#ifndef KEST_INPUT_GUIELEMENT_H
#define KEST_INPUT_GUIELEMENT_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/input/mouseable.h"

namespace kest {
namespace zelgui {

class CGuiElement : public CSprite, public CMouseableImpl
{
public:
    // No sprite, not draggable, not registered.
    CGuiElement();
    // Takes the sprite (null allowed), draggable, registers with the mouse.
    explicit CGuiElement(CSprite* sprite);
    ~CGuiElement() override;

    // Mouse target.
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    bool ConsumesEvents() override { return true; }
    CRect<int> GetMouseRect() override;
    int GetMousePriority() override;

    // The wrapped sprite's rectangle and layer (empty and 0 without one).
    using CSprite::GetRect;
    CRect<int> GetRect() const override;
    int GetLayer() const override;

    CSprite* GetSprite() const { return mySprite.Get(); }
    bool IsDragging() const { return myDragging; }
    void SetDraggable(bool draggable) { myDraggable = draggable; }
    bool IsDraggable() const { return myDraggable; }

private:
    CSpritePtr mySprite;
    bool myDragging;
    int myDragOffsetX;
    int myDragOffsetY;
    bool myDraggable;
};

} // namespace zelgui
} // namespace kest

#endif
