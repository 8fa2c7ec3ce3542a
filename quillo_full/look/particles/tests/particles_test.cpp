/*
 * Checks particle motion, fading, pooling, culling and the named effects against fake sprites.
 * Each test drives its own system with fixed time steps, then reads the sprites, the live list and
 * the retired count. Sprites are held by smart pointers, so a test can still inspect one after its
 * particle has let it go. The fixed random seed makes culling and effect draws repeatable from run
 * to run.
 */
#include "quillo_full/look/particles/particles.h"

#include "kest/testing/spritefakes.h"
#include "kest/utils/random/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

class ParticlesTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        CSpriteTest::SetUp();
        kest::SetRandomSeed(11);
        myFactory->images["data/gfx/zetor.png"] = {16, 16};
    }

    kest::CSmartPtr<kest::CSprite> Sprite()
    {
        return kest::CSmartPtr<kest::CSprite>(Make("p", 8, 8));
    }

    // n live particles that never die, past any culling.
    void Fill(CParticleSystem& system, int n, int priority)
    {
        for (int i = 0; i < n; ++i) {
            // Built directly and not through AddParticle, so a crowded system neither refuses it
            // nor drops another to make room. AddLive passes ownership to the system, which frees
            // the particle in the end.
            CParticle* p = new CParticle(Sprite());
            p->myLifetime = 1000.0f;
            p->myPriority = priority;
            system.AddLive(p);
        }
    }
};

TEST_F(ParticlesTest, MotionFadeAndLifetime)
{
    CParticleSystem system;
    kest::CSmartPtr<kest::CSprite> sprite = Sprite();
    CParticle* p = system.AddParticle(sprite, 0.25f, CVector2<float>(100, 0), 0, 0);
    sprite->SetCenterPosition(CVector2<float>(100, 100));
    p->myAcceleration = CVector2<float>(0, 1000);
    p->myAlphaRate = -4;
    // The move uses the velocity of the update before; acceleration counts
    // from the next. Moves add up without drift.
    system.Update(100);
    EXPECT_NEAR(sprite->GetCenterPosition().x, 110, 0.01);
    EXPECT_NEAR(sprite->GetCenterPosition().y, 100, 0.01);
    EXPECT_NEAR(sprite->GetColorValues()[3], 0.6f, 0.01);
    system.Update(100);
    EXPECT_NEAR(sprite->GetCenterPosition().x, 120, 0.01);
    EXPECT_NEAR(sprite->GetCenterPosition().y, 110, 0.01);
    // The third update takes alpha from 0.2 by 0.4 to the clamp at 0. Its age of 0.3 is past the
    // lifetime of 0.25, so the particle is removed there and the remaining updates run on an empty
    // system.
    for (int i = 0; i < 20; ++i) system.Update(100);
    EXPECT_EQ(sprite->GetColorValues()[3], 0.0f);  // clamped

    // 17 ms steps: dead and gone at the 15th update (age 0.255).
    CParticle* short_lived = system.AddParticle(Sprite(), 0.25f, CVector2<float>(0, 0), 0, 0);
    // After 14 steps the age is 0.238, still below 0.25, so the particle is listed before each of
    // the 15 updates.
    for (int i = 1; i <= 15; ++i) {
        EXPECT_EQ(system.GetLive().size(), 1u) << i;
        system.Update(17);
    }
    // The pointer can still be read because the particle was pooled and not deleted, and Retire
    // leaves myDead as it was.
    EXPECT_TRUE(short_lived->myDead);
    EXPECT_TRUE(system.GetLive().empty());
    // Both retired in turn, the first taken back by the second.
    EXPECT_EQ(system.GetRetiredCount(), 1);
}

TEST_F(ParticlesTest, OrientsAlongItsVelocity)
{
    CParticleSystem system;
    kest::CSmartPtr<kest::CSprite> sprite = Sprite();
    CParticle* p = system.AddParticle(sprite, 10, CVector2<float>(0, 50), 3, 0);
    // The spin of 3 would turn the sprite by 0.051 in this step; an angle of 0 shows that
    // orientation replaces it.
    p->myOrientToVelocity = true;
    system.Update(17);
    EXPECT_NEAR(sprite->GetAngle(), 0.0f, 1e-4);
}

