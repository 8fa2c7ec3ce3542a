/*
 * Runs one frame as two walks, animators first and sprites second, while the objects being updated
 * may change either list. The walk counters decide how an entry leaves: outside a walk it is
 * erased, during one its slot becomes null so that the walking iterator stays valid, and a purge
 * drops the nulls afterwards. The two "being updated" pointers report back to the walks: a removal
 * clears them, and the walk checks them after each update before it touches the object again. Code
 * that reads either list must therefore expect null slots.
 */
#include "kest/gfx/animation/animationupdator.h"

#include "kest/gfx/animation/animatedsprite.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace kest {

CAnimationUpdator::CAnimationUpdator()
    : myTime(0),
      mySchedule(),
      mySpriteBeingUpdated(nullptr),
      myAnimators(),
      myAnimatorBeingUpdated(nullptr),
      myDoomed(),
      mySpriteWalks(0),
      myAnimatorWalks(0),
      myUpdating(false)
{
    SetSpriteDestroyedHook(&CAnimationUpdator::OnSpriteDestroyed);
}

CAnimationUpdator::~CAnimationUpdator()
{
    // A hook that something else has set since then is left in place.
    if (GetSpriteDestroyedHook() == &CAnimationUpdator::OnSpriteDestroyed)
        SetSpriteDestroyedHook(nullptr);
}

void CAnimationUpdator::OnSpriteDestroyed(CSprite* sprite)
{
    // Without this check a sprite destroyed during shutdown could bring the updater back through
    // GetSingletonPtr.
    if (!Exists() || !sprite) return;
    CAnimationUpdator* updator = GetSingletonPtr();
    updator->RemoveAnimatorsOf(sprite);
    // An animated sprite has left the schedule in its own destructor; this
    // covers any entry that got there some other way.
    updator->TakeOutSprite(sprite);
}

void CAnimationUpdator::Update(unsigned int now)
{
    if (myUpdating) {
        CLog::GetSingletonPtr()->Error()
            << "CAnimationUpdator::Update() - called during an update, ignored" << std::endl;
        return;
    }
    myUpdating = true;
    // Set before the walks, because an animator made during this frame takes its start time from
    // GetTime.
    myTime = now;
    UpdateAnimators(now);
    UpdateSprites(now);
    myUpdating = false;
}

void CAnimationUpdator::UpdateAnimators(unsigned int now)
{
    // An animator made during the walk is appended to the list, so the same walk still reaches it
    // unless it breaks off early. A CExternalAnimator with a duration then has start time now and
    // applies progress 0.
    ++myAnimatorWalks;
    for (std::list<IExternalAnimator*>::iterator it = myAnimators.begin(); it != myAnimators.end();
         ++it) {
        IExternalAnimator* animator = *it;
        if (!animator) continue;  // removed during this walk
        myAnimatorBeingUpdated = animator;
        animator->Update(now);
        if (!myAnimatorBeingUpdated) break;  // it was deleted during its own update
        myAnimatorBeingUpdated = nullptr;
        // The slot is cleared before the delete, so the destructor's call to RemoveAnimator no
        // longer finds the animator and the iterator stays on a live node.
        if (animator->IsFinished()) {
            *it = nullptr;
            delete animator;
        }
    }
    myAnimatorBeingUpdated = nullptr;
    --myAnimatorWalks;
    PurgeAnimators();
}

void CAnimationUpdator::UpdateSprites(unsigned int now)
{
    ++mySpriteWalks;
    // A sprite played again during the pass gets a new entry, possibly
    // further back; it is still updated once only.
    std::vector<CAnimatedSprite*> updated;
    for (std::list<CAnimatedSprite*>::iterator it = mySchedule.begin(); it != mySchedule.end();
         ++it) {
        CAnimatedSprite* sprite = *it;
        if (!sprite) continue;  // removed during this pass
        if (std::find(updated.begin(), updated.end(), sprite) != updated.end()) continue;
        // The schedule is sorted by due time, so the first entry that is not due ends the pass.
        // With entries due at 10, 20 and 50 and now at 30, the first two are updated and the third
        // stops the loop.
        if (now < sprite->GetNextUpdateTime()) break;
        mySpriteBeingUpdated = sprite;
        sprite->AdvanceClock(&now);
        sprite->Update();
        // Left the schedule (stopped or deleted) during its update: the
        // entries behind it wait for the next frame.
        if (!mySpriteBeingUpdated) break;
        updated.push_back(sprite);
    }
    mySpriteBeingUpdated = nullptr;
    --mySpriteWalks;
    PurgeSprites();
    // The updates change due times in place, which breaks the order that the early break and
    // AddSprite rely on. The nulls must be gone by now, since the comparison dereferences both
    // entries. The sort is stable, so sprites due at the same time keep their order.
    mySchedule.sort([](CAnimatedSprite* a, CAnimatedSprite* b) {
        return a->GetNextUpdateTime() < b->GetNextUpdateTime();
    });
}

void CAnimationUpdator::PurgeSprites()
{
    if (mySpriteWalks == 0) mySchedule.remove(nullptr);
}

void CAnimationUpdator::PurgeAnimators()
{
    if (myAnimatorWalks == 0) myAnimators.remove(nullptr);
}

