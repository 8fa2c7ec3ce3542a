// External animators: objects that change one sprite over a span of time
// (fade it, move it, follow a formula in t). An animator is made with new by
// whoever starts the animation and is never deleted by it while it runs: its
// constructor enters it in the animation updater, which updates it once a
// frame and deletes it once it reports finished; deleting it earlier (the
// updater does so when its sprite is destroyed) takes it out of the updater.
//
// CExternalAnimator turns the time since its start into a progress value
// between 0 and 1, optionally shaped by an expression in t (evaluated with
// CCalculator<float>), and hands it to a sprite masker (ISpriteMasker), which
// it owns. The maskers set alpha (CSpriteSetAlphaUpdator) or position
// (CSpriteMoveToUpdator). Maskers point to their sprite without owning it.
//
// Main thread only.
#ifndef KEST_GFX_ANIMATION_EXTERNALANIMATOR_H
#define KEST_GFX_ANIMATION_EXTERNALANIMATOR_H

#include "kest/utils/calculator/calculator.h"
#include "kest/utils/math/vector2.h"

#include <string>

namespace kest {

class CSprite;

class IExternalAnimator
{
public:
    // Joins the animation updater (made on first use).
    explicit IExternalAnimator(CSprite* sprite);
    // Leaves the animation updater.
    virtual ~IExternalAnimator();

    virtual void Update(unsigned int now) = 0;
    virtual bool IsAnimating(CSprite* sprite) const { return sprite == mySprite; }
    virtual bool IsFinished() const { return myFinished; }
    virtual void SetFinished(bool finished) { myFinished = finished; }
    virtual void Pause() {}
    virtual void Resume() {}
    // Time multiplier: above 1 is faster.
    virtual void SetSpeed(float speed) { (void)speed; }

    CSprite* GetSprite() const { return mySprite; }

private:
    IExternalAnimator(const IExternalAnimator&) = delete;
    IExternalAnimator& operator=(const IExternalAnimator&) = delete;

    CSprite* mySprite;
    bool myFinished;
};

// Applies a progress value (0 at the start, 1 at the end; beyond with an
// unclamped expression) to one sprite.
class ISpriteMasker
{
public:
    explicit ISpriteMasker(CSprite* sprite) : mySprite(sprite) {}
    virtual ~ISpriteMasker() {}
    virtual void Update(float progress) = 0;
    virtual CSprite* GetSprite() { return mySprite; }

protected:
    CSprite* mySprite;
};

class CExternalAnimator : public IExternalAnimator
{
public:
    // Takes ownership of the masker; animates the masker's sprite from the
    // updater's current time over duration ms. An empty expression uses the
    // progress as it is; otherwise every t standing alone in it is replaced
    // by the progress, and with clamp the result is kept within [0, 1].
    CExternalAnimator(ISpriteMasker* masker, unsigned int duration,
                      const std::string& expression = std::string(), bool clamp = true);
    ~CExternalAnimator() override;

    // With duration 0 it never moves and never finishes.
    void Update(unsigned int now) override;
    void Pause() override { myPaused = true; }
    void Resume() override { myPaused = false; }
    // Stretches the remaining time by 1 / speed, keeping the progress reached;
    // a speed that is not a positive number is refused.
    void SetSpeed(float speed) override;
    virtual void Apply(float progress);

    bool IsPaused() const { return myPaused; }
    unsigned int GetDuration() const { return myDuration; }
    unsigned int GetStartTime() const { return myStartTime; }
    ISpriteMasker* GetMasker() const { return myMasker; }

    // The expression with every t that stands alone (not part of a longer
    // name such as sqrt or tan) replaced by the progress in plain decimals.
    static std::string SubstituteProgress(const std::string& expression, float progress);

private:
    ISpriteMasker* myMasker;
    unsigned int myStartTime;
    unsigned int myDuration;
    bool myClamp;
    std::string myExpression;
    CCalculator<float> myCalculator;
    unsigned int myLastTime;
    bool myPaused;
    float mySpeedFactor;  // 1 / the speed set
};

class CSpriteSetAlphaUpdator : public ISpriteMasker
{
public:
    // Fades from the sprite's alpha now to the target; the alpha is set on
    // every updateStep-th call (every call for 0 or 1) and always at the end.
    CSpriteSetAlphaUpdator(CSprite* sprite, int targetAlpha, int updateStep = 1);
    void Update(float progress) override;

private:
    unsigned char myTargetAlpha;
    unsigned char myStartAlpha;
    int myUpdateStep;
    int myCallCounter;
};

class CSpriteMoveToUpdator : public ISpriteMasker
{
public:
    // Moves from the sprite's position now to the target.
    CSpriteMoveToUpdator(CSprite* sprite, const CVector2<int>& target);
    void Update(float progress) override;

private:
    int myTargetX;
    int myTargetY;
    int myStartX;
    int myStartY;
};

} // namespace kest

#endif
