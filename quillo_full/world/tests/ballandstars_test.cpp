/*
 * Checks the rules around the ball and the stars: how a kick is reduced, what a reset restores,
 * which bodies are given a bounce, how stars are collected, renumbered and read from XML, and when
 * the ball tracker counts a lift. The world tests act through myTask, the public side, and then
 * look at or prepare the state in impl. The tracker test needs no world and drives a CBallTracker
 * alone.
 */
#include "worldimpltesting.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

using quillo::GetBridge;
using quillo_test::Gameplay;
using WorldTest = quillo_test::WorldImplTest;

namespace {

// The comma expression runs the environment set-up during static initialisation, before a test
// body starts; the constant itself carries no information.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Registers itself as the one global star listener for its own lifetime. The destructor sets the
// listener to null rather than to an earlier one, so two of these must not overlap. Entry i of ids
// and entry i of pixels belong to the same event.
struct CStarCount : quillo::ICollectableListener
{
    CStarCount() { quillo::SetCollectableListener(this); }
    ~CStarCount() override { quillo::SetCollectableListener(nullptr); }
    void OnCollected(int id, const CVector2<float>& at) override
    {
        ids.push_back(id);
        pixels.push_back(at);
    }
    std::vector<int> ids;
    std::vector<CVector2<float> > pixels;
};

} // namespace

TEST_F(WorldTest, AKickTakesOffWhatTheBallAlreadyHasAndHalvesForAnAwakeBall)
{
    struct Case
    {
        const char* what;
        bool asleep;
        float vx, w;
        float fx, torque;
        float pushX, pushTorque;  // what reaches the ball, before halving
    };
    myTask->AddBall(CVector2<float>(0, 0));
    b2Body* ball = impl->FindBall();
    ASSERT_TRUE(GetBridge(ball)->GetMainSprite().IsValid());
    EXPECT_EQ("data/gfx/the_ball.xml", GetBridge(ball)->GetMainSprite()->GetName());
    const float mass = ball->GetMass();
    // The force that brings the resting ball to speed 1 in one time step. With a mass of 2 and a
    // step of 0.02 it would be 100: a push of 200 on a ball already at speed 1 leaves 200 - 100 =
    // 100, and an awake ball receives half, 50. The "faster push" cases need m to stay below 200.
    const float m = mass * 1.0f / impl->myTimeStep;
    for (const Case& c : {
             Case{"asleep: the full push", true, 0, 0, 10, 0, 10, 0},
             Case{"awake at rest: half", false, 0, 0, 10, 0, 10, 0},
             Case{"already faster that way: nothing", false, 1, 0, 10, 0, 0, 0},
             Case{"faster push: the difference", false, 1, 0, 200, 0, 200 - m, 0},
             Case{"to the left", false, -1, 0, -200, 0, -200 + m, 0},
             Case{"against the motion: all of it", false, 1, 0, -10, 0, -10 - m, 0},
             Case{"spin beyond the spin it has", false, 0, 1, 0, 3, 0, 2},
             Case{"spin below it: nothing", false, 0, 1, 0, 0.5f, 0, 0},
         }) {
        ball->SetTransform(b2Vec2(0, 0), 0);
        ball->SetLinearVelocity(b2Vec2(c.vx, 0));
        ball->SetAngularVelocity(c.w);
        // This has to follow the velocity calls, because Box2D wakes a body that is given a
        // non-zero velocity and clears the velocities of one put to sleep. The next case in turn
        // relies on this kick having woken the ball, as setting a zero velocity does not.
        if (c.asleep) ball->SetAwake(false);
        myTask->RecheckBallPosition();
        const b2Vec2 v0 = ball->GetLinearVelocity();
        const float w0 = ball->GetAngularVelocity();
        myTask->KickBall(CVector2<float>(c.fx, 0), c.torque);
        // Without gravity the velocity change over this single step comes from the kick.
        World().SetGravity(b2Vec2(0, 0));
        World().Step(impl->myTimeStep, 15, 15);
        World().SetGravity(b2Vec2(0, 10));
        const float half = c.asleep ? 1.0f : 0.5f;
        // Turns the velocity change back into the force that caused it, F = dv * mass / dt; the
        // next line does the same for torque with the inertia.
        const float pushed = (ball->GetLinearVelocity().x - v0.x) * mass / impl->myTimeStep;
        const float turned = (ball->GetAngularVelocity() - w0) * ball->GetInertia() / impl->myTimeStep;
        // One per cent of the expected push, but at least 0.01, so that the cases expecting
        // nothing still have a tolerance.
        EXPECT_NEAR(c.pushX * half, pushed, 0.01f * std::max(1.0f, std::fabs(c.pushX))) << c.what;
        EXPECT_NEAR(c.pushTorque * half, turned, 0.01f) << c.what;
    }
}

