/*
 * Checks how shape definitions become Box2D fixtures and how two geometry helpers behave. The
 * small builders at the top make one definition each. Builds passes it to MakeFixtureDef and, if
 * it is accepted, into a real world for one step. A table then pairs definitions with the expected
 * verdict. The remaining tests compare the hull and the box between two points with values worked
 * out by hand.
 */
#include "kest/physics/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kest::physics::CShapeDef;
using kest::physics::MakeFixtureDef;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

CShapeDef Polygon(std::vector<b2Vec2> points, float density = 1)
{
    CShapeDef def;
    def.kind = CShapeDef::POLYGON;
    def.vertices = std::move(points);
    def.density = density;
    return def;
}

CShapeDef Box(float hx, float hy, float density = 1)
{
    CShapeDef def;
    def.kind = CShapeDef::BOX;
    def.halfExtents.Set(hx, hy);
    def.density = density;
    return def;
}

CShapeDef Circle(float radius)
{
    CShapeDef def;
    def.kind = CShapeDef::CIRCLE;
    def.radius = radius;
    def.density = 1;
    return def;
}

// Builds the fixture on a dynamic body of a real world: a shape Box2D would
// abort on kills the test program.
bool Builds(const CShapeDef& def, std::string* why)
{
    // b2FixtureDef only points at its shape, so both candidate shapes have to outlive the
    // CreateFixture call below, which clones the one in use.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2FixtureDef fixture;
    if (!MakeFixtureDef(def, circle, polygon, fixture, why)) return false;
    b2World world(b2Vec2(0, 10));
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bodyDef);
    body->CreateFixture(&fixture);
    // The step makes the solver work with the mass and bounds computed from the shape, which
    // creating the fixture alone would not exercise.
    world.Step(0.017f, 15, 15);
    return true;
}

} // namespace

TEST(PhysicsShapes, DegenerateShapesAreRefusedAndSoundOnesBuild)
{
    struct Case
    {
        const char* name;
        CShapeDef def;
        bool builds;
    };
    // Refused rows mostly differ from a sound shape in one property. Nine vertices is one more
    // than Box2D's default limit of 8. Near 1e6 a float still resolves 0.0625, so the "far out"
    // triangle keeps its exact unit legs and is refused for its distance, not for collapsing.
    std::vector<Case> cases = {
        {"unit triangle", Polygon({{0, 0}, {1, 0}, {0, 1}}), true},
        {"clockwise triangle", Polygon({{0, 0}, {0, 1}, {1, 0}}), true},
        {"eight-gon", Polygon({{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}}), true},
        {"box", Box(1, 0.5f), true},
        {"thin line box", Box(0.5f, 0.035f), true},
        {"circle", Circle(0.75f), true},
        {"collinear triangle", Polygon({{0, 0}, {1, 0}, {2, 0}}), false},
        {"legs of 0.001", Polygon({{0, 0}, {0.001f, 0}, {0, 0.001f}}), false},
        {"two vertices", Polygon({{0, 0}, {1, 0}}), false},
        {"nine vertices", Polygon({{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}, {1, -0.1f}}), false},
        {"duplicate points", Polygon({{0, 0}, {0, 0}, {1, 1}, {1, 1}}), false},
        {"near duplicates", Polygon({{0, 0}, {0.004f, 0}, {1, 1}}), false},
        {"NaN vertex", Polygon({{0, 0}, {NaN, 0}, {0, 1}}), false},
        {"infinite vertex", Polygon({{0, 0}, {Inf, 0}, {0, 1}}), false},
        {"far out", Polygon({{1e6f, 0}, {1e6f + 1, 0}, {1e6f, 1}}), false},
        {"zero-width box", Box(0, 0.035f), false},
        {"NaN box", Box(NaN, 1), false},
        {"zero circle", Circle(0), false},
        {"negative circle", Circle(-1), false},
        {"NaN circle", Circle(NaN), false},
        {"negative density", Polygon({{0, 0}, {1, 0}, {0, 1}}, -1), false},
        {"unknown kind", [] { CShapeDef d = Box(1, 1); d.kind = 7; return d; }(), false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(c.builds, Builds(c.def, &why)) << c.name;
        // The reason must be given exactly when the shape is refused, so a silent refusal fails,
        // and so does a message on success.
        EXPECT_EQ(c.builds, why.empty()) << c.name << ": " << why;
    }
}

TEST(PhysicsShapes, HullDropsCollinearAndDuplicatePointsAndWindsCounterClockwise)
{
    // (1, 0) lies on the bottom edge, (2, 2) comes twice and (1, 1) is inside, which leaves the
    // four corners of the 2 by 2 square.
    std::vector<b2Vec2> hull = kest::physics::ConvexHull({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}, {1, 1}});
    ASSERT_EQ(4u, hull.size());
    // The wrap by 4 relies on the size asserted above; i = 3 tests corners 3, 0 and 1.
    for (size_t i = 0; i < hull.size(); ++i)
        EXPECT_TRUE(kest::physics::IsTriangleCounterClockwise(hull[i], hull[(i + 1) % 4], hull[(i + 2) % 4]));
}

TEST(PhysicsShapes, BoxBetweenPointsSpansThemAlongTheirDirection)
{
    CShapeDef box;
    // The points are 2 apart, so the half length is 1 plus the extra 0.1. The centre is their
    // midpoint (1, 2), and the box's x axis turns a quarter circle to point up.
    kest::physics::SetBoxBetweenPoints(box, b2Vec2(1, 1), b2Vec2(1, 3), 0.035f, 0.1f);
    EXPECT_FLOAT_EQ(1.1f, box.halfExtents.x);
    EXPECT_FLOAT_EQ(0.035f, box.halfExtents.y);
    EXPECT_FLOAT_EQ(1, box.localPosition.x);
    EXPECT_FLOAT_EQ(2, box.localPosition.y);
    EXPECT_NEAR(b2_pi / 2, box.localAngle, 1e-6);
}