TEST_F(ParticlesTest, RetiredParticlesComeBackFreshButKeepPriority)
{
    CParticleSystem system;
    CParticle* p = system.AddParticle(Sprite(), 0.01f, CVector2<float>(5, 5), 2, 1);
    p->myDamping = 3;
    p->myAlpha = 0.5f;
    system.Update(17);
    ASSERT_EQ(system.GetRetiredCount(), 1);
    EXPECT_EQ(p->mySprite.Get(), nullptr);

    CParticle* again = system.CreateParticle(Sprite());
    EXPECT_EQ(again, p);
    EXPECT_EQ(again->myPriority, 1);
    EXPECT_TRUE(again->myRecyclable);
    EXPECT_FALSE(again->myDead);
    EXPECT_EQ(again->myAge, 0.0f);
    EXPECT_EQ(again->myDamping, 0.0f);
    EXPECT_EQ(again->myAlpha, -1.0f);
    EXPECT_EQ(again->myVelocity, CVector2<float>(0, 0));
    // A particle from CreateParticle belongs to no list yet. Adding it lets the system free it.
    system.AddLive(again);
}

TEST_F(ParticlesTest, CrowdedSystemsDropOnlyLowPriorityWithinTheExcess)
{
    CParticleSystem system;
    Fill(system, 600, 1);
    Fill(system, 100, 0);
    ASSERT_EQ(system.GetLive().size(), 700u);
    // Kept as a set of pointers because removals reorder the live list. It has to be taken now,
    // while the first 600 entries are still the priority 1 particles.
    std::set<CParticle*> important(system.GetLive().begin(), system.GetLive().begin() + 600);

    // Crowded: a negative priority gets the dummy, which is not live.
    EXPECT_EQ(system.AddParticle(Sprite(), 1, CVector2<float>(0, 0), 0, -1), system.GetDummy());
    EXPECT_EQ(system.GetLive().size(), 700u);

    for (int round = 0; round < 5; ++round) {
        const std::size_t before = system.GetLive().size();
        const std::size_t excess = before > 650 ? before - 650 : 0;
        system.Update(17);
        // Nothing dies of age here, so each removal is a cull and uses up one unit of the excess.
        // From 700, the first update can drop 50 at most.
        EXPECT_LE(before - system.GetLive().size(), excess);
    }
    int kept = 0;
    for (CParticle* p : system.GetLive()) kept += important.count(p) ? 1 : 0;
    EXPECT_EQ(kept, 600);
}

TEST_F(ParticlesTest, EffectsByName)
{
    CParticleSystem system;
    for (int i = 0; i < 200; ++i) {
        const std::size_t before = system.GetLive().size();
        CreateParticleEffect(system, CVector2<float>(300, 300), "smoke");
        const std::size_t added = system.GetLive().size() - before;
        EXPECT_GE(added, 2u);
        EXPECT_LE(added, 6u);
        // Keeps the system far below its limit, so that no puff is swallowed by the dummy and the
        // count stays exact.
        system.Clear();
    }
    CreateParticleEffect(system, CVector2<float>(300, 300), "Smoke");
    CreateParticleEffect(system, CVector2<float>(300, 300), "rain");
    EXPECT_TRUE(system.GetLive().empty());

    CreateParticleEffect(system, CVector2<float>(300, 300), "fire");
    CreateParticleEffect(system, CVector2<float>(300, 300), "zetor");
    ASSERT_EQ(system.GetLive().size(), 2u);
    EXPECT_EQ(system.GetLive()[0]->mySprite->GetLayer(), 75);
    EXPECT_EQ(system.GetLive()[1]->mySprite->GetName(), "data/gfx/zetor.png");
    EXPECT_EQ(system.GetLive()[1]->myGrowth, CVector2<float>(5, 5));

    // An explosion in a crowded system: sparks are made, never absorbed by
    // the dummy (a later spark may still push out an earlier one).
    system.Clear();
    Fill(system, 700, 1);
    CreateParticleEffect(system, CVector2<float>(300, 300), "explosion");
    int sparks = 0;
    for (CParticle* p : system.GetLive()) sparks += p->myOrientToVelocity ? 1 : 0;
    // 25 sparks are made. In a list of over 700 a random pick seldom hits an earlier spark, so 15
    // leaves ample room. Only sparks set myOrientToVelocity, which makes the flag a way to count
    // them.
    EXPECT_GT(sparks, 15);
    EXPECT_FALSE(system.GetDummy()->myOrientToVelocity);
}

} // namespace
