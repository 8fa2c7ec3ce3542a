// The pits of our levels in the level world, as the level files build them.
// "Mind the Gap": the ball, rolling from the start, falls into the first of
// its road's two gaps unless planks lie over both. "Pin and Rope": the drawbridge tied up by its rope
// stands at the pit's near edge; once the rope is erased, as the player does
// with the right button, it falls over the pit onto the floor beyond, where
// the ball can cross. A rope the player draws from pin to pin in "Rope
// Bridge" carries the ball and comes to rest; in "The Swing" a heavy plank
// on the level's pin swings down on the ball, and in "Two Pins" the player's
// own pins hold a plank. In "Ring Ride" a ring drawn round the ball carries
// it; the road of "Far Shore" runs on past the screen to the cannon's hole;
// the rope of "Breaking Point" breaks under its door once both props are
// gone. Every level of ours comes to rest.
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "quillo_full/world/bridge/graphicsbridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

class DrawbridgeTest : public quillo_test::WorldTest
{
protected:
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) myTask->Update(0.016f);
    }

    // Steps until every body sleeps, at most limit; the steps taken.
    int StepsToSleep(int limit)
    {
        for (int step = 1; step <= limit; ++step) {
            Steps(1);
            if (AwakeBodies() == 0) return step;
        }
        return limit + 1;
    }
    int AwakeBodies()
    {
        int awake = 0;
        for (b2Body* body = World().GetBodyList(); body; body = body->GetNext())
            awake += body->GetType() != b2_staticBody && body->IsAwake();
        return awake;
    }
    // Steps on while asleep: the bodies (and so every picture the bridges
    // place) that moved.
    int MovedOver(int steps)
    {
        std::map<b2Body*, std::pair<b2Vec2, float> > before;
        for (b2Body* body = World().GetBodyList(); body; body = body->GetNext())
            before[body] = {body->GetPosition(), body->GetAngle()};
        Steps(steps);
        int moved = 0;
        for (b2Body* body = World().GetBodyList(); body; body = body->GetNext())
            moved += before.count(body) == 0 || !(before[body].first == body->GetPosition()) ||
                     before[body].second != body->GetAngle();
        return moved;
    }

    // The one movable body that is neither the ball nor a rope piece.
    b2Body* Plank()
    {
        b2Body* found = nullptr;
        for (b2Body* body = World().GetBodyList(); body; body = body->GetNext()) {
            const quillo::CQuilloGraphicsBridge* bridge = quillo::GetBridge(body);
            if (body->GetType() != b2_dynamicBody || !bridge) continue;
            if (bridge->myName == "da_ball" || bridge->myName.find("da_rope") != std::string::npos) continue;
            EXPECT_EQ(found, nullptr) << "a second plank";
            found = body;
        }
        return found;
    }
};

TEST_F(DrawbridgeTest, TheBallCrossesTheGapsOnlyOverPlanks)
{
    for (bool planks : {false, true}) {
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/mind_the_gap.xml");
        b2Body* ball = myTask->FindBodyById("da_ball");
        ASSERT_NE(ball, nullptr);
        // The planks the player lays over the gaps (x -4 to 0 and 8 to 12),
        // the first rising to its higher far edge, the second falling.
        if (planks) {
            ASSERT_NE(myTask->AddObject(CVector2<float>(-1.95f, -4.2f), -0.044f, CVector2<float>(4.8f, 0.18f), 0, false,
                                        true, {}),
                      nullptr);
            ASSERT_NE(myTask->AddObject(CVector2<float>(10.05f, -1.85f), 0.044f, CVector2<float>(4.8f, 0.18f), 0, false,
                                        true, {}),
                      nullptr);
        }
        Steps(900);
        EXPECT_EQ(myTask->IsLevelFinished(), planks) << planks;
        if (!planks) {
            EXPECT_GT(ball->GetPosition().y, 3.0f) << "the ball should lie on the floor under the gaps";
        }
    }
}

