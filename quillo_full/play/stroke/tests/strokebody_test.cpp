// The whole road from synthetic mouse strokes to bodies of a headless level
// world.
#include "quillo_full/play/stroke/strokebody.h"

#include "quillo_full/play/stroke/tests/strokes.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using quillo::CRecognizedShape;
using quillo::CStrokeFlags;
using quillo::CStrokeResult;
using quillo::GetBridge;
using quillo_test::Drawn;
using quillo_test::Pixels;

namespace {

// The comma expression runs the set-up call while this file's globals are initialised, before the
// test bodies run; the bool only carries the call.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// World units in one screen pixel, so that tolerances below can be given in pixels.
const float PIXEL = 1.0f / 32;

// Screen pixels of a world point at the default camera.
CVector2<float> Screen(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

// Box2D keeps a body's fixtures as a linked list, so counting them means walking it.
int FixtureCount(const b2Body* body)
{
    int n = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// GoogleTest makes a new fixture object for each test, so each starts with its own ground. World y
// grows downwards: the ground is centred at y = 4 and 2 high, which puts its top at 4 - 1 = 3, and
// strokes drawn at smaller y fall onto it.
class StrokeTest : public quillo_test::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The ground: its top at y = 3.
        myGround = Box(CVector2<float>(0, 4), CVector2<float>(40, 2), true, "ground");
    }

    // Draws the corners with the default 3-pixel step and the hand shake. Tests that need another
    // step call AddStrokeToWorld themselves.
    CStrokeResult Add(const Pixels& corners, CStrokeFlags flags = CStrokeFlags())
    {
        return quillo::AddStrokeToWorld(*myTask, Drawn(corners), flags, quillo::GameStrokeSettings());
    }

    // Owned by the Box2D world. The random test clears the task and must then build the ground
    // again and store the new pointer here.
    b2Body* myGround = nullptr;
};

} // namespace

TEST_F(StrokeTest, AnUprightSquareBecomesARemoveableBoxThatFallsAndRests)
{
    // The corner (-2, -4) is pixel (448, 456), and 100 pixels are 100 / 32 = 3.125 units, so the
    // box reaches down to y = -0.875 and has 3.875 units to fall.
    const CStrokeResult result = Add(quillo_test::Square(Screen(-2, -4), 100));
    ASSERT_EQ(CStrokeResult::BODY, result.outcome);
    b2Body* box = result.body;
    EXPECT_EQ(b2_dynamicBody, box->GetType());
    EXPECT_EQ(1, FixtureCount(box));
    EXPECT_EQ("removeable", GetBridge(box)->myName);
    EXPECT_EQ(0, GetBridge(box)->GetObjectType());
    // Read before the first step, because Box2D later stretches this box over the body's movement
    // during a step.
    const b2AABB bounds = box->GetFixtureList()->GetAABB(0);
    EXPECT_NEAR(3.125f, bounds.upperBound.x - bounds.lowerBound.x, 0.1f);
    EXPECT_NEAR(3.125f, bounds.upperBound.y - bounds.lowerBound.y, 0.1f);

    Steps(240);
    EXPECT_NEAR(3 - 3.125f / 2, box->GetPosition().y, 0.05f) << "rests on the ground";
    EXPECT_LT(box->GetLinearVelocity().Length(), 0.05f);
    // The sine ignores whole turns that the accumulated body angle may hold.
    EXPECT_NEAR(0, std::sin(box->GetAngle()), 0.02f);
}

TEST_F(StrokeTest, AStaticSquareStaysWhereItWasDrawn)
{
    CStrokeFlags flags;
    flags.isStatic = true;
    const CStrokeResult result = Add(quillo_test::Square(Screen(-2, -4), 100), flags);
    ASSERT_EQ(CStrokeResult::BODY, result.outcome);
    const b2Vec2 start = result.body->GetPosition();
    Steps(60);
    EXPECT_EQ(b2_staticBody, result.body->GetType());
    // Exact equality is meant: a static body is not moved by the solver, so not even rounding may
    // creep in.
    EXPECT_EQ(start, result.body->GetPosition());
    EXPECT_EQ(0, result.body->GetFixtureList()->GetDensity());
}

