/*
 * Tests the free functions that ask a Box2D world about its bodies: which lie inside an outline,
 * how far a point is from one, which is nearest, which may be removed, and which an explosion
 * moves. Bodies are placed at round coordinates so that the expected distances can be worked out
 * by hand.
 */
#include "worldimpltesting.h"

#include "quillo_full/world/objects/bodyqueries.h"

#include <cfloat>

using namespace quillo;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// The corners run so that the signed area is positive, +16, which is what
// IsPolygonCounterClockwise() accepts.
const Outline theSquare = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};

} // namespace

TEST_F(WorldTest, BodiesInsideAnOutline)
{
    b2Body* inside = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), true);
    EXPECT_TRUE(IsAnyBodyInsideOutline(World(), theSquare)) << "static bodies count";
    // The box now covers x from 1.3 to 2.3 and crosses the edge at 2; a body partly outside does
    // not count.
    inside->SetTransform(b2Vec2(1.8f, 0), 0);
    EXPECT_FALSE(IsAnyBodyInsideOutline(World(), theSquare));

    // The ball needs 65 % of its radius (0.75) inside; another circle all.
    myTask->AddBall(CVector2<float>(10, 0));
    // The outline reaches 0.6 from the centre. The ball needs 0.65 * 0.75 = 0.4875 and fits, while
    // the other circle of the same radius needs the full 0.75 and does not.
    const Outline aroundBall = {{9.4f, -0.6f}, {10.6f, -0.6f}, {10.6f, 0.6f}, {9.4f, 0.6f}};
    EXPECT_TRUE(IsAnyBodyInsideOutline(World(), aroundBall));
    impl->CreateSimpleBody(CVector2<float>(20, 0), 0, CVector2<float>(1.5f, 1.5f), 1, nullptr, false, false);
    const Outline aroundCircle = {{19.4f, -0.6f}, {20.6f, -0.6f}, {20.6f, 0.6f}, {19.4f, 0.6f}};
    EXPECT_FALSE(IsAnyBodyInsideOutline(World(), aroundCircle));

    EXPECT_FALSE(IsBodyInsideOutline(impl->GetGroundBody(), theSquare, GetOutlineBounds(theSquare)))
        << "a body without shapes is never inside";
    // The largest float means that a body without shapes cannot win a search for the smallest
    // distance.
    EXPECT_EQ(FLT_MAX, DistanceToBody(CVector2<float>(0, 0), impl->GetGroundBody()));
    EXPECT_TRUE(IsPolygonCounterClockwise(theSquare));
}

TEST_F(WorldTest, DistancesClosestPointsAndLookUps)
{
    b2Body* box = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false, "removeable");
    b2Body* floor = Box(CVector2<float>(0, 10), CVector2<float>(4, 2), true, "removeable");
    EXPECT_FLOAT_EQ(0, DistanceToBody(CVector2<float>(0.5f, 0.5f), box));
    // The box ends at x = 1, so the point at 3 is 2 away; a point inside, as above, has distance
    // 0.
    EXPECT_NEAR(2, DistanceToBody(CVector2<float>(3, 0), box), 1e-4);
    const CVector2<float> closest = ClosestPointOnBody(CVector2<float>(3, 0.5f), box);
    EXPECT_NEAR(1, closest.x, 1e-4);
    EXPECT_NEAR(0.5f, closest.y, 1e-4);

    EXPECT_EQ(std::vector<b2Body*>{box}, GetBodiesAtPoint(CVector2<float>(0, 0), World(), false));
    EXPECT_TRUE(GetBodiesAtPoint(CVector2<float>(0, 10), World(), false).empty()) << "static unless asked";
    EXPECT_EQ(std::vector<b2Body*>{floor}, GetBodiesAtPoint(CVector2<float>(0, 10), World(), true));

    // Between r and r + 1 away is still found when the box query reaches it.
    const CNearestBody near = FindNearestBody(CVector2<float>(1.6f, 0), World(), 0.5f, true);
    EXPECT_EQ(box, near.body);
    EXPECT_FALSE(near.inside);
    // 1.6 - 1 = 0.6, more than the radius of 0.5 that was asked for, so callers needing a strict
    // limit must check the distance themselves.
    EXPECT_NEAR(0.6f, near.distance, 1e-4);
    EXPECT_EQ(std::vector<b2Body*>{box}, GetBodiesAtOrNear(CVector2<float>(1.3f, 0), World(), true, 0.5f));
    EXPECT_TRUE(IsRemoveableBody(box));
    EXPECT_FALSE(IsRemoveableBody(floor)) << "static";
    // Comes after the checks above because it changes the box for good: once static, it would no
    // longer be removeable.
    EXPECT_EQ(box, MakeBodyStatic(box));
    EXPECT_EQ(b2_staticBody, box->GetType());
    EXPECT_EQ(nullptr, MakeBodyStatic(nullptr));
}

TEST_F(WorldTest, AnExplosionPushesRemoveableBodiesAway)
{
    b2Body* right = Box(CVector2<float>(1, 0), CVector2<float>(0.5f, 0.5f), false, "removeable");
    // Dynamic in spite of its variable name; it is the missing "removeable" name that shields it
    // from the first explosion.
    b2Body* fixed = Box(CVector2<float>(-1, 0), CVector2<float>(0.5f, 0.5f), false, "thing");
    ApplyExplosion(World(), CVector2<float>(0, 0), 2, 100, false);
    Steps(1);
    EXPECT_GT(right->GetLinearVelocity().x, 0);
    // Gravity acts along y, so x stays at 0 unless the explosion pushes.
    EXPECT_NEAR(0, fixed->GetLinearVelocity().x, 1e-4) << "not removeable";
    // With true the name no longer matters, and the box left of the centre is driven further left.
    ApplyExplosion(World(), CVector2<float>(0, 0), 2, 100, true);
    Steps(1);
    EXPECT_LT(fixed->GetLinearVelocity().x, 0);
}