TEST_F(DrawbridgeTest, StandsOnItsRopeAndLiesOverThePitOnceTheRopeIsErased)
{
    myTask->LoadLevel(std::string(KEST_DATA) + "/levels/pin_and_rope.xml");
    b2Body* plank = Plank();
    ASSERT_NE(plank, nullptr);
    ASSERT_NE(myTask->FindBodyById("removeable_da_rope_1"), nullptr);

    // Four seconds on its rope: it still stands at the pit's edge (x 6) and
    // leans over the pit.
    Steps(250);
    EXPECT_GT(plank->GetWorldCenter().x, 6.1f);
    EXPECT_LT(plank->GetWorldCenter().x, 7.0f);
    EXPECT_LT(plank->GetWorldCenter().y, 3.5f);

    const b2Vec2 rope = myTask->FindBodyById("removeable_da_rope_1")->GetPosition();
    myTask->EraseAt(CVector2<float>(rope.x, rope.y));
    EXPECT_EQ(myTask->FindBodyById("removeable_da_rope_1"), nullptr);
    Steps(250);
    // Over the pit (x 6 to 9.5), level with the floors.
    EXPECT_GT(plank->GetWorldCenter().x, 7.0f);
    EXPECT_LT(plank->GetWorldCenter().x, 8.5f);
    EXPECT_NEAR(plank->GetWorldCenter().y, 4.7f, 0.2f);
}

