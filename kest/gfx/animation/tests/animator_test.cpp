// External animators on the updater: progress over time, pause and speed,
// expressions through the calculator, the maskers, registration for the
// animator's lifetime, and animators and sprites deleted while the updater
// walks its list (run under AddressSanitizer).
#include "kest/gfx/animation/tests/animationfakes.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/gfx/sprites/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using kest::CExternalAnimator;
using kest::CSprite;

using kest::IExternalAnimator;
using kest::ISpriteMasker;
using namespace kest_test;

namespace {

CTempHome* const gHome = TempHome();

struct CMaskerLog
{
    std::vector<float> values;
    bool deleted = false;
};

class CRecordingMasker : public ISpriteMasker
{
public:
    CRecordingMasker(CSprite* sprite, CMaskerLog* log) : ISpriteMasker(sprite), myLog(log) {}
    ~CRecordingMasker() override { myLog->deleted = true; }
    void Update(float progress) override { myLog->values.push_back(progress); }

private:
    CMaskerLog* myLog;
};

// Runs an action at each update; counts updates and notes its deletion.
class CActionAnimator : public IExternalAnimator
{
public:
    CActionAnimator(CSprite* sprite, int* updates, bool* deleted = nullptr)
        : IExternalAnimator(sprite), myUpdates(updates), myDeleted(deleted)
    {
    }
    ~CActionAnimator() override
    {
        if (myDeleted) *myDeleted = true;
    }
    void Update(unsigned int) override
    {
        ++*myUpdates;
        if (action) action();
    }
    std::function<void()> action;

private:
    int* myUpdates;
    bool* myDeleted;
};

class AnimatorTest : public CAnimationTest
{
protected:
    CSprite* NewSprite() { return new CSprite(new CRecordingPixel(32, 32)); }