TEST_F(StrokeTest, AConcaveLBecomesConvexPiecesThatCoverTheStroke)
{
    // A 4 by 4 square whose upper right 2.5 by 2.5 corner is missing; the inner corner at (-1.5,
    // -1.5) makes it concave.
    const Pixels corners = {Screen(-3, -4), Screen(-1.5f, -4), Screen(-1.5f, -1.5f), Screen(1, -1.5f),
                            Screen(1, 0),   Screen(-3, 0),     Screen(-3, -4)};
    const quillo::CMousePath path = Drawn(corners, 9);
    EXPECT_GE(path.PathPoints.size() + path.SimplifiedPathPoints.size(), 10u);
    const CStrokeResult result = quillo::AddStrokeToWorld(*myTask, path, CStrokeFlags(), quillo::GameStrokeSettings());
    ASSERT_EQ(CStrokeResult::BODY, result.outcome);
    ASSERT_EQ(CRecognizedShape::POLYGON, result.shape.kind);
    b2Body* body = result.body;
    EXPECT_EQ(2, GetBridge(body)->GetObjectType());
    // A Box2D polygon must be convex, so an L needs at least two of them.
    ASSERT_GE(FixtureCount(body), 2);

    b2AABB all;
    // Starts inside out, so the first Combine simply takes over that fixture's box.
    all.lowerBound.Set(1e9f, 1e9f);
    all.upperBound.Set(-1e9f, -1e9f);
    float area = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        ASSERT_EQ(b2Shape::e_polygon, f->GetType());
        const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(f->GetShape());
        b2MassData mass;
        // With density 1 the mass equals the area. The sum therefore shows both gaps between the
        // pieces and overlaps, which would count twice.
        polygon->ComputeMass(&mass, 1);
        EXPECT_GT(mass.mass, 0);
        area += mass.mass;
        // Convex: every turn the same way.
        for (int i = 0; i < polygon->m_count; ++i) {
            const b2Vec2 a = polygon->m_vertices[i], b = polygon->m_vertices[(i + 1) % polygon->m_count],
                         c = polygon->m_vertices[(i + 2) % polygon->m_count];
            // A positive cross product is a counter-clockwise turn, the winding Box2D polygons
            // use; the modulo closes the loop over the last vertices.
            EXPECT_GT(b2Cross(b - a, c - b), 0);
        }
        all.Combine(f->GetAABB(0));
    }
    // Box2D's polygon skin (0.01) widens every fixture's box a little.
    const float skin = b2_polygonRadius;
    EXPECT_NEAR(-3, all.lowerBound.x + skin, 2 * PIXEL);
    EXPECT_NEAR(-4, all.lowerBound.y + skin, 2 * PIXEL);
    EXPECT_NEAR(1, all.upperBound.x - skin, 2 * PIXEL);
    EXPECT_NEAR(0, all.upperBound.y - skin, 2 * PIXEL);
    // 16 - 6.25 = 9.75, well away from the 16 that a filled bounding box would give.
    EXPECT_NEAR(4 * 4 - 2.5f * 2.5f, area, 0.3f) << "the L's area, not its box's";
}

