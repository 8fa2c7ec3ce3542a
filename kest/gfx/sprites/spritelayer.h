// Sprite layers and the root screen layer.
//
// CSpriteLayer is a sprite that lists child sprites in ascending layer order
// (drawn from the back of the list to its front, so lower layers end up in
// front) and keeps the bookkeeping to redraw only what changed: children
// drawn over a changed child are erased and later redrawn.
//
// CScreenLayer is the one root of all drawing (CStaticSingleton, made on
// first use). It hands every layer operation to an exchangeable strategy:
// CScreenLayerNull from construction (draws nothing), and
// CScreenLayerImmediateMode, which the graphics task installs at its start
// and which draws every visible child into ScreenSurface in each frame that
// follows a change (a still screen draws nothing).
//
// Layers do not own their children. A destroyed layer (the root included)
// makes every sprite that names it forget it; a replaced strategy drops its
// lists, so sprites are attached again after a graphics task restart.
// Main thread only.
#ifndef KEST_GFX_SPRITES_SPRITELAYER_H
#define KEST_GFX_SPRITES_SPRITELAYER_H

#include "kest/designpatterns/singleton.h"
#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/sprites/sprite.h"

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

namespace kest {

class CSpriteLayer : public CSprite
{
public:
    typedef std::list<CSprite*> ChildList;

    CSpriteLayer();
    ~CSpriteLayer() override;

    int GetSpriteType() const override;
    bool IsEmpty() const override;
    using CSprite::Redraw;
    bool Redraw(CSprite* target) override;

    // Added after the base's slots, in this order.
    virtual void AddChild(CSprite* sprite);
    virtual void RemoveChild(CSprite* sprite);
    virtual void SortChildren();
    virtual void OnChildLayerChanged(int layer);
    virtual void OnChildDirty(CSprite* sprite);
    virtual void SetDrawTarget(CSprite* target);
    virtual CSprite* GetDrawTarget();
    virtual void HideChild(CSprite* sprite);
    virtual void ShowChild(CSprite* sprite);
    // Drops every entry of the sprite from both lists, erasing nothing: a
    // sprite that is being destroyed leaves its hidden parent so.
    virtual void DetachChild(CSprite* sprite);

    // Visible children in drawing-list order; hidden ones in hiding order.
    virtual const ChildList& GetChildren() const { return myChildren; }
    virtual const ChildList& GetHiddenChildren() const { return myHiddenChildren; }
    int GetThreshold() const { return myThreshold; }

protected:
    // Erases the child from the draw target.
    void EraseChild(CSprite* child);
    // Inserts in front of the first child of greater or equal layer, erasing
    // the children passed.
    void InsertInOrder(CSprite* sprite);

    ChildList myHiddenChildren;
    ChildList myChildren;
    CSprite* myDrawTarget;
    int myThreshold;
};

// The root layer's drawing strategy.
class IScreenLayer
{
public:
    typedef std::list<CSprite*> ChildList;

    virtual ~IScreenLayer() {}
    virtual int GetSpriteType() = 0;
    virtual bool IsEmpty() = 0;
    virtual void AddChild(CSprite* sprite) = 0;
    virtual void RemoveChild(CSprite* sprite) = 0;
    virtual void SortChildren() = 0;
    virtual void OnChildLayerChanged(int layer) = 0;
    virtual void OnChildDirty(CSprite* sprite) = 0;
    virtual void SetDrawTarget(CSprite* target) = 0;
    virtual CSprite* GetDrawTarget() = 0;
    virtual bool Redraw(CSprite* target) = 0;
    virtual bool RedrawAll(CSprite* target) = 0;
    virtual void ShowChild(CSprite* sprite) = 0;
    virtual void HideChild(CSprite* sprite) = 0;
    virtual void Update() = 0;
    virtual void SetDirty() = 0;
    virtual void RequestFullRedraw() = 0;
    // Further to the classic interface: see CSpriteLayer::DetachChild.
    virtual void DetachChild(CSprite* sprite) { (void)sprite; }
    // Only this area (in the child's coordinates, before the camera) of
    // the child's picture changes, in this frame and the next (what is
    // painted into a texture shows once it is uploaded, after the frame or
    // before it); by default the child is dirty.
    virtual void AddDirtyArea(CSprite* sprite, const CRect<int>& area);
    virtual const ChildList& GetChildren() const;
    virtual const ChildList& GetHiddenChildren() const;
};

class CScreenLayerNull : public IScreenLayer
{
public:
    int GetSpriteType() override { return SPRITE_TYPE_SCREENLAYER; }
    bool IsEmpty() override { return true; }
    void AddChild(CSprite*) override {}
    void RemoveChild(CSprite*) override {}
    void SortChildren() override {}
    void OnChildLayerChanged(int) override {}
    void OnChildDirty(CSprite*) override {}
    void SetDrawTarget(CSprite*) override {}
    CSprite* GetDrawTarget() override { return nullptr; }
    bool Redraw(CSprite*) override { return false; }
    bool RedrawAll(CSprite*) override { return false; }
    void ShowChild(CSprite*) override {}
    void HideChild(CSprite*) override {}
    void Update() override {}
    void SetDirty() override {}
    void RequestFullRedraw() override {}
};

// Draws the visible children into the screen sprite in a frame after anything
// changed: a child added, removed, hidden, shown or re-layered, a child that
// tells it is dirty (moved, faded, turned, new frame or text), a new screen
// surface, or a full-redraw request. The changed flag is reset once drawn,
// as is each drawn child's dirty flag, so that its next change is heard.
// A camera that moved since the last update counts as a change. Whatever
// else changes the picture without a sprite knowing (pixels painted into a
// texture, an exposed window) asks for a full redraw.
// On a screen that can draw partially (partialscreen.h) only the areas of
// the children that changed are drawn again: their bounds of the last frame
// and of this one; every other frame (a new surface, a camera move, a full
// redraw request) and a change over most of the screen draws everything.
// A screen that can keep a copy of its frame (partialscreen.h) also spares
// whole frames the children at the back that stay as they are: once the
// same number of unchanged children lay behind the first changed one in
// two whole frames running, the frame is copied after them, and later
// whole frames begin with the copy while those children stay unchanged,
// in place and in order.
// The screen sprite shows ScreenSurface without owning it.
class CScreenLayerImmediateMode : public IScreenLayer
{
public:
    CScreenLayerImmediateMode();
    ~CScreenLayerImmediateMode() override;

