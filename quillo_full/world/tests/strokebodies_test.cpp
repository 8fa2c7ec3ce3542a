/*
 * Checks how drawn shapes become Box2D bodies: which are refused, which come out filled, hollow or
 * as lines, and how ropes are cut into pieces. Each test hands points or a size to the world, then
 * reads the result from the returned bodies, the world's own counts and the captured log. A null
 * body is the sign of a refusal. The limits met here are 64 boxes a body, 512 overlapping pairs
 * for a new object and the overflow flag that stops adding altogether.
 */
#include "worldimpltesting.h"

#include "quillo_full/world/objects/bodyqueries.h"

#include <algorithm>
#include <cmath>

using quillo::GetBridge;
using WorldTest = quillo_test::WorldImplTest;

namespace {

// The comma operator runs UseWorldEnvironment() while the program's globals are set up, ahead of
// main(), and drops its result; the bool exists only to give that call a place.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

typedef std::vector<CVector2<float> > Points;

int FixtureCount(const b2Body* body)
{
    int n = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// The ring stays open, as the first point isn't repeated at the end. Ring(2, 24) steps by 15
// degrees and stops at 345, so its 24 points have 23 segments between them.
Points Ring(float radius, int n)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.push_back(CVector2<float>(radius * std::cos(6.2831853f * i / n), radius * std::sin(6.2831853f * i / n)));
    return p;
}

} // namespace

TEST_F(WorldTest, AddObjectRefusesSizesOf003OrLessWithItsDebugLines)
{
    struct Case
    {
        CVector2<float> size;
        bool built;
        bool fromHell;
    };
    // The bound holds for each side by itself: 0.03 in either direction is refused and 0.031 is
    // built. Only the size that is zero both ways also gets the second log line; {0, 1} is refused
    // with the first alone.
    const Case cases[] = {{{0.03f, 1}, false, false}, {{0.031f, 1}, true, false}, {{1, 0.03f}, false, false},
                          {{0, 0}, false, true},      {{0, 1}, false, false}};
    for (const Case& c : cases) {
        kest_test::CLogCapture log;
        b2Body* body = myTask->AddObject(CVector2<float>(0, 0), 0, c.size, 0, false, true, {});
        EXPECT_EQ(c.built, body != nullptr) << c.size.x << " x " << c.size.y;
        EXPECT_EQ(!c.built, log.Has("No AddObject called, because: ", kest::LOG_DEBUG)) << c.size.x;
        EXPECT_EQ(c.fromHell, log.Has("Object from hell", kest::LOG_DEBUG)) << c.size.x;
    }
    // A circle of size (2, 5) has radius 1; removeable gives the id.
    b2Body* circle = myTask->AddObject(CVector2<float>(5, 0), 0, CVector2<float>(2, 5), 1, false, true, {});
    ASSERT_NE(nullptr, circle);
    EXPECT_FLOAT_EQ(1, circle->GetFixtureList()->GetShape()->m_radius);
    EXPECT_EQ("removeable", GetBridge(circle)->myName);
    EXPECT_EQ(1, GetBridge(circle)->GetObjectType());
    // Too few points for a polygon or a line: nothing.
    EXPECT_EQ(nullptr, myTask->AddPolygonObject(CVector2<float>(0, 0), 0, {{0, 0}, {1, 1}}, 2, false, false));
    EXPECT_EQ(nullptr, myTask->AddLineObject(CVector2<float>(0, 0), 0, {{0, 0}}, 3, false, false));
    // An overloaded world adds nothing.
    kest::physics::b2SetPairOverflow(true);
    EXPECT_EQ(nullptr, myTask->AddObject(CVector2<float>(0, 0), 0, CVector2<float>(1, 1), 0, false, true, {}));
}

TEST_F(WorldTest, HollowOnlyAroundABodyAndNeverAroundAUserPin)
{
    Box(CVector2<float>(0, 0), CVector2<float>(0.5f, 0.5f), false);
    const Points ring = Ring(2, 24);
    b2Body* hollow = myTask->AddPolygonObject(CVector2<float>(0, 0), 0, ring, 2, false, true);
    ASSERT_NE(nullptr, hollow);
    EXPECT_EQ(23, FixtureCount(hollow)) << "line boxes, the last point not joined to the first";
    EXPECT_EQ(3, GetBridge(hollow)->GetObjectType());

    b2Body* solid = myTask->AddPolygonObject(CVector2<float>(10, 0), 0, ring, 2, false, true);
    ASSERT_NE(nullptr, solid);
    EXPECT_EQ(2, GetBridge(solid)->GetObjectType()) << "nothing inside: triangles";

    impl->myUserPins->AddPin(CVector2<float>(20.5f, 0), kest::CSpritePtr());
    Box(CVector2<float>(20, 0), CVector2<float>(0.5f, 0.5f), false);
    // A body stands inside the ring here too, so it is the pin, 0.5 from the centre, that decides
    // for one filled fixture.
    b2Body* aroundPin = myTask->AddObject(CVector2<float>(20, 0), 0, CVector2<float>(4, 4), 0, false, true, ring);
    ASSERT_NE(nullptr, aroundPin);
    EXPECT_EQ(1, FixtureCount(aroundPin)) << "a pin inside: a filled box";

    myTask->SetEditorMode(true);
    b2Body* inEditor = myTask->AddPolygonObject(CVector2<float>(0, 0), 0, ring, 2, false, true);
    EXPECT_EQ(2, GetBridge(inEditor)->GetObjectType()) << "the editor's option is off by default";
    myTask->SetEditorMode(false);
}