TEST_F(StrokeTest, AClosedCircleAroundTheBallBecomesAHollowRingThatKeepsIt)
{
    myTask->AddBall(CVector2<float>(0, 1));
    b2Body* ball = Probe().FindBall();
    ASSERT_NE(nullptr, ball);
    kest_test::CLogCapture log;
    // 64 pixels make a radius of 2 units around the ball's own position, so the ball lies well
    // inside the stroke.
    const CStrokeResult result = Add(quillo_test::Circle(Screen(0, 1), 64));
    ASSERT_EQ(CStrokeResult::BODY, result.outcome);
    ASSERT_EQ(CRecognizedShape::CIRCLE, result.shape.kind);
    EXPECT_TRUE(log.Has("There was something inside: doing a 1", kest::LOG_DEBUG));
    b2Body* ring = result.body;
    EXPECT_GT(FixtureCount(ring), 8) << "a chain of line boxes";
    EXPECT_EQ(1, GetBridge(ring)->GetObjectType()) << "a hollow circle keeps its type";

    Steps(120);
    const b2Vec2 centre = ring->GetWorldPoint(b2Vec2(0, 0));
    // The ball's centre can be off the ring's centre by at most the ring's radius less the ball's,
    // 2 - 0.75 = 1.25, before it pokes through the line.
    EXPECT_LT((ball->GetPosition() - centre).Length(), 2.0f - 0.75f) << "the ball is still inside";

    // With the option off the same stroke is a filled circle.
    quillo_test::Gameplay().physicsDoHollowObjectsIfSomethingIsInside = false;
    // Clearing takes the first ring and ball away, so a new ball has to be added before the stroke
    // is drawn again.
    myTask->Clear();
    myTask->AddBall(CVector2<float>(0, 1));
    const CStrokeResult filled = Add(quillo_test::Circle(Screen(0, 1), 64));
    ASSERT_EQ(CStrokeResult::BODY, filled.outcome);
    ASSERT_EQ(1, FixtureCount(filled.body));
    EXPECT_EQ(b2Shape::e_circle, filled.body->GetFixtureList()->GetType());
}

TEST_F(StrokeTest, AnOpenStrokeBecomesALineChainAndARopeStrokeLinkedPieces)
{
    const Pixels vee = {Screen(-4, -3), Screen(-1, 0), Screen(2, -3)};
    const CStrokeResult line = Add(vee);
    ASSERT_EQ(CStrokeResult::BODY, line.outcome);
    EXPECT_EQ(CRecognizedShape::LINE, line.shape.kind);
    EXPECT_EQ(3, GetBridge(line.body)->GetObjectType());
    // Each pair of neighbouring outline points gives one fixture, hence one fewer than there are
    // points.
    EXPECT_EQ(static_cast<int>(line.shape.outline.size()) - 1, FixtureCount(line.body));

    CStrokeFlags rope;
    rope.rope = true;
    // Taken before the rope is added, so the check below counts only the rope's own joints: 12
    // pieces have 11 gaps with 2 pivots each, 22 in all.
    const int joints = World().GetJointCount();
    const CStrokeResult pieces = Add({Screen(-6, -6), Screen(6, -6)}, rope);
    ASSERT_EQ(CStrokeResult::ROPE, pieces.outcome);
    // 12 units at the default piece length of 1.
    ASSERT_EQ(12u, pieces.rope.size());
    EXPECT_EQ(joints + 2 * 11, World().GetJointCount()) << "two pivots between neighbours";
    for (size_t i = 1; i < pieces.rope.size(); ++i) {
        EXPECT_EQ(pieces.rope[i - 1], GetBridge(pieces.rope[i])->GetPreviousLink());
        EXPECT_EQ(pieces.rope[i], GetBridge(pieces.rope[i - 1])->GetNextLink());
        // Fixtures that share a negative group index do not collide in Box2D, so neighbouring
        // pieces can overlap at their pivots.
        EXPECT_EQ(-3, pieces.rope[i]->GetFixtureList()->GetFilterData().groupIndex);
    }
    Steps(30);
    // Neighbouring centres start about 1 unit apart; the rest is slack for joints that give a
    // little under load.
    EXPECT_LT((pieces.rope[0]->GetPosition() - pieces.rope[1]->GetPosition()).Length(), 1.3f) << "still linked";
}