    // A recording animator started at the given updater time.
    CExternalAnimator* Start(unsigned int at, CSprite* sprite, CMaskerLog* log, unsigned int duration,
                             const std::string& expression = std::string(), bool clamp = true)
    {
        Updator()->Update(at);
        return new CExternalAnimator(new CRecordingMasker(sprite, log), duration, expression, clamp);
    }
};

TEST_F(AnimatorTest, ProgressOverTheDurationThenDeleted)
{
    std::unique_ptr<CSprite> sprite(NewSprite());
    CMaskerLog log;
    CExternalAnimator* animator = Start(5000, sprite.get(), &log, 1000);
    EXPECT_EQ(animator->GetStartTime(), 5000u);
    log.values.clear();  // the update that set the time also reached it

    for (unsigned int t : {5250u, 5500u}) Updator()->Update(t);
    EXPECT_EQ(log.values, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(Updator()->HasAnimator(animator));

    Updator()->Update(6100);
    EXPECT_EQ(log.values.back(), 1.0f);  // the last apply is exactly 1
    EXPECT_TRUE(log.deleted);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 0u);
}

TEST_F(AnimatorTest, PauseDelaysTheEnd)
{
    std::unique_ptr<CSprite> sprite(NewSprite());
    CMaskerLog log;
    CExternalAnimator* animator = Start(5000, sprite.get(), &log, 1000);
    Updator()->Update(5250);
    animator->Pause();
    Updator()->Update(5400);
    Updator()->Update(5550);
    animator->Resume();
    EXPECT_EQ(log.values.back(), 0.25f);  // nothing applied while paused
    const std::size_t applied = log.values.size();
    Updator()->Update(5800);
    EXPECT_EQ(log.values.size(), applied + 1);
    EXPECT_FLOAT_EQ(log.values.back(), 0.5f);
    Updator()->Update(6299);
    EXPECT_FALSE(log.deleted);
    Updator()->Update(6301);  // 300 ms after the unpaused end
    EXPECT_TRUE(log.deleted);

    // Duration 0: never moves, never ends.
    CMaskerLog still;
    Start(7000, sprite.get(), &still, 0);
    for (unsigned int t : {8000u, 90000u}) Updator()->Update(t);
    EXPECT_TRUE(still.values.empty());
    EXPECT_EQ(Updator()->GetAnimatorCount(), 1u);
}

TEST_F(AnimatorTest, SpeedStretchesTheRemainingTime)
{
    std::unique_ptr<CSprite> sprite(NewSprite());
    CMaskerLog log;
    CExternalAnimator* animator = Start(5000, sprite.get(), &log, 1000);
    Updator()->Update(5500);
    animator->SetSpeed(2.0f);
    EXPECT_EQ(animator->GetDuration(), 500u);
    Updator()->Update(5625);
    EXPECT_FLOAT_EQ(log.values.back(), 0.75f);

    // Back to 1 at the same moment: the remaining 375 ms at normal speed.
    animator->SetSpeed(1.0f);
    EXPECT_EQ(animator->GetDuration(), 1000u);
    EXPECT_EQ(animator->GetStartTime(), 4875u);
    Updator()->Update(5750);
    EXPECT_FLOAT_EQ(log.values.back(), 0.875f);

    // Refused speeds change nothing; a huge one does not freeze it.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) animator->SetSpeed(bad);
    EXPECT_EQ(animator->GetDuration(), 1000u);
    animator->SetSpeed(1e9f);
    EXPECT_EQ(animator->GetDuration(), 1u);
    Updator()->Update(5752);
    EXPECT_TRUE(log.deleted);
}

TEST_F(AnimatorTest, ExpressionsGoThroughTheCalculator)
{
    std::unique_ptr<CSprite> sprite(NewSprite());
    const struct
    {
        const char* expression;
        bool clamp;
        float progress;
        float expected;
    } table[] = {
        {"sin(t*1.57)", true, 0.5f, std::sin(0.785f)},
        {"t*2", true, 0.75f, 1.0f},   // clamped
        {"t*2", false, 0.75f, 1.5f},  // past the end
        {"0-t", true, 0.5f, 0.0f},
        {"sqrt(t)", true, 0.25f, 0.5f},  // t inside "sqrt" is no variable
        {"tan(t)", false, 0.5f, std::tan(0.5f)},
        {"t", true, 0.00001f, 0.00001f},  // no exponent form for the calculator
    };
    for (const auto& row : table) {
        CMaskerLog log;
        Start(1000, sprite.get(), &log, 1000, row.expression, row.clamp);
        Updator()->Update(1000 + static_cast<unsigned int>(row.progress * 1000.0f + 0.5f));
        ASSERT_FALSE(log.values.empty()) << row.expression;
        EXPECT_NEAR(log.values.back(), row.expected, 1e-4f) << row.expression;
        Updator()->RemoveAnimatorsOf(sprite.get());
    }
    EXPECT_EQ(CExternalAnimator::SubstituteProgress("t+tan(t)", 0.00001f), "0.000010+tan(0.000010)");
}

TEST_F(AnimatorTest, MoveAndAlphaMaskers)
{
    std::unique_ptr<CSprite> sprite(NewSprite());
    sprite->MoveTo(10, 20);
    kest::CSpriteMoveToUpdator move(sprite.get(), CVector2<int>(110, 70));
    move.Update(0.5f);
    EXPECT_EQ(sprite->GetX(), 60);
    EXPECT_EQ(sprite->GetY(), 45);
    move.Update(1.5f);  // an unclamped expression goes past the target
    EXPECT_EQ(sprite->GetX(), 160);
    EXPECT_EQ(sprite->GetY(), 95);

    // Step 3: the alpha changes on every third update and at the end.
    Updator()->Update(0);
    new CExternalAnimator(new kest::CSpriteSetAlphaUpdator(sprite.get(), 0, 3), 1000);
    std::vector<int> changedAt;
    int last = sprite->GetAlpha();
    for (int i = 1; i <= 10; ++i) {
        Updator()->Update(i == 10 ? 1001u : static_cast<unsigned int>(i * 100));
        if (sprite->GetAlpha() != last) changedAt.push_back(i);
        last = sprite->GetAlpha();
    }
    EXPECT_EQ(changedAt, (std::vector<int>{3, 6, 9, 10}));
    EXPECT_EQ(sprite->GetAlpha(), 0);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 0u);

    // Overshoot stops at the ends instead of wrapping to the low byte.
    kest::CSpriteSetAlphaUpdator fade(sprite.get(), 200, 1);
    fade.Update(2.0f);
    EXPECT_EQ(sprite->GetAlpha(), 255);
    fade.Update(-1.0f);
    EXPECT_EQ(sprite->GetAlpha(), 0);
}