TEST_F(WorldTest, AResetBallGoesBackKeepsItsWallPinAndHandsItsUserPinOn)
{
    myTask->AddBall(CVector2<float>(0, 0));
    b2Body* ball = impl->FindBall();
    // The record is made to differ from the ball's present state, so that the reset has something
    // visible to restore.
    GetBridge(ball)->GetResetState()->x = 2;
    GetBridge(ball)->GetResetState()->vx = 3;
    b2Body* box = Box(CVector2<float>(0, 1), CVector2<float>(1, 1), false);
    b2Body* wall = Box(CVector2<float>(0, -2), CVector2<float>(1, 1), true);

    quillo::CWallPin* wallPin = new quillo::CWallPin;
    wallPin->SetWorldPosition(CVector2<float>(0, -0.7f));
    impl->myWallPins.emplace_back(wallPin);
    // The joint is made directly because the wall covers y from -2.5 to -1.5 and does not reach
    // the pin at -0.7.
    impl->MakeWallPinJoint(wallPin, ball, wall);
    // The pin starts with the ball as its anchor and then joins the box. When the ball is reset
    // the box becomes the anchor, and with no second body left the pin has no joint, so the count
    // falls from 2 to 1.
    quillo::CUserPin* pin = impl->myUserPins->AddPinOnBody(CVector2<float>(0, 0.6f), ball, kest::CSpritePtr());
    pin->AttachBody(box);
    ASSERT_EQ(2, World().GetJointCount());

    myTask->ResetBody(ball);
    EXPECT_FLOAT_EQ(2, ball->GetPosition().x);
    EXPECT_FLOAT_EQ(3, ball->GetLinearVelocity().x);
    EXPECT_EQ(1u, wallPin->joints.size()) << "the wall pin's joint stays";
    ASSERT_EQ(1u, impl->myUserPins->GetCount());
    EXPECT_EQ(box, impl->myUserPins->GetPins()[0]->anchorBody) << "the pin moved onto the body it joined";
    EXPECT_TRUE(impl->myUserPins->GetPins()[0]->joints.empty());
    EXPECT_EQ(1, World().GetJointCount());

    myTask->ResetBody(box);
    EXPECT_FLOAT_EQ(1, box->GetPosition().y) << "no reset record: left alone";
}

TEST_F(WorldTest, TheBallAndOptionallyEveryBodyGetTheirBounceOnlyWhereTheyHadNone)
{
    for (bool all : {false, true}) {
        // Both passes share one world; the old ball must go, or FindBall() could return it.
        myTask->Clear();
        myTask->AddBall(CVector2<float>(0, 0));
        b2Body* flat = Box(CVector2<float>(3, 0), CVector2<float>(1, 1), false);
        b2Body* bouncy = Box(CVector2<float>(6, 0), CVector2<float>(1, 1), false);
        // Simple bodies start with the default restitution, so 0 is set by hand to show whether
        // FixRestitution() fills it in.
        flat->GetFixtureList()->SetRestitution(0);
        bouncy->GetFixtureList()->SetRestitution(0.9f);
        impl->FixRestitution(all);
        EXPECT_FLOAT_EQ(Gameplay().quilloBallRestitution, impl->FindBall()->GetFixtureList()->GetRestitution());
        EXPECT_FLOAT_EQ(all ? Gameplay().physicsDefaultRestitution : 0, flat->GetFixtureList()->GetRestitution());
        EXPECT_FLOAT_EQ(0.9f, bouncy->GetFixtureList()->GetRestitution());
    }
}

