// The per-frame clock of the sprites. The graphics task calls
// CAnimationUpdator::Update once per frame with its time in milliseconds; the
// updater then updates every external animator (externalanimator.h), deleting
// each one once it reports finished, and then the animated sprites
// (animatedsprite.h) whose next update time has come, in the order of their
// schedule.
//
// Ownership: the updater owns the animators in its list (they join it in
// their constructor and leave it in their destructor) and lists the playing
// animated sprites without owning them. A sprite that is destroyed takes its
// animators and its schedule entry with it (sprite destruction hook), so the
// updater never holds a pointer to a deleted sprite or animator. Animators
// and sprites may be added, removed or deleted while the updater walks its
// lists, also by the entry being updated: removed entries are skipped.
//
// Main thread only.
#ifndef KEST_GFX_ANIMATION_ANIMATIONUPDATOR_H
#define KEST_GFX_ANIMATION_ANIMATIONUPDATOR_H

#include "kest/designpatterns/singleton.h"

#include <cstddef>
#include <list>
#include <vector>

namespace kest {

class CAnimatedSprite;
class CSprite;
class IExternalAnimator;

class CAnimationUpdator : public CStaticSingleton<CAnimationUpdator>
{
public:
    // Frees the two lists only: it deletes neither animators nor sprites.
    ~CAnimationUpdator() override;

    // One frame at time now. Not re-entrant: a call made from inside an
    // update is refused.
    void Update(unsigned int now);
    // The time given to the last Update (0 before the first).
    unsigned int GetTime() const { return myTime; }

    // Enters the sprite (again, when it is there) in front of the first entry
    // due strictly later.
    void AddSprite(CAnimatedSprite* sprite);
    void RemoveSprite(CAnimatedSprite* sprite);
    bool HasSprite(const CAnimatedSprite* sprite) const;
    std::size_t GetSpriteCount() const;

    // Called by the animator's constructor and destructor.
    void AddAnimator(IExternalAnimator* animator);
    void RemoveAnimator(IExternalAnimator* animator);
    // Deletes every animator of the sprite.
    void RemoveAnimatorsOf(CSprite* sprite);
    // The first animator of the sprite after the given one (from the front
    // when none is given); null when there is none or the given one is not
    // in the list.
    IExternalAnimator* FindAnimator(CSprite* sprite, IExternalAnimator* after = nullptr) const;
    bool HasAnimator(const IExternalAnimator* animator) const;
    std::size_t GetAnimatorCount() const;

private:
    friend class CStaticSingleton<CAnimationUpdator>;
    CAnimationUpdator();
    CAnimationUpdator(const CAnimationUpdator&) = delete;
    CAnimationUpdator& operator=(const CAnimationUpdator&) = delete;

    // The sprite destruction hook: drops the sprite's animators and entry.
    static void OnSpriteDestroyed(CSprite* sprite);

    void UpdateAnimators(unsigned int now);
    void UpdateSprites(unsigned int now);
    // While a list is walked, removed entries are left as null and dropped
    // by these once the walk is over.
    void PurgeSprites();
    void PurgeAnimators();
    void TakeOutSprite(const CSprite* sprite);

    unsigned int myTime;
    std::list<CAnimatedSprite*> mySchedule;
    CAnimatedSprite* mySpriteBeingUpdated;
    std::list<IExternalAnimator*> myAnimators;
    IExternalAnimator* myAnimatorBeingUpdated;
    // Unlinked by RemoveAnimatorsOf and not yet deleted by it.
    std::vector<IExternalAnimator*> myDoomed;
    int mySpriteWalks;
    int myAnimatorWalks;
    bool myUpdating;
};

} // namespace kest

#endif