// "Rope Bridge": a rope the player draws from the pin on one edge of the
// wide pit to the pin on the other, or two ropes that meet at the pin on
// the middle between, carry the ball over, and then come to rest where they
// hang (a rope laid in pieces cut short of the far pin was pulled straighter
// than straight by its pins and never rested).
TEST_F(DrawbridgeTest, ARopeFromPinToPinCarriesTheBallAndComesToRest)
{
    typedef std::vector<std::pair<CVector2<float>, CVector2<float> > > Ropes;
    const CVector2<float> near(3.3f, 4.4f), middle(8.0f, 5.25f), far(12.7f, 4.4f);
    for (const Ropes& ropes : {Ropes{{near, far}}, Ropes{{near, middle}, {middle, far}}}) {
        SCOPED_TRACE(ropes.size());
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/rope_bridge.xml");
        Steps(30);
        b2Body* ball = myTask->FindBodyById("da_ball");
        ASSERT_NE(ball, nullptr);
        for (const auto& rope : ropes) {
            const std::size_t before = World().GetBodyCount();
            myTask->AddRope(rope.first, 0, {CVector2<float>(0, 0), rope.second - rope.first},
                            kest::CColor<unsigned char>(128, 92, 52, 255), true);
            ASSERT_GT(World().GetBodyCount(), before + 2) << "no rope of pieces";
        }
        std::vector<b2Body*> made;
        for (b2Body* body = World().GetBodyList(); body; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body != ball) made.push_back(body);
        // Held by the pins, the rope hangs over the pit, a little below them.
        Steps(120);
        for (b2Body* body : made) {
            EXPECT_LT(body->GetPosition().y, 6.0f);
            EXPECT_GT(body->GetPosition().x, near.x - 0.1f);
            EXPECT_LT(body->GetPosition().x, far.x + 0.1f);
        }
        ball->SetLinearVelocity(b2Vec2(4, 0));
        for (int i = 0; i < 600 && !myTask->IsLevelFinished(); ++i) Steps(1);
        EXPECT_TRUE(myTask->IsLevelFinished());
        // The ball rolls on between the walls (nothing brakes a rolling
        // ball) and would wake what it rolls over: laid still by the right
        // wall. The rope falls asleep within 20 s and stays still.
        ball->SetTransform(b2Vec2(14.3f, 3.0f), 0);
        ball->SetLinearVelocity(b2Vec2(0, 0));
        ball->SetAngularVelocity(0);
        const auto asleep = [&made]() {
            for (b2Body* body : made)
                if (body->IsAwake()) return false;
            return true;
        };
        for (int i = 0; i < 1250 && !asleep(); ++i) Steps(1);
        EXPECT_TRUE(asleep());
        std::vector<b2Vec2> before;
        for (b2Body* body : made) before.push_back(body->GetPosition());
        Steps(300);
        for (std::size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(made[i]->GetPosition() == before[i]) << i;
    }
}

// "The Swing": the ball lies at the foot of a ramp a kick does not climb.
// A heavy plank drawn from the level's pin out to the left swings down on
// it and knocks it over the ramp to the star; a plank as thin as a bridge
// swings too, but the ball stays.
TEST_F(DrawbridgeTest, AHeavyPlankOnThePinSwingsDownAndKnocksTheBallOut)
{
    for (const float thickness : {0.18f, 0.6f}) {
        SCOPED_TRACE(thickness);
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/hanging_plank.xml");
        Steps(30);
        b2Body* plank = myTask->AddObject(CVector2<float>(-10.7f, -7.5f), 0, CVector2<float>(7.8f, thickness), 0,
                                          false, true, {});
        ASSERT_NE(plank, nullptr);
        for (int i = 0; i < 900 && !myTask->IsLevelFinished(); ++i) Steps(1);
        // Held at its right end by the pin: hanging down from it.
        EXPECT_NEAR(plank->GetWorldCenter().x, -7.0f, 1.5f);
        EXPECT_GT(plank->GetWorldCenter().y, -5.0f);
        EXPECT_EQ(thickness > 0.5f, myTask->IsLevelFinished());
    }
}

// "Ring Ride": a ring drawn round the ball as it rests on its shelf is
// hollow, a chain of line boxes with the ball inside. Set going by a kick,
// it rolls off the shelf and carries the ball down the slope, over the
// grate (slots wider than the ball) and the gap past the screen's edge to
// the star, the ball inside it all the way; wherever about the ball it is
// drawn.
TEST_F(DrawbridgeTest, ARingRoundTheBallCarriesItOverThePit)
{
    const float radius = 3.0f;
    const quillo::GameplayOptions& options = quillo_test::Gameplay();
    for (const float x : {-10.0f, -9.6f, -9.2f}) {
        SCOPED_TRACE(x);
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/ring_ride.xml");
        Steps(30);
        b2Body* ball = myTask->FindBodyById("da_ball");
        ASSERT_NE(ball, nullptr);
        std::vector<CVector2<float> > outline;
        for (int i = 0; i < 48; ++i)
            outline.push_back(radius * CVector2<float>(std::cos(i * 6.2831853f / 48), std::sin(i * 6.2831853f / 48)));
        // Resting on the shelf (its top at y -1.5).
        b2Body* ring = myTask->AddPolygonObject(CVector2<float>(x, -1.53f - radius), 0, outline, 0, false, true, {});
        ASSERT_NE(ring, nullptr);
        int shapes = 0;
        for (b2Fixture* fixture = ring->GetFixtureList(); fixture; fixture = fixture->GetNext()) ++shapes;
        EXPECT_GT(shapes, 20) << "not hollow";
        Steps(30);
        myTask->KickBall(CVector2<float>(options.ballClickForceLinear, 0), options.ballClickForceAngular);
        float furthest = ball->GetPosition().x;
        for (int i = 0; i < 900 && !myTask->IsLevelFinished(); ++i) {
            Steps(1);
            ASSERT_LT((ball->GetPosition() - ring->GetWorldCenter()).Length(), radius)
                << "the ball left the ring, step " << i;
            furthest = std::max(furthest, ball->GetPosition().x);
        }
        EXPECT_TRUE(myTask->IsLevelFinished());
        EXPECT_GT(furthest, 24.4f) << "not over the grate (x 4 to 11.6) and the gap (x 22 to 24.4)";
        EXPECT_LT(ball->GetPosition().y, 7.45f) << "in the gap";
    }
}

// "Far Shore" is wider than the screen (x -16 to 16): over a plank, the
// ball rolls on past the screen's right edge, and the game does not put it
// back on its start on the way, into the hole at x 22 to 26, out of which
// the cannon's blast (as the cannon on the far wall sets it off) throws it
// to the star near the far wall at x 34.
TEST_F(DrawbridgeTest, FarShoresRoadRunsOnPastTheScreensEdgeToTheCannonsHole)
{
    myTask->LoadLevel(std::string(KEST_DATA) + "/levels/far_shore.xml");
    Steps(30);
    ASSERT_NE(myTask->AddObject(CVector2<float>(6.32f, 4.3f), 0, CVector2<float>(5.8f, 0.18f), 0, false, true, {}),
              nullptr);
    Steps(60);
    b2Body* ball = myTask->FindBodyById("da_ball");
    ASSERT_NE(ball, nullptr);
    ball->SetLinearVelocity(b2Vec2(4, 0));
    float furthest = ball->GetPosition().x;
    for (int i = 0; i < 900; ++i) {
        Steps(1);
        ASSERT_GE(ball->GetPosition().x, furthest - 4.5f) << "put back, step " << i;
        furthest = std::max(furthest, ball->GetPosition().x);
    }
    EXPECT_FALSE(myTask->IsLevelFinished());
    EXPECT_GT(ball->GetPosition().x, 22.0f);
    EXPECT_LT(ball->GetPosition().x, 26.0f);
    EXPECT_GT(ball->GetPosition().y, 4.5f) << "not in the hole";
    b2Body* cannon = myTask->FindBodyById("cannon");
    ASSERT_NE(cannon, nullptr);
    EXPECT_GT(cannon->GetPosition().x, 30.0f);
    myTask->AddExplosion(CVector2<float>(22.2f, 6.2f), 2.5f, 1300.0f);
    for (int i = 0; i < 300 && !myTask->IsLevelFinished(); ++i) Steps(1);
    EXPECT_TRUE(myTask->IsLevelFinished());
}

// "Two Pins": the pit runs to the right wall and the level has no pins. A
// plank laid over the floor's edge tips into the pit, one pin the player
// drew on the edge first makes it a hinge that swings down, and only two
// hold it out over the pit, where the ball rolls along it to the star.
TEST_F(DrawbridgeTest, TwoPinsOnTheFloorsEdgeHoldAPlankOutOverThePit)
{
    const kest::CColor<unsigned char> ink(58, 58, 68, 255);
    for (int pins = 0; pins <= 2; ++pins) {
        SCOPED_TRACE(pins);
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/two_pins.xml");
        Steps(30);
        // Just above the floor's top (y 4.5), left of its edge (x 7).
        for (int i = 0; i < pins; ++i) ASSERT_TRUE(myTask->PlaceUserPin(CVector2<float>(5.6f + 1.1f * i, 4.47f), ink));
        b2Body* plank =
            myTask->AddObject(CVector2<float>(9.2f, 4.22f), 0, CVector2<float>(7.6f, 0.18f), 0, false, true, {});
        ASSERT_NE(plank, nullptr);
        Steps(120);
        EXPECT_EQ(pins == 2, plank->GetPosition().y < 4.5f) << "the plank at " << plank->GetPosition().y;
        b2Body* ball = myTask->FindBodyById("da_ball");
        ASSERT_NE(ball, nullptr);
        ball->SetLinearVelocity(b2Vec2(4, 0));
        for (int i = 0; i < 600 && !myTask->IsLevelFinished(); ++i) Steps(1);
        EXPECT_EQ(pins == 2, myTask->IsLevelFinished());
    }
}

// "Breaking Point": the ball waits on an iron door over a hole, hinged at
// the hole's near edge; its far end hangs from the level's rope, which hangs
// in a bow, and stands on two wooden props. With either prop the door stays
// up for good, also with a big box laid on it, and the eraser cannot take
// the rope. With both props erased the door falls until the rope takes it,
// and the jerk breaks a link soon after the second prop went, whichever went
// first and however long after the first (a rope that took the door from
// rest held it, stretched to near its limit, for up to ten seconds before
// it broke); the door swings down and the ball falls to the star.
TEST_F(DrawbridgeTest, TheRopeHoldsBreakingPointsDoorOnlyWithAProp)
{
    const CVector2<float> farProp(8.2f, 3.0f), nearProp(6.1f, 3.0f);
    struct SCase
    {
        const char* name;
        bool box;             // a big box laid on the door first
        int props;            // erased: 0, the far one, or both
        bool nearFirst;       // of both, the one by the hinge first
        int between;          // steps from the first erasure to the second
    };
    const SCase cases[] = {
        {"props kept", false, 0, false, 0},           {"props kept, box", true, 0, false, 0},
        {"the far prop", false, 1, false, 0},         {"the far prop, box", true, 1, false, 0},
        {"both at once", false, 2, false, 0},         {"both, 5 steps apart", false, 2, false, 5},
        {"both, half a second apart", false, 2, false, 30}, {"both, 2 s apart", false, 2, false, 120},
        {"the near prop first", false, 2, true, 30},  {"the near prop first, 4 s apart", false, 2, true, 250},
        {"both, box", true, 2, false, 30},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/breaking_point.xml");
        Steps(120);
        b2Body* rope = myTask->FindBodyById("da_rope_1");
        ASSERT_NE(rope, nullptr);
        myTask->EraseAt(CVector2<float>(rope->GetPosition().x, rope->GetPosition().y));
        ASSERT_EQ(myTask->FindBodyById("da_rope_1"), rope) << "erased";
        if (c.box) {
            ASSERT_NE(myTask->AddObject(CVector2<float>(7.5f, -2.8f), 0, CVector2<float>(4, 6), 0, false, true, {}),
                      nullptr);
            Steps(120);
        }
        int joints = World().GetJointCount(), broke = -1, last = -1;
        // The erasures, then 30 s of play at most.
        for (int i = 0; i < c.between + 1875 && !myTask->IsLevelFinished(); ++i) {
            if (c.props > 0 && i == 0) myTask->EraseAt(c.nearFirst ? nearProp : farProp);
            if (c.props > 1 && i == c.between) {
                myTask->EraseAt(c.nearFirst ? farProp : nearProp);
                last = i;
                ASSERT_EQ(myTask->FindBodyById("removeable_prop"), nullptr);
            }
            // An erased prop's pins go with it.
            if (i == 0 || i == c.between) joints = World().GetJointCount();
            Steps(1);
            if (broke < 0 && World().GetJointCount() < joints) broke = i;
        }
        EXPECT_EQ(c.props == 2, broke >= 0) << "a link broke";
        if (c.props == 2) {
            EXPECT_LT(broke - last, 100) << "steps from the second erasure until a link broke";
        }
        EXPECT_EQ(c.props == 2, myTask->IsLevelFinished());
    }
}

} // namespace

