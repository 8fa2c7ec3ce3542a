#include "kest/gfx/animation/externalanimator.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/log/log.h"
#include "kest/utils/timer/timer.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace kest {

// --- IExternalAnimator ------------------------------------------------------

IExternalAnimator::IExternalAnimator(CSprite* sprite) : mySprite(sprite), myFinished(false)
{
    if (CAnimationUpdator* updator = CAnimationUpdator::GetSingletonPtr())
        updator->AddAnimator(this);
}

IExternalAnimator::~IExternalAnimator()
{
    // Without an updater there is no list to leave; making one here would
    // bring it back during shutdown.
    if (CAnimationUpdator::Exists()) CAnimationUpdator::GetSingletonPtr()->RemoveAnimator(this);
}

// --- CExternalAnimator ------------------------------------------------------

namespace {

unsigned int UpdatorTime()
{
    return CAnimationUpdator::Exists() ? CAnimationUpdator::GetSingletonPtr()->GetTime() : 0;
}

// Truncated, within the range of a duration.
unsigned int ClampDuration(double value)
{
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<unsigned int>(value);
}

} // namespace

CExternalAnimator::CExternalAnimator(ISpriteMasker* masker, unsigned int duration,
                                     const std::string& expression, bool clamp)
    : IExternalAnimator(masker ? masker->GetSprite() : nullptr),
      myMasker(masker),
      myStartTime(UpdatorTime()),
      myDuration(duration),
      myClamp(clamp),
      myExpression(expression),
      myCalculator(),
      myLastTime(myStartTime),
      myPaused(false),
      mySpeedFactor(1.0f)
{
}

CExternalAnimator::~CExternalAnimator()
{
    delete myMasker;
}

void CExternalAnimator::Update(unsigned int now)
{
    if (!myPaused && myDuration != 0) {
        myLastTime = now;
        // Signed, so a clock that went back (a restarted graphics task)
        // holds the animation at its start instead of ending it at once.
        float progress = static_cast<float>(TimeDiff(now, myStartTime)) /
                         static_cast<float>(myDuration);
        if (progress > 1.0f) {
            SetFinished(true);
            progress = 1.0f;
        }
        if (progress < 0.0f) progress = 0.0f;
        Apply(progress);
    } else {
        myStartTime += now - myLastTime;
        myLastTime = now;
    }
}

void CExternalAnimator::SetSpeed(float speed)
{
    if (!std::isfinite(speed) || speed <= 0.0f) {
        CLog::GetSingletonPtr()->Warning()
            << "CExternalAnimator::SetSpeed() - refused speed: " << speed << std::endl;
        return;
    }
    // Start time and duration are rescaled about the last update, so the
    // progress reached there stays. Products in double: times of hours do
    // not fit a float to the millisecond.
    const double last = static_cast<double>(myLastTime);
    if (mySpeedFactor != 1.0f) {
        const double undo = static_cast<float>(1.0 / mySpeedFactor);
        const double elapsed = static_cast<double>(TimeDiff(myLastTime, myStartTime));
        myDuration = ClampDuration(static_cast<double>(myDuration) * undo + 0.5);
        myStartTime = static_cast<unsigned int>(static_cast<std::int64_t>(last - undo * elapsed + 0.5));
        mySpeedFactor = 1.0f;
    }
    if (speed == 1.0f) return;
    const float factor = static_cast<float>(1.0 / speed);
    mySpeedFactor = factor;
    const double elapsed = static_cast<double>(TimeDiff(myLastTime, myStartTime));
    // A duration rounded to 0 would freeze the animation for good.
    const unsigned int duration = ClampDuration(factor * static_cast<double>(myDuration) + 0.5);
    myDuration = duration == 0 && myDuration != 0 ? 1 : duration;
    myStartTime = static_cast<unsigned int>(static_cast<std::int64_t>(last - factor * elapsed));
}

std::string CExternalAnimator::SubstituteProgress(const std::string& expression, float progress)
{
    // Plain decimals: the calculator would read the "-" of an exponent form
    // such as 1e-05 as a subtraction.
    std::ostringstream text;
    text << std::fixed << std::setprecision(6) << progress;
    const std::string value = text.str();

    std::string result;
    result.reserve(expression.size() + 8);
    for (std::string::size_type i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        const bool letterBefore = i > 0 && std::isalpha(static_cast<unsigned char>(expression[i - 1]));
        const bool letterAfter =
            i + 1 < expression.size() && std::isalpha(static_cast<unsigned char>(expression[i + 1]));
        if (c == 't' && !letterBefore && !letterAfter)
            result += value;
        else
            result += c;
    }
    return result;
}

void CExternalAnimator::Apply(float progress)
{
    float value = progress;
    if (!myExpression.empty()) {
        value = myCalculator.Calculate(SubstituteProgress(myExpression, progress));
        if (myClamp) {
            if (value < 0.0f) value = 0.0f;
            if (value > 1.0f) value = 1.0f;
        }
    }
    if (myMasker) myMasker->Update(value);
}

// --- maskers ----------------------------------------------------------------

CSpriteSetAlphaUpdator::CSpriteSetAlphaUpdator(CSprite* sprite, int targetAlpha, int updateStep)
    : ISpriteMasker(sprite),
      myTargetAlpha(static_cast<unsigned char>(targetAlpha < 0 ? 0 : targetAlpha > 255 ? 255 : targetAlpha)),
      myStartAlpha(sprite ? sprite->GetAlpha() : 255),
      myUpdateStep(updateStep),
      myCallCounter(0)
{
}

void CSpriteSetAlphaUpdator::Update(float progress)
{
    ++myCallCounter;
    if (std::fabs(static_cast<float>(progress - 1.0f)) < 0.0001f || myCallCounter >= myUpdateStep) {
        myCallCounter = 0;
        if (!mySprite) return;
        int alpha = myStartAlpha + static_cast<int>(progress * (myTargetAlpha - myStartAlpha));
        // An unclamped expression may overshoot; wrapping to the low byte
        // would flash the sprite, so the alpha stops at the ends instead.
        if (alpha < 0) alpha = 0;
        if (alpha > 255) alpha = 255;
        mySprite->SetAlpha(alpha);
    }
}

CSpriteMoveToUpdator::CSpriteMoveToUpdator(CSprite* sprite, const CVector2<int>& target)
    : ISpriteMasker(sprite),
      myTargetX(target.x),
      myTargetY(target.y),
      myStartX(sprite ? sprite->GetX() : 0),
      myStartY(sprite ? sprite->GetY() : 0)
{
}

void CSpriteMoveToUpdator::Update(float progress)
{
    if (!mySprite) return;
    mySprite->MoveTo(myStartX + static_cast<int>(progress * (myTargetX - myStartX)),
                     myStartY + static_cast<int>((myTargetY - myStartY) * progress));
}

} // namespace kest
