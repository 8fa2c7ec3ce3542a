/*
 * Checks the geometry functions on small figures whose answers can be worked out by hand, with
 * weight on the boundaries: touching ends, half-open edges, the circle's rim, an unclosed outline
 * and a segment of no length. Each test builds its own values, so they can run in any order.
 */
#include "kest/utils/math/geometry.h"

#include <gtest/gtest.h>

using Vec = CVector2<float>;
using namespace kest;

TEST(LineIntersection, CrossingTouchingAndParallel)
{
    Vec hit;
    ASSERT_TRUE(LineIntersection(Vec(0, 0), Vec(2, 2), Vec(0, 2), Vec(2, 0), hit));
    EXPECT_FLOAT_EQ(hit.x, 1.0f);
    EXPECT_FLOAT_EQ(hit.y, 1.0f);

    // The segments share only (1,0), where ua is 1 and ub is 0, so both ends of the accepted range
    // are covered.
    ASSERT_TRUE(LineIntersection(Vec(0, 0), Vec(1, 0), Vec(1, 0), Vec(1, 1), hit));
    EXPECT_FLOAT_EQ(hit.x, 1.0f);
    EXPECT_FLOAT_EQ(hit.y, 0.0f);

    EXPECT_FALSE(LineIntersection(Vec(0, 0), Vec(1, 0), Vec(0, 1), Vec(1, 1)));
    // Not parallel: den is 6, but ua is 15 / 6 = 2.5, past the end of the first segment.
    EXPECT_FALSE(LineIntersection(Vec(0, 0), Vec(1, 1), Vec(3, 0), Vec(2, 5)));  // apart
}

TEST(LineIntersectsRect, EndsInsideOrEdgeCrossed)
{
    const Vec lo(0, 0), hi(10, 10);
    EXPECT_TRUE(LineIntersectsRect(Vec(5, 5), Vec(50, 50), lo, hi));
    // Both ends lie outside; halfway along, the segment is at the corner (0,0).
    EXPECT_TRUE(LineIntersectsRect(Vec(-1, 5), Vec(1, -5), lo, hi));  // crosses one edge only
    EXPECT_TRUE(LineIntersectsRect(Vec(-5, 5), Vec(15, 5), lo, hi));
    EXPECT_FALSE(LineIntersectsRect(Vec(-5, -5), Vec(-1, 20), lo, hi));
}

TEST(PointInside, RectRotatedRectCircle)
{
    EXPECT_TRUE(IsPointInsideRect(Vec(0, 0), Vec(0, 0), Vec(2, 2)));   // low edge inside
    EXPECT_FALSE(IsPointInsideRect(Vec(2, 1), Vec(0, 0), Vec(2, 2)));  // high edge outside
    EXPECT_TRUE(IsPointInsideCircle(Vec(1, 0), Vec(0, 0), 2.0f));
    EXPECT_FALSE(IsPointInsideCircle(Vec(1.01f, 0), Vec(0, 0), 2.0f));

    // A 4 x 1 box turned a quarter turn stands 1 wide and 4 high.
    const float quarter = 1.5707963f;
    // The offset (0, 1.5) falls along the turned width, within 2 of the centre; the offset (1.5,
    // 0) below falls along the height, where the limit is 0.5.
    EXPECT_TRUE(IsPointInsideRotatedRect(Vec(10, 11.5f), Vec(10, 10), Vec(4, 1), quarter));
    EXPECT_FALSE(IsPointInsideRotatedRect(Vec(11.5f, 10), Vec(10, 10), Vec(4, 1), quarter));
    EXPECT_TRUE(IsPointInsideRotatedRect(Vec(11.5f, 10), Vec(10, 10), Vec(4, 1), 0.0f));
}

TEST(PointInside, PolygonWindingNeedsClosingVertex)
{
    std::vector<Vec> square{Vec(0, 0), Vec(1, 0), Vec(1, 1), Vec(0, 1), Vec(0, 0)};
    EXPECT_TRUE(IsPointInsidePolygon(Vec(0.5f, 0.5f), square));
    EXPECT_FALSE(IsPointInsidePolygon(Vec(1.5f, 0.5f), square));

    // Without the repeated vertex the closing edge (0,1)-(0,0) is missing,
    // leaving the winding unbalanced.
    square.pop_back();
    // The rising edge at x = 1 adds 1, and the falling edge at x = 0 that would take it away is
    // absent.
    EXPECT_TRUE(IsPointInsidePolygon(Vec(-0.5f, 0.5f), square));
    EXPECT_FALSE(IsPointInsidePolygon(Vec(0.5f, 0.5f), {Vec(0, 0)}));
}

TEST(Segments, ClosestPointDistanceAndCross)
{
    // Along the segment of length 10 the points project to -5, 5 and 15: before a, between the
    // ends, and past b.
    struct Case { Vec p, expected; } cases[] = {
        {Vec(-5, 3), Vec(0, 0)}, {Vec(5, 3), Vec(5, 0)}, {Vec(15, 3), Vec(10, 0)},
    };
    for (const Case& c : cases) {
        const Vec r = ClosestPointOnLineSegment(Vec(0, 0), Vec(10, 0), c.p);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
    }
    const Vec degenerate = ClosestPointOnLineSegment(Vec(2, 2), Vec(2, 2), Vec(9, 9));
    EXPECT_FLOAT_EQ(degenerate.x, 2.0f);
    // The nearest point is (10,0), so the value is 25 + 9.
    EXPECT_FLOAT_EQ(DistanceFromLineSegmentSquared(Vec(0, 0), Vec(10, 0), Vec(15, 3)), 34.0f);
    EXPECT_GT(Cross(Vec(0, 0), Vec(1, 0), Vec(0, 1)), 0.0f);
    EXPECT_LT(Cross(Vec(0, 0), Vec(1, 0), Vec(0, -1)), 0.0f);
}