    int GetSpriteType() override { return SPRITE_TYPE_SCREENLAYER; }
    bool IsEmpty() override { return myChildren.empty(); }
    void AddChild(CSprite* sprite) override;
    void RemoveChild(CSprite* sprite) override;
    void SortChildren() override;
    void OnChildLayerChanged(int layer) override;
    void OnChildDirty(CSprite* sprite) override;
    void SetDrawTarget(CSprite* target) override;
    CSprite* GetDrawTarget() override { return myScreenSprite; }
    bool Redraw(CSprite* target) override;
    bool RedrawAll(CSprite* target) override;
    void ShowChild(CSprite* sprite) override;
    void HideChild(CSprite* sprite) override;
    void Update() override;
    void SetDirty() override;
    void RequestFullRedraw() override;
    void DetachChild(CSprite* sprite) override;
    void AddDirtyArea(CSprite* sprite, const CRect<int>& area) override;
    const ChildList& GetChildren() const override { return myChildren; }
    const ChildList& GetHiddenChildren() const override { return myHiddenChildren; }

    bool HasChanged() const { return myChanged; }
    CSprite* GetScreenSprite() const { return myScreenSprite; }

private:
    CScreenLayerImmediateMode(const CScreenLayerImmediateMode&) = delete;
    CScreenLayerImmediateMode& operator=(const CScreenLayerImmediateMode&) = delete;

    // The partial screen to draw into, or null for whole frames.
    IPartialScreen* GetPartialScreen(CSprite* target) const;
    // A child that leaves the drawing list: its last area is drawn again.
    void ForgetBounds(CSprite* sprite);
    bool RedrawChanged(IPartialScreen* partial);
    // Unchanged children at the back, in drawing order.
    std::size_t CountStillChildren() const;
    // The picture behind the sprites' backs changed, or all of it moved.
    void DropBackdrop();
    // The copy is of no use once one of its children changes or goes.
    void ForgetBackdropOf(const CSprite* sprite);
    bool BackdropStillHolds() const;

    bool myChanged;
    bool myWholeFrame;
    bool myHadPartial;
    IPixel* myScreenSurface;
    ChildList myHiddenChildren;
    ChildList myChildren;
    CSprite* myScreenSprite;
    // The screen as the camera showed it at the last update.
    CRect<float> myLastView;
    float myLastViewAngle;
    // Screen area each child covered when last drawn (partial frames only).
    std::unordered_map<const CSprite*, CRect<int> > myDrawnBounds;
    // Areas to draw again in the next partial frame.
    CDirtyRegion myRegion;
    // Changed areas of children (screen), told this frame and the last.
    std::vector<CRect<int> > myDirtyAreas;
    std::vector<CRect<int> > myLastDirtyAreas;
    // The children the screen's copy holds, from the back; empty: no copy.
    std::vector<const CSprite*> myBackdrop;
    // Unchanged children at the back in the last whole frame.
    std::size_t myLastStill;
    // DropBackdrop since the last whole frame.
    bool myBackMoved;
};

class CScreenLayer : public CSpriteLayer, public CStaticSingleton<CScreenLayer>
{
public:
    CScreenLayer();
    ~CScreenLayer() override;

    int GetSpriteType() const override;
    bool IsEmpty() const override;
    using CSpriteLayer::Redraw;
    bool Redraw(CSprite* target) override;
    void Update() override;
    void SetDirty() override;

    void AddChild(CSprite* sprite) override;
    void RemoveChild(CSprite* sprite) override;
    void SortChildren() override;
    void OnChildLayerChanged(int layer) override;
    void OnChildDirty(CSprite* sprite) override;
    void SetDrawTarget(CSprite* target) override;
    CSprite* GetDrawTarget() override;
    void HideChild(CSprite* sprite) override;
    void ShowChild(CSprite* sprite) override;
    void DetachChild(CSprite* sprite) override;
    const ChildList& GetChildren() const override;
    const ChildList& GetHiddenChildren() const override;
    // See IScreenLayer::AddDirtyArea.
    void AddDirtyArea(CSprite* sprite, const CRect<int>& area);

    virtual bool RedrawAll(CSprite* target);
    virtual void RequestFullRedraw();

    // Takes ownership; the old strategy is deleted (unless it is the same).
    // Null installs a new null strategy. The old strategy's lists go with
    // it: its children still name the root but are drawn again only once
    // attached again.
    void SetImplementation(IScreenLayer* strategy);
    IScreenLayer* GetImplementation() const { return myStrategy; }

    // The root layer when it exists, without making one.
    static CScreenLayer* GetIfExists();

private:
    IScreenLayer* myStrategy;
};

} // namespace kest

#endif