// Thousands of random strokes through the whole road: every one ends in a
// body, a rope, a pin-sized stroke or a refusal with its log line, and the
// world keeps stepping.
TEST_F(StrokeTest, RandomStrokesAlwaysEndInABodyAPinOrARefusal)
{
    // The fixed seed repeats the same strokes on each run of a build. Adding or removing a draw
    // shifts all the strokes after it.
    std::mt19937 random(24);
    std::uniform_real_distribution<float> unit(0, 1);
    auto Coordinate = [&](float low, float high) { return low + (high - low) * unit(random); };
    // Indexed directly by the outcome's value, so a new outcome needs another slot.
    int outcomes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 2500; ++i) {
        Pixels points;
        int style = static_cast<int>(random() % 6);
        // Long strokes cost most: one in eight of their turns.
        if (style == 4 && random() % 8 != 0) style = 0;
        const CVector2<float> start(Coordinate(100, 900), Coordinate(100, 500));
        switch (style) {
        case 0:  // scribble
            for (int k = 0, n = 3 + static_cast<int>(random() % 30); k < n; ++k)
                points.push_back(start + CVector2<float>(Coordinate(-150, 150), Coordinate(-150, 150)));
            break;
        case 1: {  // self-crossing loops
            const float r = Coordinate(10, 120);
            for (int k = 0, n = 20 + static_cast<int>(random() % 60); k < n; ++k) {
                const float a = 0.9f * static_cast<float>(k);
                // The sine runs at twice the cosine's angle, which traces a figure of eight, while
                // 2 pixels of drift a point keep the loops from lying on top of each other.
                points.push_back(start + CVector2<float>(r * std::cos(a) + 2.0f * k, r * std::sin(2 * a)));
            }
            break;
        }
        case 2:  // straight pixel lines
            points = {start, start + (unit(random) < 0.5f ? CVector2<float>(Coordinate(-300, 300), 0)
                                                          : CVector2<float>(0, Coordinate(-300, 300)))};
            break;
        case 3:  // two identical points
            // Drawn takes at least one step even over no distance and leaves the last step
            // unshaken, so the path is fed exactly the same point twice.
            points = {start, start};
            break;
        case 4:  // very long strokes
            // A wandering spiral of thousands of captured points.
            for (int k = 0, n = 1000 + static_cast<int>(random() % 3000); k < n; ++k) {
                // A turn takes about 157 points and widens the radius by about 8 pixels.
                const float r = 20 + 0.05f * k, a = 0.04f * k;
                points.push_back(start + CVector2<float>(r * std::cos(a), r * std::sin(a) + 3 * std::sin(0.7f * k)));
            }
            break;
        default:  // closed shapes of any size, some tiny
            points = quillo_test::Circle(start, Coordinate(0.5f, 150), 5 + static_cast<int>(random() % 40));
            break;
        }
        CStrokeFlags flags;
        flags.isStatic = unit(random) < 0.2f;
        flags.rope = unit(random) < 0.1f;
        // A new capture for each stroke, so a refusal cannot pass on the log line of an earlier
        // one.
        kest_test::CLogCapture log;
        const CStrokeResult result = quillo::AddStrokeToWorld(*myTask, Drawn(points, Coordinate(1, 12)), flags,
                                                               quillo::GameStrokeSettings());
        ++outcomes[result.outcome];
        switch (result.outcome) {
        case CStrokeResult::BODY: ASSERT_NE(nullptr, result.body) << i; break;
        case CStrokeResult::ROPE: ASSERT_FALSE(result.rope.empty()) << i; break;
        case CStrokeResult::PIN: break;
        case CStrokeResult::REFUSED:
            // An overloaded world refuses silently (the overload has its own message).
            ASSERT_TRUE(Probe().IsOverloaded() || log.Has("refused") || log.Has("No AddObject called") ||
                        log.Has("no rope"))
                << i << " style " << style;
            break;
        }
        // Up to ten strokes pile up together; the step comes before the clearing so that it still
        // moves them.
        if (i % 10 == 9) Steps(1);
        // An overloaded world is cleared at once, as it would go on refusing the strokes that
        // follow.
        if (i % 10 == 9 || Probe().IsOverloaded()) {
            myTask->Clear();
            myGround = Box(CVector2<float>(0, 4), CVector2<float>(40, 2), true, "ground");
        }
    }
    // Lower bounds that keep the test from passing when nearly all strokes are refused. With a
    // tenth of the strokes flagged as ropes, about 250 are tried and more than 50 must succeed.
    EXPECT_GT(outcomes[CStrokeResult::BODY], 1000);
    EXPECT_GT(outcomes[CStrokeResult::ROPE], 50);
    EXPECT_GT(outcomes[CStrokeResult::PIN], 10);
}
