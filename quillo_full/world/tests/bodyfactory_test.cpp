/*
 * Tests the body factory, first with well-formed boxes, circles, lines and polygons, then with a
 * long run of random and broken input. The rule under test is that a call either yields a body
 * with at least one shape or returns null and logs the reason. The bridge passed in belongs to the
 * body after a success and to the caller after a refusal, so the random test deletes it in the
 * second case.
 */
#include "worldimpltesting.h"

#include <cmath>
#include <limits>
#include <random>

using quillo::CQuilloGraphicsBridge;
using quillo::GetBridge;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Comparisons with NaN are false, so a plain range check such as "x > limit" lets it through.
const float NaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST_F(WorldTest, SimpleBodiesTakeTheirSizeAndFlags)
{
    CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr);
    b2Body* box = impl->CreateSimpleBody(CVector2<float>(1, 2), 0.5f, CVector2<float>(2, 1), 0, bridge, false, true);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(b2_dynamicBody, box->GetType());
    EXPECT_EQ(bridge, GetBridge(box));
    EXPECT_EQ(box, bridge->GetBody());
    // The removeable flag is kept as the bridge's name, which the eraser and the body queries go
    // by.
    EXPECT_EQ("removeable", bridge->myName);
    EXPECT_EQ(CVector2<float>(1, 2), bridge->GetBodyPosition());
    const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(box->GetFixtureList()->GetShape());
    for (int i = 0; i < shape->m_count; ++i) {
        // The vertices are in body coordinates, so the position and the angle of 0.5 do not show.
        // A size of 2 by 1 puts the corners at 1 and 0.5 from the centre, with either sign.
        EXPECT_NEAR(1.0f, std::fabs(shape->m_vertices[i].x), 1e-5);
        EXPECT_NEAR(0.5f, std::fabs(shape->m_vertices[i].y), 1e-5);
    }
    EXPECT_FLOAT_EQ(0.3f, box->GetFixtureList()->GetFriction());
    EXPECT_FLOAT_EQ(quillo_test::Gameplay().physicsDefaultRestitution, box->GetFixtureList()->GetRestitution());

    // A circle takes its diameter from the x size, 1.5 / 2 = 0.75, and ignores the y size of 9. A
    // null bridge is allowed.
    b2Body* circle = impl->CreateSimpleBody(CVector2<float>(0, 0), 0, CVector2<float>(1.5f, 9), 1, nullptr, true, false);
    ASSERT_NE(nullptr, circle);
    EXPECT_EQ(b2_staticBody, circle->GetType());
    EXPECT_EQ(nullptr, GetBridge(circle));
    EXPECT_FLOAT_EQ(0.75f, circle->GetFixtureList()->GetShape()->m_radius);

    const int bodies = World().GetBodyCount();
    EXPECT_EQ(nullptr, impl->CreateSimpleBody(CVector2<float>(0, 0), 0, CVector2<float>(1, 1), 2, nullptr, false, false));
    // An unknown kind is refused without leaving an empty body behind in the world.
    EXPECT_EQ(bodies, World().GetBodyCount());
}

TEST_F(WorldTest, LineAndPolygonBodiesAreCutIntoAtMost64Shapes)
{
    std::vector<CVector2<float> > line;
    // A zigzag of 100 points has 99 segments, well above the limit of 64 shapes.
    for (int i = 0; i < 100; ++i) line.push_back(CVector2<float>(0.1f * i, 0.05f * (i % 2)));
    CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr);
    b2Body* body = impl->CreateLineBody(CVector2<float>(0, 0), 0, line, bridge, false, false);
    ASSERT_NE(nullptr, body);
    int fixtures = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(64, fixtures);
    EXPECT_EQ(3, bridge->GetObjectType());

    // A square outline: two triangles; a straight "outline" has none and
    // falls back to line boxes.
    b2Body* square = impl->CreatePolygonBody(CVector2<float>(5, 0), 0,
                                             {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 2, nullptr, false, false);
    ASSERT_NE(nullptr, square);
    // The square is 2 by 2, so at density 1 a mass of 4 shows that the two triangles cover it
    // once, without gap or overlap.
    EXPECT_NEAR(4.0f, square->GetMass(), 1e-3);
    b2Body* flat = impl->CreatePolygonBody(CVector2<float>(5, 5), 0, {{-1, 0}, {0, 0}, {1, 0}}, 2, nullptr, false, false);
    ASSERT_NE(nullptr, flat);
    EXPECT_EQ(b2Shape::e_polygon, flat->GetFixtureList()->GetType());
}

