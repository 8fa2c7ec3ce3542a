// The sprite animations given a progress, the updatables' time steps and
// the list that runs and retires them.
#include "quillo_full/base/animation/numericfilter.h"
#include "quillo_full/base/animation/simpleanimation.h"

#include "kest/testing/spritefakes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillo;
using kest::CSpritePtr;

namespace {

kest_test::CTempHome* const gHome = kest_test::TempHome();

class SimpleAnimationTest : public kest_test::CSpriteTest
{
protected:
    // The size shown: the image's times the scale.
    static CVector2<int> Shown(const CSpritePtr& s)
    {
        const kest::CRect<int> r = s->GetRect();
        return CVector2<int>(static_cast<int>(std::lround(r.w * s->GetScale().x)),
                             static_cast<int>(std::lround(r.h * s->GetScale().y)));
    }
};

// An animation that writes down the progress it was given.
class CRecorder : public ISimpleAnimation
{
public:
    explicit CRecorder(std::vector<float>* seen) : mySeen(seen) {}
    void Update(float progress, CSpritePtr) override { mySeen->push_back(progress); }
    std::vector<float>* mySeen;
};

TEST(NumericFilterTable, ValuesIncludingTheEnds)
{
    CFilterWaitTill wait(0.9f);
    struct SCase
    {
        INumericFilter* filter;
        float t;
        float value;
    };
    const SCase cases[] = {
        {CreateNumericFilter(1), 0.0f, 0.0f},  {CreateNumericFilter(1), 0.25f, 0.1464466f},
        {CreateNumericFilter(1), 0.5f, 0.5f},  {CreateNumericFilter(1), 0.75f, 0.8535534f},
        {CreateNumericFilter(1), 1.0f, 1.0f},  {CreateNumericFilter(2), 0.0f, 0.0f},
        {CreateNumericFilter(2), 0.25f, 0.75f}, {CreateNumericFilter(2), 0.5f, 1.0f},
        {CreateNumericFilter(2), 1.0f, 0.0f},  {&wait, 0.0f, 0.0f},
        {&wait, 0.9f, 0.0f},                   {&wait, 0.95f, 0.5f},
        {&wait, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(c.filter->Filter(c.t, true), c.value, 1e-5) << "type " << c.filter->GetFilterType() << " t " << c.t;
}

TEST_F(SimpleAnimationTest, TimeStepsForwardsBackwardsAndPingPong)
{
    // (dt, progress handed to the animation, finished afterwards)
    struct SStep
    {
        int dt;
        float progress;
        bool finished;
    };
    struct SCase
    {
        const char* name;
        bool backwards;
        bool pingPong;
        std::vector<SStep> steps;
    };
    const SCase cases[] = {
        {"forwards", false, false, {{0, 0.0f, false}, {40, 0.4f, false}, {60, 1.0f, false}, {1, 1.0f, true}}},
        {"backwards", true, false, {{10, 0.0f, true}}},
        {"ping-pong", false, true,
         {{60, 0.6f, false}, {50, 1.0f, false}, {20, 0.9f, false}, {100, 0.0f, false}, {30, 0.2f, false}}},
    };
    for (const SCase& c : cases)
    {
        std::vector<float> seen;
        CSimpleUpdatable u(CSpritePtr(Make("s", 10, 10)), 0);
        u.SetAnimation(new CRecorder(&seen), 100);
        u.myBackwards = c.backwards;
        u.myPingPong = c.pingPong;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            u.Update(c.steps[i].dt);
            ASSERT_EQ(seen.size(), i + 1) << c.name;
            EXPECT_NEAR(seen.back(), c.steps[i].progress, 1e-6) << c.name << " step " << i;
            EXPECT_EQ(u.myFinished, c.steps[i].finished) << c.name << " step " << i;
        }
    }
    // A duration of 0 is at its end at once.
    std::vector<float> seen;
    CSimpleUpdatable zero(CSpritePtr(Make("z", 10, 10)), 0);
    zero.SetAnimation(new CRecorder(&seen), 0);
    zero.Update(5);
    EXPECT_EQ(seen.back(), 1.0f);
    // Without a sprite only the time counts.
    CSimpleUpdatable empty{CSpritePtr(), 0};
    empty.SetAnimation(new CRecorder(&seen), 50);
    empty.Update(10);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(empty.myTime, 10);
}

TEST_F(SimpleAnimationTest, MoverFollowsTheCentrePointOrTheImageMiddle)
{
    CSpritePtr s(Make("s", 40, 20));
    s->SetCenterPoint(10, 5);  // off the middle
    animations::CMover plain(CVector2<float>(100, 100), CVector2<float>(200, 300), nullptr, false);
    plain.Update(0.5f, s);
    EXPECT_EQ(s->GetCenterPosition().x, 150.0f);
    EXPECT_EQ(s->GetCenterPosition().y, 200.0f);

    s->SetScale(2.0f, 2.0f);
    animations::CMover centred(CVector2<float>(100, 100), CVector2<float>(200, 300), nullptr, true);
    centred.Update(1.0f, s);
    // The 80 x 40 scaled image is centred on (200, 300).
    EXPECT_EQ(s->GetX(), 200 - 40);
    EXPECT_EQ(s->GetY(), 300 - 20);

    // Eased: halfway in time is halfway on the way with the sine filter, a
    // quarter is less than a quarter.
    animations::CMover eased(CVector2<float>(10, 0), CVector2<float>(110, 0), CreateNumericFilter(1), false);
    CSpritePtr t(Make("t", 10, 10));
    t->SetCenterPoint(5, 5);
    eased.Update(0.25f, t);
    EXPECT_EQ(t->GetCenterPosition().x, 24.0f);
    // Up and down ends where it started.
    animations::CMover upDown(CVector2<float>(10, 0), CVector2<float>(110, 0), CreateNumericFilter(2), false);
    upDown.Update(0.5f, t);
    EXPECT_EQ(t->GetCenterPosition().x, 110.0f);
    upDown.Update(1.0f, t);
    EXPECT_EQ(t->GetCenterPosition().x, 10.0f);
}

// With pixel steps a turn reaches the sprite only once its farthest point
// (100 pixels out) moves a whole pixel, 0.01 radians; the ends always do.
TEST_F(SimpleAnimationTest, RotatorInPixelSteps)
{
    CSpritePtr s(Make("s", 20, 20));
    animations::CRotator turn(0.0f, 0.1f, nullptr);
    turn.SetPixelSteps(100, 1.0f);
    // (progress, angle shown)
    const float table[][2] = {{0.0f, 0.0f},     {0.05f, 0.0f},    {0.09f, 0.0f},   {0.11f, 0.011f},
                              {0.15f, 0.011f},  {0.3f, 0.03f},    {0.25f, 0.03f},  {0.19f, 0.019f},
                              {0.95f, 0.095f},  {0.99f, 0.095f},  {1.0f, 0.1f},    {0.0f, 0.0f}};
    for (const auto& row : table)
    {
        turn.Update(row[0], s);
        EXPECT_NEAR(s->GetAngle(), row[1], 1e-4) << row[0];
    }
}

TEST_F(SimpleAnimationTest, RotatorAndAlphaSetterTables)
{
    CSpritePtr s(Make("s", 20, 20));
    animations::CRotator turn(-0.25f, 0.25f, nullptr);
    animations::CAlphaSetter fade(255, 0, nullptr);
    // (progress, angle, alpha)
    const float table[][3] = {{0.0f, -0.25f, 255}, {0.5f, 0.0f, 127}, {1.0f, 0.25f, 0}};
    for (const auto& row : table)
    {
        turn.Update(row[0], s);
        fade.Update(row[0], s);
        EXPECT_NEAR(s->GetAngle(), row[1], 1e-4) << row[0];
        EXPECT_EQ(s->GetAlpha(), static_cast<int>(row[2])) << row[0];
    }
    // Unfiltered progress beyond the end is taken as it is; the alpha is
    // held in range.
    turn.Update(1.5f, s);
    fade.Update(1.5f, s);
    EXPECT_NEAR(s->GetAngle(), 0.5f, 1e-4);
    EXPECT_EQ(s->GetAlpha(), 0);
    // From a value outside 0..255 it is held in range.
    animations::CAlphaSetter over(400, -100, nullptr);
    over.Update(0.0f, s);
    EXPECT_EQ(s->GetAlpha(), 255);
    over.Update(1.0f, s);
    EXPECT_EQ(s->GetAlpha(), 0);
}

TEST_F(SimpleAnimationTest, ResizersKeepTheCentreAndDoNothingAtZero)
{
    CSpritePtr s(Make("s", 40, 20));
    s->MoveTo(100, 100);
    animations::CResizer grow(CVector2<float>(10, 10), CVector2<float>(80, 40), nullptr);
    grow.Update(0.0f, s);
    EXPECT_EQ(Shown(s), CVector2<int>(40, 20));
    EXPECT_EQ(s->GetX(), 100);
    grow.Update(1.0f, s);
    EXPECT_EQ(Shown(s), CVector2<int>(80, 40));

    // The scaled resizer centres the new size on the old centre.
    CSpritePtr t(Make("t", 40, 20));
    t->MoveTo(100, 100);  // centre (120, 110)
    animations::CResizerWithScale scaled(CVector2<float>(40, 20), CVector2<float>(60, 30), nullptr);
    scaled.Update(1.0f, t);
    EXPECT_EQ(Shown(t), CVector2<int>(60, 30));
    EXPECT_EQ(t->GetX(), 120 - 30);
    EXPECT_EQ(t->GetY(), 110 - 15);
}

TEST_F(SimpleAnimationTest, VisibilitySwitchesAtNinetyPercent)
{
    kest::CScreenLayer* root = Root();
    CSpritePtr s(Make("s", 10, 10));
    s->SetParent(root);
    CSimpleUpdatableList list;
    CSimpleUpdatable* u = list.Add(s);
    u->SetAnimation(new animations::CVisibilitySetter(false, nullptr), 383);
    int elapsed = 0;
    while (s->GetParent() && elapsed < 1000)
    {
        list.Update(10);
        elapsed += 10;
    }
    // 344.7 ms is 90 % of 383: the first update after it hides the sprite.
    EXPECT_EQ(elapsed, 350);
    s->SetVisible(true);
    list.Update(10);
    EXPECT_EQ(s->GetParent(), nullptr);  // set again at every later update
}

TEST_F(SimpleAnimationTest, ListClampsStepsRetiresAndStartsFollowUps)
{
    CSpritePtr a(Make("a", 10, 10));
    CSpritePtr b(Make("b", 10, 10));
    CSimpleUpdatableList list;
    CSimpleUpdatable* first = list.Add(a);
    first->SetAnimation(new animations::CRotator(0, 1, nullptr), 30);
    CSimpleUpdatable* next = new CSimpleUpdatable(b, 0);
    next->SetAnimation(new animations::CRotator(0, 1, nullptr), 100);
    first->myNext = next;
    CSimpleUpdatable* other = list.Add(b);
    other->SetAnimation(new animations::CRotator(0, 1, nullptr), 1000);

    list.Update(500);  // a gap of 500 ms counts 20
    EXPECT_EQ(first->myTime, 20);
    EXPECT_EQ(other->myTime, 20);
    list.Update(20);  // first passes its end
    EXPECT_TRUE(first->myFinished);
    EXPECT_NEAR(a->GetAngle(), 1.0f, 1e-4);  // the last step applies the end
    list.Update(20);  // first retired; its follow-up joins and runs in this pass
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(next->myTime, 20);

    EXPECT_TRUE(list.FinishAnimationsOf(b));
    EXPECT_FALSE(list.FinishAnimationsOf(a));
    list.Update(10);
    EXPECT_TRUE(list.IsEmpty());

    // SetAnimation starts over: flags cleared, follow-up dropped.
    CSimpleUpdatable* u = list.Add(a);
    u->SetAnimation(new animations::CRotator(0, 1, nullptr), 10);
    u->myBackwards = u->myPingPong = u->myFinished = true;
    u->myNext = new CSimpleUpdatable(a, 5);
    u->SetAnimation(nullptr, 40);
    EXPECT_FALSE(u->myBackwards || u->myPingPong || u->myFinished);
    EXPECT_EQ(u->myNext, nullptr);
    EXPECT_EQ(u->myDuration, 40u);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