void CAnimationUpdator::AddSprite(CAnimatedSprite* sprite)
{
    if (!sprite) return;
    // Moving its own entry is no removal: the sprite being updated stays so.
    for (std::list<CAnimatedSprite*>::iterator it = mySchedule.begin(); it != mySchedule.end();) {
        if (*it != sprite) {
            ++it;
        } else if (mySpriteWalks > 0) {
            *it = nullptr;
            ++it;
        } else {
            it = mySchedule.erase(it);
        }
    }
    const unsigned int due = sprite->GetNextUpdateTime();
    // Equal times are passed over, so sprites due together run in the order they were entered:
    // with 10, 20 and 30 listed, a new entry due at 20 lands between 20 and 30. Null slots have no
    // time to compare and are skipped.
    std::list<CAnimatedSprite*>::iterator place = mySchedule.begin();
    while (place != mySchedule.end() && (!*place || (*place)->GetNextUpdateTime() <= due)) ++place;
    mySchedule.insert(place, sprite);
}

void CAnimationUpdator::RemoveSprite(CAnimatedSprite* sprite)
{
    if (!sprite) return;
    TakeOutSprite(sprite);
}

void CAnimationUpdator::TakeOutSprite(const CSprite* sprite)
{
    for (std::list<CAnimatedSprite*>::iterator it = mySchedule.begin(); it != mySchedule.end();) {
        if (!*it || static_cast<const CSprite*>(*it) != sprite) {
            ++it;
        } else if (mySpriteWalks > 0) {
            *it = nullptr;
            ++it;
        } else {
            it = mySchedule.erase(it);
        }
    }
    // Tells UpdateSprites that the sprite may be gone, so it ends the pass without using the
    // pointer again.
    if (mySpriteBeingUpdated && static_cast<const CSprite*>(mySpriteBeingUpdated) == sprite)
        mySpriteBeingUpdated = nullptr;
}

bool CAnimationUpdator::HasSprite(const CAnimatedSprite* sprite) const
{
    // Null is ruled out first, because during a walk the search would match a cleared slot.
    return sprite && std::find(mySchedule.begin(), mySchedule.end(), sprite) != mySchedule.end();
}

std::size_t CAnimationUpdator::GetSpriteCount() const
{
    return static_cast<std::size_t>(
        std::count_if(mySchedule.begin(), mySchedule.end(), [](CAnimatedSprite* s) { return s != nullptr; }));
}

void CAnimationUpdator::AddAnimator(IExternalAnimator* animator)
{
    // A second entry would update the animator twice a frame and leave a dangling slot after a
    // finished one is deleted, as only the slot at the iterator is cleared there.
    if (!animator || HasAnimator(animator)) return;
    myAnimators.push_back(animator);
}

void CAnimationUpdator::RemoveAnimator(IExternalAnimator* animator)
{
    if (!animator) return;
    for (std::list<IExternalAnimator*>::iterator it = myAnimators.begin(); it != myAnimators.end();) {
        if (*it != animator) {
            ++it;
        } else if (myAnimatorWalks > 0) {
            *it = nullptr;
            ++it;
        } else {
            it = myAnimators.erase(it);
        }
    }
    if (myAnimatorBeingUpdated == animator) myAnimatorBeingUpdated = nullptr;
    // Called from the animator's destructor, this is how RemoveAnimatorsOf learns that a doomed
    // animator has already been deleted.
    myDoomed.erase(std::remove(myDoomed.begin(), myDoomed.end(), animator), myDoomed.end());
}

void CAnimationUpdator::RemoveAnimatorsOf(CSprite* sprite)
{
    // Unlink them all first: deleting one may delete further sprites and
    // animators, which then find the list already without them.
    std::vector<IExternalAnimator*> doomed;
    // Collected into a separate vector because RemoveAnimator erases list nodes when no walk is
    // running, which would break this loop's iterator.
    for (IExternalAnimator* animator : myAnimators)
        if (animator && animator->IsAnimating(sprite)) doomed.push_back(animator);
    for (IExternalAnimator* animator : doomed) {
        RemoveAnimator(animator);
        myDoomed.push_back(animator);
    }
    for (IExternalAnimator* animator : doomed) {
        // One that someone else deleted meanwhile has left myDoomed.
        std::vector<IExternalAnimator*>::iterator it =
            std::find(myDoomed.begin(), myDoomed.end(), animator);
        if (it == myDoomed.end()) continue;
        myDoomed.erase(it);
        delete animator;
    }
}

IExternalAnimator* CAnimationUpdator::FindAnimator(CSprite* sprite, IExternalAnimator* after) const
{
    std::list<IExternalAnimator*>::const_iterator it = myAnimators.begin();
    if (after) {
        // Passing each result back in as after steps through all animators of a sprite. An
        // animator deleted in between is no longer found and ends the search, so fetch the next
        // one before deleting the current.
        it = std::find(myAnimators.begin(), myAnimators.end(), after);
        if (it == myAnimators.end()) return nullptr;
        ++it;
    }
    for (; it != myAnimators.end(); ++it)
        if (*it && (*it)->IsAnimating(sprite)) return *it;
    return nullptr;
}

bool CAnimationUpdator::HasAnimator(const IExternalAnimator* animator) const
{
    return animator && std::find(myAnimators.begin(), myAnimators.end(), animator) != myAnimators.end();
}

std::size_t CAnimationUpdator::GetAnimatorCount() const
{
    return static_cast<std::size_t>(std::count_if(
        myAnimators.begin(), myAnimators.end(), [](IExternalAnimator* a) { return a != nullptr; }));
}

} // namespace kest