// A level at rest rests: once its bodies settle they all fall asleep within
// a few seconds and nothing moves after, so the screen has nothing to draw
// again. The rope of "Pin and Rope" and its drawbridge kept swinging by a
// pixel for good (joints that lose no energy) and held a core busy.
TEST_F(DrawbridgeTest, OnceSettledEveryLevelSleepsAndNothingMoves)
{
    // 10 s of level time at most; "Pin and Rope" needs about 4.
    const int limit = 600;
    for (const std::string& level : quillo_test::ListedLevelNames()) {
        SCOPED_TRACE(level);
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/" + level + ".xml");
        const int steps = StepsToSleep(limit);
        EXPECT_LE(steps, limit) << AwakeBodies() << " bodies still awake";
        std::printf("%s: every body asleep after %d steps\n", level.c_str(), steps);
        EXPECT_EQ(0, MovedOver(300));
    }

    // The drawbridge let down comes to rest too.
    myTask->LoadLevel(std::string(KEST_DATA) + "/levels/pin_and_rope.xml");
    Steps(60);
    const b2Vec2 rope = myTask->FindBodyById("removeable_da_rope_1")->GetPosition();
    myTask->EraseAt(CVector2<float>(rope.x, rope.y));
    ASSERT_EQ(myTask->FindBodyById("removeable_da_rope_1"), nullptr);
    const int steps = StepsToSleep(limit);
    EXPECT_LE(steps, limit) << AwakeBodies() << " bodies still awake";
    std::printf("pin_and_rope, rope erased: every body asleep after %d steps\n", steps);
    EXPECT_EQ(0, MovedOver(300));
}
