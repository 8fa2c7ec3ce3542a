/*
 * Runs timed changes of sprites. The list passes elapsed time to its entries; an entry turns it
 * into a progress of 0 to 1, and its animation maps that, through an optional filter, to a
 * position, angle, size, alpha or visibility. The list owns its entries, and an entry owns its
 * animation and its successor. A finished entry stays listed until the next list update, which
 * deletes it and puts its successor in.
 */
#include "quillo_full/base/animation/simpleanimation.h"

#include "quillo_full/base/animation/numericfilter.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

float Filtered(INumericFilter* filter, float progress, bool clamp)
{
    return filter ? filter->Filter(progress, clamp) : progress;
}

// Half the current width and height when the sprite has no centre point.
CVector2<float> CentreOffset(kest::CSprite& sprite)
{
    if (const kest::CSpriteCenter* centre = sprite.GetCenterPoint())
        return CVector2<float>(centre->centerX, centre->centerY);
    const kest::CRect<int> rect = sprite.GetRect();
    return CVector2<float>(rect.w * 0.5f, rect.h * 0.5f);
}

CVector2<float> Lerp(const CVector2<float>& from, const CVector2<float>& to, float q)
{
    return CVector2<float>(from.x + (to.x - from.x) * q, from.y + (to.y - from.y) * q);
}

} // namespace

namespace animations {

CMover::CMover(const CVector2<float>& from, const CVector2<float>& to, INumericFilter* filter, bool imageCentred)
    : myFrom(from), myTo(to), myFilter(filter), myImageCentred(imageCentred)
{
}

void CMover::Update(float progress, kest::CSpritePtr sprite)
{
    if (sprite.IsNull()) return;
    const float q = Filtered(myFilter, progress, true);
    const CVector2<float> pos((1 - q) * myFrom.x + q * myTo.x, (1 - q) * myFrom.y + q * myTo.y);
    if (!myImageCentred)
    {
        sprite->SetCenterPosition(static_cast<int>(pos.x), static_cast<int>(pos.y));
        return;
    }
    // The top left corner comes from the scaled image: for x 100, an image 40 wide at scale 0.5
    // starts at 100 - 10 = 90.
    const kest::CRect<int> image = sprite->GetImageRect();
    const CVector2<float> scale = sprite->GetScale();
    sprite->MoveTo(static_cast<int>(pos.x - 0.5f * image.w * scale.x),
                   static_cast<int>(pos.y - 0.5f * image.h * scale.y));
}

CRotator::CRotator(float from, float to, INumericFilter* filter) : myFrom(from), myTo(to), myFilter(filter) {}

void CRotator::Update(float progress, kest::CSpritePtr sprite)
{
    if (sprite.IsNull()) return;
    const float q = Filtered(myFilter, progress, true);
    const float angle = (1 - q) * myFrom + q * myTo;
    const bool atEnd = progress <= 0 || progress >= 1;
    // Leaves out small turns: with myReach 100 and myStep 1, a change of 0.005 gives 0.5 and is
    // skipped. The comparison is with the sprite's present angle, so small steps add up. At both
    // ends the angle is set regardless.
    if (myReach > 0 && !atEnd && std::fabs(angle - sprite->GetAngle()) * myReach < myStep) return;
    sprite->SetAngle(angle);
}

CVisibilitySetter::CVisibilitySetter(bool visible, INumericFilter* filter) : myVisible(visible), myFilter(filter) {}

void CVisibilitySetter::Update(float progress, kest::CSpritePtr sprite)
{
    if (sprite.IsNull()) return;
    // Sets the flag on every update above 0.9 and does nothing below, so a filter that falls again
    // does not undo it.
    if (Filtered(myFilter, progress, true) > 0.9f) sprite->SetVisible(myVisible);
}

CResizer::CResizer(const CVector2<float>& from, const CVector2<float>& to, INumericFilter* filter)
    : myFrom(from), myTo(to), myFilter(filter)
{
}

void CResizer::Update(float progress, kest::CSpritePtr sprite)
{
    if (sprite.IsNull()) return;
    const float q = Filtered(myFilter, progress, false);
    // At exactly 0 the sprite keeps its present size; myFrom is not applied.
    if (q == 0) return;
    const CVector2<float> size = Lerp(myFrom, myTo, q);
    // The middle is taken before SetSize, as the offset may depend on the old size, and is
    // restored afterwards.
    const CVector2<float> o = CentreOffset(*sprite);
    const CVector2<float> m(sprite->GetX() + o.x, sprite->GetY() + o.y);
    sprite->SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    sprite->SetCenterPosition(static_cast<int>(m.x), static_cast<int>(m.y));
}

CResizerWithScale::CResizerWithScale(const CVector2<float>& from, const CVector2<float>& to,
                                     INumericFilter* filter)
    : CResizer(from, to, filter)
{
}

void CResizerWithScale::Update(float progress, kest::CSpritePtr sprite)
{
    if (sprite.IsNull()) return;
    const float q = Filtered(myFilter, progress, false);
    if (q == 0) return;
    const CVector2<float> size = Lerp(myFrom, myTo, q);
    const CVector2<float> scale = sprite->GetScale();
    CVector2<float> o = CentreOffset(*sprite);
    o.x *= scale.x;
    o.y *= scale.y;
    const CVector2<float> m(sprite->GetX() + o.x, sprite->GetY() + o.y);
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    sprite->SetSize(w, h);
    sprite->MoveTo(static_cast<int>(m.x - 0.5f * w), static_cast<int>(m.y - 0.5f * h));
}

CAlphaSetter::CAlphaSetter(int from, int to, INumericFilter* filter) : myFrom(from), myTo(to), myFilter(filter) {}

void CAlphaSetter::Update(float progress, kest::CSpritePtr sprite)
{
    if (sprite.IsNull()) return;
    const float q = Filtered(myFilter, progress, true);
    const float rest = 1 - q;
    const int alpha = static_cast<int>(rest * myFrom + q * myTo);
    sprite->SetAlpha(std::max(0, std::min(255, alpha)));
}

} // namespace animations

