// Small user-interface animations: each puts one sprite into its in-between
// state for a progress from 0 to 1, passed first through an easing filter
// when it has one. A CSimpleUpdatable runs one animation on one sprite over
// a duration; owners keep updatables in a CSimpleUpdatableList that they
// step once per frame (there is no global manager). Main thread only.
#ifndef QUILLO_ANIMATION_SIMPLEANIMATION_H
#define QUILLO_ANIMATION_SIMPLEANIMATION_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"

#include <list>

namespace quillo {

class INumericFilter;

class ISimpleAnimation
{
public:
    virtual ~ISimpleAnimation() {}
    virtual void Update(float progress, kest::CSpritePtr sprite) = 0;
};

// Animations never own their filter (shared ones live until the program ends).
namespace animations {

class CMover : public ISimpleAnimation
{
public:
    // Image-centred: the middle of the scaled image follows the path,
    // whatever centre point the sprite has.
    CMover(const CVector2<float>& from, const CVector2<float>& to, INumericFilter* filter, bool imageCentred);
    void Update(float progress, kest::CSpritePtr sprite) override;

private:
    CVector2<float> myFrom;
    CVector2<float> myTo;
    INumericFilter* myFilter;
    bool myImageCentred;
};

// Angles in radians.
class CRotator : public ISimpleAnimation
{
public:
    CRotator(float from, float to, INumericFilter* filter);
    void Update(float progress, kest::CSpritePtr sprite) override;
    // A slow sway turns the sprite by a small fraction of a pixel a step,
    // each one a redraw of nearly the same picture: with the reach of the
    // sprite (its farthest point's distance from the pivot) a turn is shown
    // only once that point moves by step pixels; the ends are always shown.
    // A reach of 0 (the default) shows every turn.
    void SetPixelSteps(float reach, float step)
    {
        myReach = reach;
        myStep = step;
    }

private:
    float myFrom;
    float myTo;
    INumericFilter* myFilter;
    float myReach = 0;
    float myStep = 0;
};

// Switches at 90 % of the way, and again at every later update.
class CVisibilitySetter : public ISimpleAnimation
{
public:
    CVisibilitySetter(bool visible, INumericFilter* filter);
    void Update(float progress, kest::CSpritePtr sprite) override;

private:
    bool myVisible;
    INumericFilter* myFilter;
};

// Width and height; the sprite's centre stays put. Nothing at progress 0.
class CResizer : public ISimpleAnimation
{
public:
    CResizer(const CVector2<float>& from, const CVector2<float>& to, INumericFilter* filter);
    void Update(float progress, kest::CSpritePtr sprite) override;

protected:
    CVector2<float> myFrom;
    CVector2<float> myTo;
    INumericFilter* myFilter;
};

// As CResizer, for scaled sprites: the new size is centred on the old
// centre whatever the sprite's centre point.
class CResizerWithScale : public CResizer
{
public:
    CResizerWithScale(const CVector2<float>& from, const CVector2<float>& to, INumericFilter* filter);
    void Update(float progress, kest::CSpritePtr sprite) override;
};

class CAlphaSetter : public ISimpleAnimation
{
public:
    CAlphaSetter(int from, int to, INumericFilter* filter);
    void Update(float progress, kest::CSpritePtr sprite) override;

private:
    int myFrom;
    int myTo;
    INumericFilter* myFilter;
};

} // namespace animations

// One animation on one sprite. The flags are set by owners directly.
class CSimpleUpdatable
{
public:
    CSimpleUpdatable(kest::CSpritePtr target, unsigned duration);
    // Deletes the follow-up and the animation.
    virtual ~CSimpleUpdatable();

    // Takes the animation (null allowed), restarts the time and clears the
    // flags and the follow-up.
    virtual void SetAnimation(ISimpleAnimation* animation, unsigned duration);
    // Advances the time by dt (backwards when so flagged) and applies the
    // progress; a ping-pong updatable turns at the ends instead of finishing.
    void Update(int dt);
    float GetProgress() const;

    bool myFinished;
    bool myBackwards;
    bool myPingPong;
    kest::CSpritePtr myTarget;
    unsigned myDuration;
    int myTime;
    // Started when this one is done; owned.
    CSimpleUpdatable* myNext;
    ISimpleAnimation* myAnimation;

private:
    CSimpleUpdatable(const CSimpleUpdatable&) = delete;
    CSimpleUpdatable& operator=(const CSimpleUpdatable&) = delete;
};

// The running animations of one owner, in order; it owns them.
class CSimpleUpdatableList
{
public:
    // A step advances each updatable by at most this much.
    static constexpr int MAX_STEP_MS = 20;

    CSimpleUpdatableList() {}
    ~CSimpleUpdatableList();

    // A new updatable on the sprite (duration 0, no animation) at the end.
    CSimpleUpdatable* Add(kest::CSpritePtr target);
    // Retires the finished ones (their follow-ups join at the end, reached
    // in this same pass) and advances the others by dt, at most 20 ms.
    void Update(int dt);
    // The first updatable on the sprite, finished or not; null when none.
    CSimpleUpdatable* Find(const kest::CSpritePtr& target) const;
    // Marks every updatable on the sprite finished; true when there was one.
    bool FinishAnimationsOf(const kest::CSpritePtr& target);
    void Clear();
    size_t Size() const { return myList.size(); }
    bool IsEmpty() const { return myList.empty(); }

private:
    CSimpleUpdatableList(const CSimpleUpdatableList&) = delete;
    CSimpleUpdatableList& operator=(const CSimpleUpdatableList&) = delete;

    std::list<CSimpleUpdatable*> myList;
};

} // namespace quillo

#endif