TEST_F(WorldTest, DrawnObjectsGoToTheBallTrackerOutsideTheEditorAndOntoPins)
{
    const size_t before = impl->myBallTracker.GetDrawnObjects().size();
    myTask->AddObject(CVector2<float>(3, 4), 0, CVector2<float>(1, 1), 0, false, true, {});
    ASSERT_EQ(before + 1, impl->myBallTracker.GetDrawnObjects().size());
    EXPECT_FLOAT_EQ(5, impl->myBallTracker.GetDrawnObjects().back().distance);
    myTask->SetEditorMode(true);
    myTask->AddObject(CVector2<float>(3, 4), 0, CVector2<float>(1, 1), 0, false, true, {});
    EXPECT_EQ(before + 1, impl->myBallTracker.GetDrawnObjects().size());
    myTask->SetEditorMode(false);

    // A pin on a first body takes a new body drawn over it.
    b2Body* first = Box(CVector2<float>(10, 0), CVector2<float>(2, 2), false);
    quillo::CUserPin* pin = impl->myUserPins->AddPinOnBody(CVector2<float>(10.5f, 0), first, kest::CSpritePtr());
    const int joints = World().GetJointCount();
    // This body reaches from x = 10 to 12 and so covers the pin at 10.5, which joins it to the
    // first body. The joint must not let the two collide, as they overlap from 10 to 11 and would
    // push each other apart.
    b2Body* second = myTask->AddObject(CVector2<float>(11, 0), 0, CVector2<float>(2, 1), 0, false, true, {});
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(joints + 1, World().GetJointCount());
    ASSERT_EQ(1u, pin->joints.size());
    EXPECT_FALSE(pin->joints[0]->GetCollideConnected());
    myTask->AddObject(CVector2<float>(30, 0), 0, CVector2<float>(1, 1), 0, false, true, {});
    EXPECT_EQ(joints + 1, World().GetJointCount()) << "far from the pin";
}