//-----------------------------------------------------------------------------

CSimpleUpdatable::CSimpleUpdatable(kest::CSpritePtr target, unsigned duration)
    : myFinished(false), myBackwards(false), myPingPong(false), myTarget(target), myDuration(duration), myTime(0),
      myNext(nullptr), myAnimation(nullptr)
{
}

CSimpleUpdatable::~CSimpleUpdatable()
{
    // Deletes the whole chain, as each successor deletes its own; one that is to live on must be
    // detached first.
    delete myNext;
    delete myAnimation;
}

// Takes ownership of the animation; passing the present one again restarts it. Direction and
// ping-pong are reset and the successors deleted, so set those after this call.
void CSimpleUpdatable::SetAnimation(ISimpleAnimation* animation, unsigned duration)
{
    if (animation != myAnimation) delete myAnimation;
    myAnimation = animation;
    myDuration = duration;
    myTime = 0;
    myFinished = false;
    myBackwards = false;
    myPingPong = false;
    delete myNext;
    myNext = nullptr;
}

float CSimpleUpdatable::GetProgress() const
{
    if (myDuration == 0) return myTime < 0 ? 0.0f : 1.0f;
    const float p = static_cast<float>(myTime) / static_cast<float>(myDuration);
    return std::max(0.0f, std::min(1.0f, p));
}

void CSimpleUpdatable::Update(int dt)
{
    if (myBackwards)
    {
        myTime -= dt;
        if (myTime < 0)
        {
            if (myPingPong)
                myBackwards = false;
            else
                myFinished = true;
        }
    }
    else
    {
        myTime += dt;
        // The cast keeps the comparison signed: after a ping-pong turn myTime may still be below
        // 0, and as unsigned it would count as past the end.
        if (myTime > static_cast<int>(myDuration))
        {
            if (myPingPong)
                myBackwards = true;
            else
                myFinished = true;
        }
    }
    // Runs after the end check, so the finishing step still applies progress 0 or 1.
    if (myAnimation && myTarget.IsValid()) myAnimation->Update(GetProgress(), myTarget);
}

//-----------------------------------------------------------------------------

CSimpleUpdatableList::~CSimpleUpdatableList() { Clear(); }

CSimpleUpdatable* CSimpleUpdatableList::Add(kest::CSpritePtr target)
{
    // With duration 0 and no animation, the first positive step finishes the entry; give it an
    // animation before that.
    CSimpleUpdatable* made = new CSimpleUpdatable(target, 0);
    myList.push_back(made);
    return made;
}

void CSimpleUpdatableList::Update(int dt)
{
    dt = std::min(dt, MAX_STEP_MS);
    for (auto i = myList.begin(); i != myList.end();)
    {
        CSimpleUpdatable* u = *i;
        if (!u->myFinished)
        {
            u->Update(dt);
            ++i;
            continue;
        }
        i = myList.erase(i);
        if (u->myNext)
        {
            // Appended while iterating: it gets its first step in this pass, unless the erased
            // entry was the last, when i is already end().
            myList.push_back(u->myNext);
            // Otherwise deleting u would delete the successor too.
            u->myNext = nullptr;
        }
        delete u;
    }
}

CSimpleUpdatable* CSimpleUpdatableList::Find(const kest::CSpritePtr& target) const
{
    for (CSimpleUpdatable* u : myList)
        if (u->myTarget == target) return u;
    return nullptr;
}

// Marks entries without deleting them or applying their end state; the next Update removes them
// and lets their successors start.
bool CSimpleUpdatableList::FinishAnimationsOf(const kest::CSpritePtr& target)
{
    bool found = false;
    for (CSimpleUpdatable* u : myList)
        if (u->myTarget == target)
        {
            u->myFinished = true;
            found = true;
        }
    return found;
}

void CSimpleUpdatableList::Clear()
{
    std::list<CSimpleUpdatable*> gone;
    // The list is emptied first, so that code reached from the destructors finds no deleted entry
    // in it.
    gone.swap(myList);
    for (CSimpleUpdatable* u : gone) delete u;
}

} // namespace quillo
