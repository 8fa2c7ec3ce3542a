// The pits of our levels in the level world, as the level files build them.
// "Mind the Gap": the ball, fast off the slope, falls into the pit unless a
// plank lies over it. "Pin and Rope": the drawbridge tied up by its rope
// stands at the pit's near edge; once the rope is erased, as the player does
// with the right button, it falls over the pit onto the floor beyond, where
// the ball can cross. Every level of ours comes to rest.
#include "quillo_full/flow/levelplay/tests/shippedlevels.h"
#include "quillo_full/world/tests/worldtesting.h"

#include "quillo_full/world/bridge/graphicsbridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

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

TEST_F(DrawbridgeTest, TheBallCrossesTheGapOnlyOverAPlank)
{
    for (bool plank : {false, true}) {
        myTask->LoadLevel(std::string(KEST_DATA) + "/levels/mind_the_gap.xml");
        b2Body* ball = myTask->FindBodyById("da_ball");
        ASSERT_NE(ball, nullptr);
        // Off its shelf, as the box the player drops sends it.
        ball->SetLinearVelocity(b2Vec2(4, 0));
        // The plank the player lays over the pit (x 6 to 10.5).
        if (plank) {
            ASSERT_NE(myTask->AddObject(CVector2<float>(8.3f, 4.3f), 0, CVector2<float>(5.8f, 0.18f), 0, false, true,
                                        {}),
                      nullptr);
        }
        Steps(600);
        EXPECT_EQ(myTask->IsLevelFinished(), plank) << plank;
        if (!plank) {
            EXPECT_GT(ball->GetPosition().y, 5.0f) << "the ball should lie in the pit";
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