TEST_F(AnimatorTest, AnimatorIsRegisteredForItsWholeLife)
{
    std::unique_ptr<CSprite> sprite(NewSprite());
    std::unique_ptr<CSprite> other(NewSprite());
    int updates = 0;
    bool deleted = false;
    CActionAnimator* first = new CActionAnimator(sprite.get(), &updates, &deleted);
    CActionAnimator* second = new CActionAnimator(sprite.get(), &updates);
    EXPECT_TRUE(Updator()->HasAnimator(first));
    EXPECT_TRUE(first->IsAnimating(sprite.get()));
    EXPECT_FALSE(first->IsAnimating(other.get()));
    EXPECT_FALSE(first->IsFinished());
    EXPECT_EQ(Updator()->FindAnimator(sprite.get()), first);
    EXPECT_EQ(Updator()->FindAnimator(sprite.get(), first), second);
    EXPECT_EQ(Updator()->FindAnimator(sprite.get(), second), nullptr);
    EXPECT_EQ(Updator()->FindAnimator(other.get()), nullptr);

    // The base's pause, resume and speed do nothing.
    first->Pause();
    first->Resume();
    first->SetSpeed(3.0f);

    // Deleted by hand: it leaves the list, so nothing follows the first one
    // any more (the dead pointer itself is not handed over again).
    delete second;
    EXPECT_EQ(Updator()->GetAnimatorCount(), 1u);
    EXPECT_EQ(Updator()->FindAnimator(sprite.get(), first), nullptr);

    // Finished: deleted by the next update, after its own update.
    first->SetFinished(true);
    Updator()->Update(100);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 0u);

    // A destroyed sprite takes its animators with it.
    CSprite* doomed = NewSprite();
    bool doomedDeleted = false;
    new CActionAnimator(doomed, &updates, &doomedDeleted);
    new CActionAnimator(other.get(), &updates);
    delete doomed;
    EXPECT_TRUE(doomedDeleted);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 1u);
    EXPECT_EQ(Updator()->FindAnimator(other.get())->GetSprite(), other.get());
}

TEST_F(AnimatorTest, DeletionsDuringTheWalkAreSkipped)
{
    CSprite* spriteA = NewSprite();
    CSprite* spriteB = NewSprite();
    CSprite* spriteC = NewSprite();
    int updatesA = 0, updatesB = 0, updatesC = 0, updatesD = 0;
    bool deletedB = false, deletedC = false;
    CActionAnimator* a = new CActionAnimator(spriteA, &updatesA);
    CActionAnimator* b = new CActionAnimator(spriteB, &updatesB, &deletedB);
    new CActionAnimator(spriteC, &updatesC, &deletedC);
    new CActionAnimator(spriteA, &updatesD);

    // A deletes the animator right behind it and the sprite of the next.
    // (The actions touch nothing of their own after the deletions.)
    int step = 0;
    a->action = [&]() {
        if (step++ != 0) return;
        CSprite* sprite = spriteC;
        spriteC = nullptr;
        delete b;
        delete sprite;
    };
    Updator()->Update(10);
    EXPECT_TRUE(deletedB);
    EXPECT_TRUE(deletedC);
    EXPECT_EQ(updatesB + updatesC, 0);
    EXPECT_EQ(updatesA, 1);
    EXPECT_EQ(updatesD, 1);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 2u);

    // An animator deleting its own sprite goes with it; the walk ends there
    // for this frame and the rest are updated next frame.
    a->action = [&]() {
        CSprite* sprite = spriteA;
        spriteA = nullptr;
        delete sprite;  // deletes this animator too
    };
    int updatesE = 0;
    new CActionAnimator(spriteB, &updatesE);
    Updator()->Update(20);
    EXPECT_EQ(updatesA, 2);
    EXPECT_EQ(updatesE, 0);
    EXPECT_EQ(Updator()->GetAnimatorCount(), 1u);  // both of spriteA's are gone
    Updator()->Update(30);
    EXPECT_EQ(updatesE, 1);

    // An update started from inside an update is refused.
    int updatesF = 0;
    CActionAnimator* nested = new CActionAnimator(spriteB, &updatesF);
    nested->action = [&]() { Updator()->Update(999); };
    Updator()->Update(40);
    EXPECT_EQ(updatesF, 1);
    EXPECT_EQ(Updator()->GetTime(), 40u);

    delete spriteB;
    EXPECT_EQ(Updator()->GetAnimatorCount(), 0u);
}

} // namespace