// Random and degenerate input never reaches Box2D unchecked: every body
// either builds or is refused with a log line, and the world steps on.
TEST_F(WorldTest, RandomAndDegenerateShapesBuildOrAreRefusedWithALogLine)
{
    kest_test::CLogCapture log;
    // A fixed seed repeats the sequence, so a case number from a failure message can be run again
    // with the same build.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> coordinate(-3, 3), tiny(-0.004f, 0.004f), unit(0, 1);
    const float specials[] = {0, -0.0f, 1e-6f, -1, 1e7f, NaN, std::numeric_limits<float>::infinity()};
    auto Special = [&] { return specials[random() % (sizeof(specials) / sizeof(specials[0]))]; };
    // Makes one point in the given style. The points made so far are passed in for style 3, which
    // repeats one of them and falls back to the origin when there is none.
    auto Point = [&](int style, const std::vector<CVector2<float> >& so_far) {
        switch (style) {
        case 0: return CVector2<float>(coordinate(random), coordinate(random));
        case 1: return CVector2<float>(tiny(random), tiny(random));                       // tiny
        case 2: return CVector2<float>(coordinate(random), 0.5f);                         // collinear
        case 3: return so_far.empty() ? CVector2<float>(0, 0) : so_far[random() % so_far.size()];  // duplicates
        case 4: return CVector2<float>(unit(random) < 0.5f ? Special() : coordinate(random), Special());
        case 5: return CVector2<float>(40 + tiny(random) * 4, 40 + tiny(random) * 4);  // small, far from the centre
        default: return CVector2<float>(0, 0);
        }
    };

    int built = 0, refused = 0, massSkips = 0;
    for (int i = 0; i < 3000; ++i) {
        const int style = static_cast<int>(random() % 6);
        std::vector<CVector2<float> > points;
        // From 0 to 11 points, so empty lists and lists too short for an outline occur as well.
        const int count = static_cast<int>(random() % 12);
        // One point in five is an ordinary one, which mixes usable and broken points in the same
        // shape.
        for (int k = 0; k < count; ++k) points.push_back(Point(unit(random) < 0.8f ? style : 0, points));
        const CVector2<float> at(style == 4 && unit(random) < 0.3f ? Special() : coordinate(random), coordinate(random));
        const bool isStatic = unit(random) < 0.3f;
        CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr);
        // Adds up the messages of the previous case, so it has to come before the clear. The clear
        // makes sure that the refusal line looked for below was written by this case.
        massSkips += log.Count("too small to turn");
        log.Clear();
        b2Body* body = nullptr;
        switch (i % 3) {
        case 0: body = impl->CreatePolygonBody(at, Special(), points, 2, bridge, isStatic, true); break;
        case 1: body = impl->CreateLineBody(at, 0, points, bridge, isStatic, true); break;
        default: {
            // The first point doubles as the size, so negative, tiny and non-finite sizes are
            // tried too.
            const CVector2<float> size = points.empty() ? CVector2<float>(Special(), Special()) : points[0];
            body = impl->CreateSimpleBody(at, 0, size, static_cast<int>(random() % 2), bridge, isStatic, true);
        }
        }
        if (body) {
            ++built;
            ASSERT_NE(nullptr, body->GetFixtureList());
        } else {
            ++refused;
            delete bridge;
            ASSERT_TRUE(log.Has("CPhysicsTask::CreateBody() - refused", kest::LOG_ERROR))
                << "case " << i << " was refused without a log line";
        }
        // Steps the world with the last hundred cases in it and then empties it. The final case,
        // 2999, also ends a batch, so no body goes without a step.
        if (i % 100 == 99) {
            myTask->Update(0.016f);
            myTask->Clear();
        }
    }
    // These lower bounds keep the test meaningful: a factory that refused everything, or accepted
    // everything, would otherwise pass the loop.
    EXPECT_GT(built, 300);
    EXPECT_GT(refused, 300);
    EXPECT_GT(massSkips, 0) << "shapes that would leave a body no inertia were met and skipped";
}
