/*
 * Keeps sprites in lists sorted by layer number, front first, and draws them from the back of the
 * list to its front. A plain layer erases what lies in front of a change and redraws up to a
 * threshold layer number. The root layer holds no children itself: it forwards its calls to a
 * replaceable strategy. The immediate-mode strategy only notes changes as they are reported; its
 * Update, run once per frame, then draws the whole screen, just the changed areas, or nothing. For
 * that it remembers the bounds each child was last drawn in and may keep a copy of the unchanged
 * children at the back.
 */
#include "kest/gfx/sprites/spritelayer.h"

#include "kest/gfx/core/camera.h"
#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/gfx/renderer/renderglobals.h"

#include <algorithm>
#include <cmath>

namespace kest {

namespace {

bool LayerLess(const CSprite* a, const CSprite* b) { return a->GetLayer() < b->GetLayer(); }

const IScreenLayer::ChildList& EmptyChildList()
{
    static const IScreenLayer::ChildList empty;
    return empty;
}

} // namespace

// ---------------------------------------------------------------------------
// CSpriteLayer

CSpriteLayer::CSpriteLayer() : myDrawTarget(nullptr), myThreshold(0) {}

CSpriteLayer::~CSpriteLayer()
{
    // Each child forgets this layer before it is told, so nothing it does in
    // SetParent can reach the half-destroyed lists.
    const ChildList children = myChildren;
    // The loop walks a copy because the member lists must already be empty when a child calls
    // back.
    myChildren.clear();
    myHiddenChildren.clear();
    for (CSprite* child : children) {
        child->ForgetLayer(this);
        child->SetParent(nullptr);
    }
    // Hidden children, and anything else that still names this layer.
    CSprite::ForgetLayerEverywhere(this);
}

int CSpriteLayer::GetSpriteType() const { return SPRITE_TYPE_LAYER; }

// Hidden children do not count.
bool CSpriteLayer::IsEmpty() const { return myChildren.empty(); }

void CSpriteLayer::EraseChild(CSprite* child) { child->Erase(myDrawTarget); }

// Inserts before the first child whose number is equal or higher, so a newcomer lies in front of
// its equals: 50 put into 10, 50, 100 gives 10, new 50, old 50, 100. Children passed on the way
// lie in front of the new sprite and are erased, to be drawn again over it.
void CSpriteLayer::InsertInOrder(CSprite* sprite)
{
    for (ChildList::iterator i = myChildren.begin(); i != myChildren.end(); ++i) {
        if ((*i)->GetLayer() >= sprite->GetLayer()) {
            myChildren.insert(i, sprite);
            return;
        }
        EraseChild(*i);
    }
    myChildren.push_back(sprite);
}

void CSpriteLayer::AddChild(CSprite* sprite)
{
    SetDirty();
    if (!sprite) return;
    InsertInOrder(sprite);
    // Redraw takes children numbered up to the threshold, so raising it covers the new sprite and
    // everything in front of it. It is never lowered here, or an earlier change further back would
    // be missed.
    myThreshold = std::max(myThreshold, sprite->GetLayer());
}

// Erases from the front up to and including the sprite, so that what lies behind can show again.
// The sprite's own parent pointer is left alone.
void CSpriteLayer::RemoveChild(CSprite* sprite)
{
    SetDirty();
    CSprite* previous = nullptr;
    for (ChildList::iterator i = myChildren.begin(); i != myChildren.end(); ++i) {
        EraseChild(*i);
        if (*i == sprite) {
            // The erased children in front need drawing again, and the nearest of them has the
            // highest number among them. If the sprite was first, nothing in front was erased.
            if (previous) myThreshold = std::max(myThreshold, previous->GetLayer());
            myChildren.erase(i);
            return;
        }
        previous = *i;
    }
}

void CSpriteLayer::SortChildren()
{
    SetDirty();
    myChildren.sort(LayerLess);  // std::list::sort is stable
}

void CSpriteLayer::OnChildLayerChanged(int layer)
{
    SetDirty();
    for (CSprite* child : myChildren) {
        // The list ascends, so no later child can qualify.
        if (child->GetLayer() > layer) break;
        EraseChild(child);
    }
    myThreshold = std::max(myThreshold, layer);
}

// Erases everything from the front up to the sprite, then raises the threshold so that Redraw
// draws those children again.
void CSpriteLayer::OnChildDirty(CSprite* sprite)
{
    SetDirty();
    if (!sprite) return;
    if (sprite->GetLayer() < myThreshold) sprite->Erase(myDrawTarget);
    bool found = false;
    for (CSprite* child : myChildren) {
        EraseChild(child);
        if (child == sprite) {
            found = true;
            break;
        }
    }
    if (!found) {
        // The sprite is not listed here, so the loop erased every child; the highest number makes
        // Redraw take them all.
        if (!myChildren.empty()) myThreshold = myChildren.back()->GetLayer();
    } else {
        myThreshold = std::max(myThreshold, sprite->GetLayer());
    }
}

void CSpriteLayer::SetDrawTarget(CSprite* target)
{
    SetDirty();
    myDrawTarget = target;
}

CSprite* CSpriteLayer::GetDrawTarget() { return myDrawTarget; }

// Works like RemoveChild, but the sprite moves to the hidden list, from which ShowChild can bring
// it back.
void CSpriteLayer::HideChild(CSprite* sprite)
{
    SetDirty();
    CSprite* previous = nullptr;
    for (ChildList::iterator i = myChildren.begin(); i != myChildren.end(); ++i) {
        EraseChild(*i);
        if (*i == sprite) {
            // With nothing in front of it, the sprite's own number is used.
            const CSprite* p = previous ? previous : sprite;
            myThreshold = std::max(myThreshold, p->GetLayer());
            myChildren.erase(i);
            break;
        }
        previous = *i;
    }
    myHiddenChildren.push_back(sprite);
}

// Only a sprite hidden in this layer comes back. It is sorted in anew, so it lands in front of
// children with the same number, wherever it was before.
void CSpriteLayer::ShowChild(CSprite* sprite)
{
    SetDirty();
    ChildList::iterator i = std::find(myHiddenChildren.begin(), myHiddenChildren.end(), sprite);
    if (i == myHiddenChildren.end() || !sprite) return;
    myHiddenChildren.erase(i);
    InsertInOrder(sprite);
    myThreshold = std::max(myThreshold, sprite->GetLayer());
}

// Only edits the lists: no erasing, no dirty mark and no call to the sprite.
void CSpriteLayer::DetachChild(CSprite* sprite)
{
    myChildren.remove(sprite);
    myHiddenChildren.remove(sprite);
}

// Draws from back to front, skipping children behind the threshold. With layers 10, 50, 100 and a
// threshold of 50, it skips 100, draws 50 and 10, and leaves the threshold at 9, so the next call
// draws nothing until a change raises it. True only means that there are children.
bool CSpriteLayer::Redraw(CSprite* target)
{
    if (myChildren.empty()) return false;
    for (ChildList::reverse_iterator i = myChildren.rbegin(); i != myChildren.rend(); ++i) {
        CSprite* child = *i;
        if (child->GetLayer() <= myThreshold) {
            child->Redraw(target);
            myThreshold = child->GetLayer();
        }
    }
    myThreshold -= 1;
    return true;
}

// ---------------------------------------------------------------------------
// Strategies

const IScreenLayer::ChildList& IScreenLayer::GetChildren() const { return EmptyChildList(); }
const IScreenLayer::ChildList& IScreenLayer::GetHiddenChildren() const { return EmptyChildList(); }

// The first frame drawn is a whole one, since no child has known bounds yet. The last view starts
// as the full screen rectangle, so a camera that maps this rectangle to itself counts as
// unchanged.
CScreenLayerImmediateMode::CScreenLayerImmediateMode()
    : myChanged(false), myWholeFrame(true), myHadPartial(false), myScreenSurface(ScreenSurface),
      myScreenSprite(nullptr),
      myLastView(0.0f, 0.0f, 1024.0f, 768.0f), myLastViewAngle(0.0f), myLastStill(0), myBackMoved(true)
{
    myScreenSprite = new CSprite(myScreenSurface);
    // The graphics task owns the screen surface and may delete it before this
    // strategy is replaced.
    myScreenSprite->SetOwnsImage(false);
}

CScreenLayerImmediateMode::~CScreenLayerImmediateMode()
{
    // Deletes the wrapper sprite only; the screen surface stays, as ownership was switched off.
    delete myScreenSprite;
    myScreenSprite = nullptr;
}

// Same order rule as in CSpriteLayer, but nothing is erased: the next frame paints the places
// concerned from the back.
void CScreenLayerImmediateMode::AddChild(CSprite* sprite)
{
    myChanged = true;
    if (!sprite) return;
    // Without drawn bounds the next frame measures and draws it.
    myDrawnBounds.erase(sprite);
    for (ChildList::iterator i = myChildren.begin(); i != myChildren.end(); ++i) {
        if ((*i)->GetLayer() >= sprite->GetLayer()) {
            myChildren.insert(i, sprite);
            return;
        }
    }
    myChildren.push_back(sprite);
}

// The layer itself is dirty, not one child, so no smaller area can be worked out.
void CScreenLayerImmediateMode::SetDirty()
{
    myChanged = myWholeFrame = true;
    DropBackdrop();
}

void CScreenLayerImmediateMode::RequestFullRedraw()
{
    // The picture may have changed behind the sprites' backs: the copy too.
    myChanged = myWholeFrame = true;
    DropBackdrop();
}

void CScreenLayerImmediateMode::RemoveChild(CSprite* sprite)
{
    myChanged = true;
    ForgetBackdropOf(sprite);
    ChildList::iterator i = std::find(myChildren.begin(), myChildren.end(), sprite);
    if (i != myChildren.end()) myChildren.erase(i);
    // Hands the place the sprite covered to myRegion, so a partial frame repaints it.
    ForgetBounds(sprite);
}

void CScreenLayerImmediateMode::SortChildren()
{
    myChanged = true;
    myChildren.sort(LayerLess);
}

void CScreenLayerImmediateMode::OnChildLayerChanged(int layer)
{
    (void)layer;
    myChanged = true;
}

// The sprite is not stored: RedrawChanged finds it again by its own dirty flag.
void CScreenLayerImmediateMode::OnChildDirty(CSprite* sprite)
{
    myChanged = true;
    ForgetBackdropOf(sprite);
}

// Reports that only a part of the sprite changed, which spares redrawing all of it. For a sprite
// that uses the camera the area is first converted to screen coordinates.
void CScreenLayerImmediateMode::AddDirtyArea(CSprite* sprite, const CRect<int>& area)
{
    if (!sprite || area.w <= 0 || area.h <= 0) return;
    CRect<int> onScreen = area;
    if (sprite->GetUseCamera()) {
        CRect<float> seen;
        float angle = 0.0f;
        GetCamera()->Transform(seen, angle, CRect<float>(static_cast<float>(area.x), static_cast<float>(area.y),
                                                         static_cast<float>(area.w), static_cast<float>(area.h)),
                               0.0f);
        // A turned view: the area's box is not the area.
        if (angle != 0.0f) {
            // Falls back to redrawing the whole sprite.
            sprite->SetDirty();
            return;
        }
        // Rounds outwards so that no partly covered pixel is missed: x 10.4 with width 20.3 ends
        // at 30.7, giving left 10 and width 21.
        const int left = static_cast<int>(std::floor(seen.x)), top = static_cast<int>(std::floor(seen.y));
        onScreen = CRect<int>(left, top, static_cast<int>(std::ceil(seen.x + seen.w)) - left,
                              static_cast<int>(std::ceil(seen.y + seen.h)) - top);
    }
    myDirtyAreas.push_back(onScreen);
    myChanged = true;
    ForgetBackdropOf(sprite);
}

// Ignored: Update draws into myScreenSprite.
void CScreenLayerImmediateMode::SetDrawTarget(CSprite* target) { (void)target; }

void CScreenLayerImmediateMode::HideChild(CSprite* sprite)
{
    myChanged = true;
    ForgetBackdropOf(sprite);
    ChildList::iterator i = std::find(myChildren.begin(), myChildren.end(), sprite);
    if (i != myChildren.end()) myChildren.erase(i);
    ForgetBounds(sprite);
    myHiddenChildren.push_back(sprite);
}

void CScreenLayerImmediateMode::ShowChild(CSprite* sprite)
{
    myChanged = true;
    ChildList::iterator i = std::find(myHiddenChildren.begin(), myHiddenChildren.end(), sprite);
    if (i == myHiddenChildren.end()) return;
    myHiddenChildren.erase(i);
    // AddChild also drops any old bounds, so the sprite is measured like a new one.
    AddChild(sprite);
}

void CScreenLayerImmediateMode::DetachChild(CSprite* sprite)
{
    ForgetBackdropOf(sprite);
    ForgetBounds(sprite);
    myChildren.remove(sprite);
    myHiddenChildren.remove(sprite);
}

bool CScreenLayerImmediateMode::Redraw(CSprite* target) { return RedrawAll(target); }

// Draws all children from back to front. If the copy of the back children is still valid, it is
// put down first and those children are skipped.
bool CScreenLayerImmediateMode::RedrawAll(CSprite* target)
{
    if (myChildren.empty()) return false;
    IPartialScreen* partial = GetPartialScreen(target);
    // The result is dropped on purpose: it clears bounds gathered earlier, which would otherwise
    // be added to the first child's.
    if (partial) partial->TakeDrawnBounds();
    const std::size_t still = partial ? CountStillChildren() : 0;
    std::size_t kept = 0;
    if (!myBackdrop.empty()) {
        if (partial && myBackdrop.size() <= still && BackdropStillHolds() && partial->PutBackdrop())
            kept = myBackdrop.size();
        else
            myBackdrop.clear();
    }
    // A copy pays once the same children stayed still behind the changing
    // ones twice running; a lone child costs as much to draw as to copy.
    // Not while the whole picture moves from frame to frame (a scrolling
    // camera): the copy would go again at once.
    const bool keep = partial && kept == 0 && still >= 2 && still < myChildren.size() && still == myLastStill &&
                      !myBackMoved;
    // Stored only after the test above has compared this count with the previous frame's; the same
    // holds for myBackMoved.
    myLastStill = still;
    myBackMoved = false;
    std::size_t index = 0;
    for (ChildList::reverse_iterator i = myChildren.rbegin(); i != myChildren.rend(); ++i, ++index) {
        // In the copy: drawn as they are, their bounds as they were.
        if (index < kept) continue;
        (*i)->Draw(target);
        // Drawn: its next change must reach this strategy again.
        (*i)->ClearDirty();
        if (partial) myDrawnBounds[*i] = partial->TakeDrawnBounds();
        // The copy is taken at the moment when exactly the still children are on the screen. With
        // five children of which the rear three are still, that is after index 2, and myBackdrop
        // then lists those three, rearmost first.
        if (keep && index + 1 == still && partial->KeepBackdrop()) {
            ChildList::reverse_iterator back = myChildren.rbegin();
            for (std::size_t n = 0; n < still; ++n, ++back) myBackdrop.push_back(*back);
        }
    }
    // The whole picture was painted, so areas still waiting are covered.
    if (partial) myRegion.Clear();
    if (myScreenSurface) myScreenSurface->UpdateRect(myScreenSurface->GetRect());
    return true;
}

// Counts from the back and stops at the first child that is not still, because a copy can only
// hold an unbroken run from the back: still, still, dirty, still gives 2.
std::size_t CScreenLayerImmediateMode::CountStillChildren() const
{
    std::size_t still = 0;
    for (ChildList::const_reverse_iterator i = myChildren.rbegin(); i != myChildren.rend(); ++i, ++still) {
        const CSprite* child = *i;
        // Never drawn yet, changed since, or changing by itself.
        if (child->IsDirty() || child->ChangesByItself() || myDrawnBounds.find(child) == myDrawnBounds.end()) break;
    }
    return still;
}

// Besides forgetting the copy, this keeps the next RedrawAll from making a new one.
// ForgetBackdropOf does not do that.
void CScreenLayerImmediateMode::DropBackdrop()
{
    myBackdrop.clear();
    myBackMoved = true;
}

// The copy is a single picture, so a change to one child in it makes all of it useless.
void CScreenLayerImmediateMode::ForgetBackdropOf(const CSprite* sprite)
{
    if (std::find(myBackdrop.begin(), myBackdrop.end(), sprite) != myBackdrop.end()) myBackdrop.clear();
}

// The copied children must still be the rearmost ones in the same order. A sprite added behind or
// between them breaks the match; one added in front does not matter.
bool CScreenLayerImmediateMode::BackdropStillHolds() const
{
    ChildList::const_reverse_iterator i = myChildren.rbegin();
    for (const CSprite* kept : myBackdrop) {
        if (i == myChildren.rend() || *i != kept) return false;
        ++i;
    }
    return true;
}

// Null means that only whole frames are possible. The target has to be this strategy's own screen
// sprite, as the stored bounds belong to that screen.
IPartialScreen* CScreenLayerImmediateMode::GetPartialScreen(CSprite* target) const
{
    if (!GetPartialFramesAllowed() || !target || target != myScreenSprite || !myScreenSurface) return nullptr;
    IPartialScreen* partial = dynamic_cast<IPartialScreen*>(myScreenSurface);
    return partial && partial->CanDrawPartially() ? partial : nullptr;
}

void CScreenLayerImmediateMode::ForgetBounds(CSprite* sprite)
{
    std::unordered_map<const CSprite*, CRect<int> >::iterator i = myDrawnBounds.find(sprite);
    // A sprite without bounds has covered nothing that is known.
    if (i == myDrawnBounds.end()) return;
    // What it covered is drawn again without it.
    myRegion.Add(i->second);
    myDrawnBounds.erase(i);
}

// Works in two passes. The first draws the changed children with measuring on and collects their
// old and new bounds; the second paints each collected area again with every child that touches
// it.
bool CScreenLayerImmediateMode::RedrawChanged(IPartialScreen* partial)
{
    // The internal screen the surfaces draw in.
    const CScreenCoordinates* coordinates = impl::GetRendererGlobals()->GetScreenCoordinates();
    const CRect<int> screen(0, 0, coordinates->internalWidth, coordinates->internalHeight);
    myRegion.SetBounds(screen);
    // Where each changed child was and where it is now.
    partial->SetMeasuring(true);
    partial->TakeDrawnBounds();
    for (ChildList::reverse_iterator i = myChildren.rbegin(); i != myChildren.rend(); ++i) {
        CSprite* child = *i;
        std::unordered_map<const CSprite*, CRect<int> >::iterator known = myDrawnBounds.find(child);
        if (known != myDrawnBounds.end() && !child->IsDirty() && !child->ChangesByItself()) continue;
        // The old place is needed too: a sprite moved from x 100 to x 140 must uncover what was
        // behind it at 100.
        if (known != myDrawnBounds.end()) myRegion.Add(known->second);
        child->Draw(myScreenSprite);
        const CRect<int> now = partial->TakeDrawnBounds();
        myRegion.Add(now);
        myDrawnBounds[child] = now;
    }
    partial->SetMeasuring(false);
    for (const CRect<int>& area : myDirtyAreas) myRegion.Add(area);
    for (const CRect<int>& area : myLastDirtyAreas) myRegion.Add(area);

    // The limit is 60 percent, kept in whole numbers. For 1024 x 768 that is 786432 pixels, so an
    // area of 471860 goes to RedrawAll and 471859 does not.
    const long long whole = static_cast<long long>(screen.w) * screen.h;
    // Most of the screen changed: one pass over it costs less.
    if (myRegion.GetArea() * 10 > whole * 6) return RedrawAll(myScreenSprite);
    for (const CRect<int>& area : myRegion.GetRects()) {
        partial->BeginArea(area);
        for (ChildList::reverse_iterator i = myChildren.rbegin(); i != myChildren.rend(); ++i) {
            std::unordered_map<const CSprite*, CRect<int> >::iterator known = myDrawnBounds.find(*i);
            // Without bounds there is no way to tell whether the child touches the area, so it is
            // drawn.
            if (known == myDrawnBounds.end()) {
                (*i)->Draw(myScreenSprite);
                continue;
            }
            // Unchanged children are drawn as well, since the area is built up again from the
            // back.
            const CRect<int> common = IntersectRects(known->second, area);
            if (common.w > 0 && common.h > 0) (*i)->Draw(myScreenSprite);
        }
    }
    // With an empty region no area was begun, so there is none to end.
    if (!myRegion.IsEmpty()) partial->EndAreas();
    // Only now: the first pass and CountStillChildren both read the dirty flags. Once cleared, a
    // child's next change is reported again.
    for (CSprite* child : myChildren) child->ClearDirty();
    myRegion.Clear();
    return true;
}

// Brings the screen sprite up to date, looks for changes nobody reported, and then chooses between
// no frame, a whole one and a partial one.
void CScreenLayerImmediateMode::Update()
{
    // Read again in each frame, because the surface can be replaced between two of them.
    myScreenSurface = ScreenSurface;
    if (!myScreenSurface) {
        // Between a stop and the next start: nothing to draw into, and the
        // old surface may be gone.
        myScreenSprite->SetImage(nullptr);
        return;
    }
    const CRect<int> screenRect = myScreenSurface->GetRect();
    if (myScreenSprite->GetRect() != screenRect || myScreenSprite->GetImage() != myScreenSurface) {
        myScreenSprite->SetImage(myScreenSurface);
        myScreenSprite->SetRect(screenRect);
        myChanged = true;
        myWholeFrame = true;
        DropBackdrop();
    }
    // The camera moves every sprite that uses it without telling any.
    CRect<float> view;
    float viewAngle = 0.0f;
    // Sending the full screen rectangle through the camera turns its state into one rectangle and
    // an angle, which are enough to compare with the last frame.
    GetCamera()->Transform(view, viewAngle, CRect<float>(0.0f, 0.0f, 1024.0f, 768.0f), 0.0f);
    if (view != myLastView || viewAngle != myLastViewAngle) {
        myLastView = view;
        myLastViewAngle = viewAngle;
        myChanged = true;
        myWholeFrame = true;
        DropBackdrop();
    }
    // Must follow the update of the screen sprite and surface above, which GetPartialScreen
    // examines.
    IPartialScreen* partial = GetPartialScreen(myScreenSprite);
    // A back buffer that was swapped holds nothing to build on.
    if (partial && !myHadPartial) myWholeFrame = true;
    myHadPartial = partial != nullptr;
    // Children that change on their own keep the partial frames going.
    if (partial && !myChanged) {
        for (CSprite* child : myChildren) {
            if (!child->ChangesByItself()) continue;
            myChanged = true;
            break;
        }
    }
    // Areas told in the last frame are drawn once more.
    if (!myLastDirtyAreas.empty()) myChanged = true;
    // A still screen costs nothing: the frame is drawn only after a change.
    if (!myChanged) return;
    // Cleared before drawing, so a change reported while the children draw is kept for the next
    // frame.
    myChanged = false;
    const bool whole = myWholeFrame || !partial;
    myWholeFrame = false;
    if (whole)
        RedrawAll(myScreenSprite);
    else
        RedrawChanged(partial);
    // This frame's areas become the last frame's. An area told before frame 1 is drawn in frames 1
    // and 2; by frame 3 both lists are empty and it causes no more drawing.
    myLastDirtyAreas.swap(myDirtyAreas);
    myDirtyAreas.clear();
}

// ---------------------------------------------------------------------------
// CScreenLayer

CScreenLayer::CScreenLayer() : myStrategy(new CScreenLayerNull) {}

CScreenLayer::~CScreenLayer()
{
    // The strategy's lists go now; no sprite may keep naming the root.
    CSprite::ForgetLayerEverywhere(this);
    delete myStrategy;
    // The forwarding methods test for null, so a late call does nothing.
    myStrategy = nullptr;
}

// Checks Exists first, so it gives null when there is no root layer.
CScreenLayer* CScreenLayer::GetIfExists()
{
    return CStaticSingleton<CScreenLayer>::Exists() ? CStaticSingleton<CScreenLayer>::GetSingletonPtr() : nullptr;
}

// Takes ownership of the strategy. Passing the current one again changes nothing; otherwise it
// would be deleted while in use. Null installs the empty strategy. The children of the old
// strategy are not carried over.
void CScreenLayer::SetImplementation(IScreenLayer* strategy)
{
    if (strategy && strategy == myStrategy) return;
    if (!strategy) strategy = new CScreenLayerNull;
    IScreenLayer* old = myStrategy;
    myStrategy = strategy;
    // Deleted last, so calls made during its destruction already reach the new strategy.
    delete old;
}

int CScreenLayer::GetSpriteType() const { return SPRITE_TYPE_SCREENLAYER; }
bool CScreenLayer::IsEmpty() const { return myStrategy ? myStrategy->IsEmpty() : true; }
bool CScreenLayer::Redraw(CSprite* target) { return myStrategy ? myStrategy->Redraw(target) : false; }

void CScreenLayer::Update()
{
    if (myStrategy) myStrategy->Update();
}

void CScreenLayer::SetDirty()
{
    if (myStrategy) myStrategy->SetDirty();
}

// The child goes into the strategy's list; the lists inherited from CSpriteLayer are not used for
// it.
void CScreenLayer::AddChild(CSprite* sprite)
{
    if (myStrategy) myStrategy->AddChild(sprite);
}

void CScreenLayer::RemoveChild(CSprite* sprite)
{
    if (myStrategy) myStrategy->RemoveChild(sprite);
}

void CScreenLayer::SortChildren()
{
    if (myStrategy) myStrategy->SortChildren();
}

void CScreenLayer::OnChildLayerChanged(int layer)
{
    if (myStrategy) myStrategy->OnChildLayerChanged(layer);
}

void CScreenLayer::OnChildDirty(CSprite* sprite)
{
    if (myStrategy) myStrategy->OnChildDirty(sprite);
}

void CScreenLayer::SetDrawTarget(CSprite* target)
{
    if (myStrategy) myStrategy->SetDrawTarget(target);
}

CSprite* CScreenLayer::GetDrawTarget() { return myStrategy ? myStrategy->GetDrawTarget() : nullptr; }

void CScreenLayer::HideChild(CSprite* sprite)
{
    if (myStrategy) myStrategy->HideChild(sprite);
}

void CScreenLayer::ShowChild(CSprite* sprite)
{
    if (myStrategy) myStrategy->ShowChild(sprite);
}

void CScreenLayer::DetachChild(CSprite* sprite)
{
    if (myStrategy) myStrategy->DetachChild(sprite);
}

// The list belongs to the strategy, so the reference must not be kept across SetImplementation.
const CSpriteLayer::ChildList& CScreenLayer::GetChildren() const
{
    return myStrategy ? myStrategy->GetChildren() : EmptyChildList();
}

const CSpriteLayer::ChildList& CScreenLayer::GetHiddenChildren() const
{
    return myStrategy ? myStrategy->GetHiddenChildren() : EmptyChildList();
}

bool CScreenLayer::RedrawAll(CSprite* target) { return myStrategy ? myStrategy->RedrawAll(target) : false; }

void CScreenLayer::AddDirtyArea(CSprite* sprite, const CRect<int>& area)
{
    if (myStrategy) myStrategy->AddDirtyArea(sprite, area);
}

// Default for strategies that do not track areas: the whole sprite is marked dirty instead.
void IScreenLayer::AddDirtyArea(CSprite* sprite, const CRect<int>& area)
{
    (void)area;
    if (sprite) sprite->SetDirty();
}

// With the immediate-mode strategy the next Update then draws every child afresh, without the
// copied background.
void CScreenLayer::RequestFullRedraw()
{
    if (myStrategy) myStrategy->RequestFullRedraw();
}

} // namespace kest