// A long stroke is solid over its whole length: the 64 boxes a body may
// hold are spread over it, with no error line for the player's scribble.
TEST_F(WorldTest, LinesOfMoreThan64SegmentsSpreadTheir64BoxesOverTheWholeLine)
{
    // 65 points make exactly 64 segments, which just fit; 66 is the first length with more
    // segments than boxes, and 300 leaves 299 segments to 64 boxes.
    for (int points : {65, 66, 300}) {
        Points line;
        for (int i = 0; i < points; ++i) line.push_back(CVector2<float>(0.1f * i, 0.03f * (i % 2)));
        kest_test::CLogCapture log;
        b2Body* body = myTask->AddLineObject(CVector2<float>(0, 0), 0, line, 3, false, false);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(64, FixtureCount(body)) << points;
        float right = -1e9f;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            right = std::max(right, f->GetAABB(0).upperBound.x);
        // Keeping just the first 64 segments would end the body near x = 6.4. For 300 points the
        // last one is at 29.9, so the right edge must lie beyond 29.85.
        EXPECT_GT(right, 0.1f * (points - 1) - 0.05f) << points;
        EXPECT_EQ(log.Count("", kest::LOG_ERROR) + log.Count("", kest::LOG_WARNING), 0) << points;
    }
    // The triangulator sees the first 64 points of a 70-point outline.
    const HGRD_TriangleData triangles = quillo::TriangulateOutline(Ring(2, 70));
    EXPECT_GT(triangles.myCount, 0);
    for (int t = 0; t < triangles.myCount; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_LT(triangles.myTriangles[t][k], 64);
}

// A stroke whose body would overlap another in thousands of pairs (a tight
// spiral over a spiral) is refused with a log line, so no step takes long;
// a stroke over it that touches in a few pairs is made.
TEST_F(WorldTest, AStrokeOverlappingInThousandsOfPairsIsRefused)
{
    // 2000 points at 0.0628 radians make nearly 20 turns, while the radius grows from 0.2 to about
    // 3.2. With 64 boxes a body, two such strokes could meet in up to 64 * 64 = 4096 pairs, far
    // above the 512 allowed.
    Points spiral;
    for (int i = 0; i < 2000; ++i) {
        const float turn = 0.0628f * i, radius = 0.2f + 0.0015f * i;
        spiral.push_back(CVector2<float>(radius * std::cos(turn), radius * std::sin(turn)));
    }
    b2Body* first = myTask->AddLineObject(CVector2<float>(0, -5), 0, spiral, 3, false, true);
    ASSERT_NE(nullptr, first);
    kest_test::CLogCapture log;
    EXPECT_EQ(nullptr, myTask->AddLineObject(CVector2<float>(0.05f, -5), 0, spiral, 3, false, true));
    EXPECT_TRUE(log.Has("A drawn object overlapping in 512 or more pairs is refused", kest::LOG_WARNING));
    int bodies = 0;
    for (b2Body* body = World().GetBodyList(); body; body = body->GetNext()) ++bodies;
    myTask->Update(quillo::CPhysicsTask::STEP_SECONDS);
    EXPECT_LT(World().GetContactCount(), 512);

    // The box starts at x = 3 and the spiral's outermost turn reaches about 3.2, so they share
    // only a narrow strip.
    EXPECT_NE(nullptr, myTask->AddObject(CVector2<float>(3.5f, -5), 0, CVector2<float>(1, 1), 0, false, true, {}));
    int after = 0;
    for (b2Body* body = World().GetBodyList(); body; body = body->GetNext()) ++after;
    EXPECT_EQ(bodies + 1, after);
}

// The first piece of a long stroke, short and far from the body's centre,
// is kept: it follows the pieces that carry the body's turning.
TEST_F(WorldTest, AShortFirstPieceFarFromTheCentreIsKept)
{
    // The first of the five segments is 0.01 long and about 20 from the origin. Box2D moves the
    // summed inertia to the centre of mass by subtracting mass times squared distance, and for
    // such a piece alone rounding could leave nothing above zero.
    const Points line = {{-20, 0}, {-19.99f, 0}, {-10, 0.5f}, {0, 0}, {10, 0.5f}, {20, 0}};
    kest_test::CLogCapture log;
    b2Body* body = myTask->AddLineObject(CVector2<float>(0, 0), 0, line, 3, false, false);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(5, FixtureCount(body));
    EXPECT_FALSE(log.Has("too small to turn"));
    EXPECT_GT(body->GetInertia(), 0);
}

TEST_F(WorldTest, RopePiecesAreChordsOfTheirLength)
{
    struct Case
    {
        const char* what;
        Points points;
        float length;
        size_t pieces;
    };
    // The count is the number of whole pieces that fit, the rest being dropped: 10.5 gives 10 and
    // 0.9 gives none. The line with a corner is 3 + 3 = 6 long and gets 6 pieces.
    const Case cases[] = {
        {"10.5 piece lengths", {{0, 0}, {10.5f, 0}}, 1, 10},
        {"shorter than one piece", {{0, 0}, {0.9f, 0}}, 1, 0},
        {"a length of 0", {{0, 0}, {5, 0}}, 0, 0},
        {"a negative length", {{0, 0}, {5, 0}}, -1, 0},
        {"a right angle", {{0, 0}, {3, 0}, {3, 3}}, 1, 6},
    };
    for (const Case& c : cases) {
        kest_test::CLogCapture log;
        const std::vector<quillo::CRopePiece> pieces =
            quillo::MakeRopePieceShapes(c.points, CVector2<float>(c.length, 0.1f), 0.9f, 0.5f, 0.2f);
        EXPECT_EQ(c.pieces, pieces.size()) << c.what;
        if (c.length <= 0) {
            EXPECT_TRUE(log.Has("MakeRopePieceShapes() - no rope", kest::LOG_ERROR)) << c.what;
        }
        for (const quillo::CRopePiece& piece : pieces) {
            // A piece is longer than its share of the line: for length 1 the half extent is 0.5 +
            // 0.2 = 0.7, so neighbours overlap. The thickness isn't halved; 0.1 is the half extent
            // itself.
            EXPECT_FLOAT_EQ(c.length / 2 + 0.2f, piece.box.halfExtents.x) << c.what;
            EXPECT_FLOAT_EQ(0.1f, piece.box.halfExtents.y) << c.what;
            EXPECT_FLOAT_EQ(0, piece.box.restitution);
        }
    }
    const std::vector<b2Body*> rope = impl->CreateRopePieces(CVector2<float>(0, -5), {{0, 0}, {4, 0}}, -3);
    ASSERT_EQ(4u, rope.size());
    EXPECT_NEAR(0.5f, rope[0]->GetPosition().x, 1e-5);
    EXPECT_NEAR(-5, rope[0]->GetPosition().y, 1e-5);
    EXPECT_EQ(6, World().GetJointCount());
    // Box2D puts a new joint at the head of the list, so this looks at the last joint made for the
    // rope.
    EXPECT_TRUE(impl->GetBreakableJoints().IsBreakable(World().GetJointList()));
}