TEST_F(WorldTest, AStarIsCollectedOnceAndRemovalRenumbersTheRest)
{
    CStarCount heard;
    for (int i = 0; i < 3; ++i) myTask->AddCollectable(CVector2<float>(i * 5.0f, 0));
    ASSERT_EQ(3u, impl->myCollectables.size());
    EXPECT_EQ(2, impl->myCollectables[2].id);

    // With false the star stays in the list, marked collected and without its sprite, so the
    // indices still hold for the second call.
    impl->CollectOrRemove(1, false);
    impl->CollectOrRemove(1, false);
    EXPECT_EQ(std::vector<int>{1}, heard.ids) << "a collected star tells nobody again";
    // The listener hears screen pixels, not world units: x is 5 * 32 + 512 = 672, and world y 0
    // lies at pixel 584.
    EXPECT_EQ(CVector2<float>(5 * 32 + 512, 584), heard.pixels[0]);
    EXPECT_TRUE(impl->myCollectables[1].collected);
    EXPECT_FALSE(impl->myCollectables[1].sprite.IsValid());
    EXPECT_FALSE(impl->RemoveCollectableAt(CVector2<float>(5, 0))) << "a collected star is not found";

    // Half a unit off the star at (0, 0) still hits it. The star from index 2 moves to index 0 and
    // takes id 0, which keeps each id equal to its index; star 1 keeps both its id and its
    // collected mark.
    ASSERT_TRUE(impl->RemoveCollectableAt(CVector2<float>(0.5f, 0)));
    ASSERT_EQ(2u, impl->myCollectables.size());
    EXPECT_EQ(CVector2<float>(10, 0), impl->myCollectables[0].position) << "the last star fills the place";
    EXPECT_EQ(0, impl->myCollectables[0].id);
    EXPECT_EQ(1, impl->myCollectables[1].id);
    EXPECT_TRUE(impl->myCollectables[1].collected);
}

TEST_F(WorldTest, AStarReadBackIsUncollectedWithoutAnIdAndRefusesNamesOutsideTheData)
{
    quillo::CCollectable star;
    star.position = CVector2<float>(1.5f, -2);
    star.radius = 0.75f;
    star.collected = true;
    star.id = 4;
    kest::CXmlNode* node = kest::XmlValueToNode(star, "Collectable");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ("", node->GetAttributeRef("gfx_file").ToString()) << "no sprite: the empty name";

    quillo::CCollectable back;
    // Values other than the defaults show that reading resets the mark and the id instead of
    // leaving them as they were.
    back.collected = true;
    back.id = 9;
    kest::XmlNodeToValue(node, back);
    EXPECT_EQ(star.position, back.position);
    EXPECT_FLOAT_EQ(0.75f, back.radius);
    EXPECT_FALSE(back.collected);
    EXPECT_EQ(-1, back.id);
    kest::CXmlNode::FreeNode(node);

    kest_test::CLogCapture log;
    node = kest::CXmlNode::CreateNewNode();
    node->SetName("Collectable");
    node->AddAttribute("gfx_file", kest::CAnyContainer(std::string("/etc/passwd")));
    kest::XmlNodeToValue(node, back);
    EXPECT_TRUE(log.Has("refused file name: /etc/passwd"));
    kest::CXmlNode::FreeNode(node);
}

TEST(BallTracker, ALiftCountOfTwoLowersTheThresholdOfARisingWindow)
{
    // Four drawings 1 away score 4 * (0.95 + 0.95^2), about 7.4: between 5 and 7.5.
    for (int start : {1, 2}) {
        quillo::CBallTracker tracker;
        tracker.SetLiftCount(start);
        for (int i = 0; i < 4; ++i) tracker.OnObjectDrawn(0, CVector2<float>(0, 1));
        for (int i = 0; i < 60; ++i) tracker.Step(CVector2<float>(0, -0.01f * i));
        // The score of about 7.4 misses the usual 7.5, so a start of 1 falls back to 0. A start of
        // 2 lowers the bar to 5, the same score passes and the count becomes 3.
        EXPECT_EQ(start == 1 ? 0 : 3, tracker.GetLiftCount()) << start;
        EXPECT_EQ(0, tracker.GetStreak());
    }
}
