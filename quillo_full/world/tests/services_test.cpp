// The level world's services: rockets and their hold-back rule, force
// objects, the overload pop-up, the player's erase and the look-ups at a
// point.
#include "quillo_full/world/objects/constantforce.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/tests/worldimpltesting.h"

#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

#include <cmath>

using quillo::CForceObject;
using quillo::CPhysicsRelativeForce;

namespace {

// Runs the set-up of the world environment as a side effect of initialising this constant, before
// the first test.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Works with two worlds: the level's, reached through myTask and impl, and myFree, where no
// gravity disturbs the measuring of a single force.
class ServicesTest : public quillo_test::WorldImplTest
{
protected:
    // A box of mass 1 moving at v in a world of its own without gravity.
    b2Body* Moving(b2Vec2 v, float angle = 0)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angle = angle;
        def.linearVelocity = v;
        b2Body* body = myFree.CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half the sides, so this is a 1 x 1 box; with density 1 its mass is 1 and
        // a force equals the acceleration it causes.
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
        return body;
    }
    // What one step of 0.1 s adds to the body's velocity, divided by 0.1:
    // the force that acted.
    b2Vec2 Pushed(b2Body* body)
    {
        // A force of 2 on mass 1 adds 0.2 in 0.1 s, and times 10 that is 2 again. Box2D clears the
        // applied forces after a step, so Apply has to be called before each measurement.
        const b2Vec2 before = body->GetLinearVelocity();
        myFree.Step(0.1f, 8, 3);
        return 10.0f * (body->GetLinearVelocity() - before);
    }

    b2World myFree{b2Vec2(0, 0)};
};

// Stands in for the game's root task, which the pop-up lines go to.
class CGameProbe : public kest::CTask
{
public:
    void Update() override {}
    // Returning true reports the line as handled, and recording it is all the probe does.
    bool ExecuteCommand(const std::string& line) override
    {
        Lines().push_back(line);
        return true;
    }
    // The list is static because the factory creates the task and the test holds no pointer to it.
    // It outlives the task, so a test must clear it first.
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

} // namespace

TEST_F(ServicesTest, RocketsHoldBackOnlyWhenTheBodyOutrunsTheForce)
{
    struct Case
    {
        b2Vec2 velocity;
        CVector2<float> force;
        bool holdsBack;
    };
    // The third row shows that both conditions count: 1.5 is more than |v - F| = 0.5 but less than
    // the force 2, so the rocket still pushes.
    const Case cases[] = {
        {b2Vec2(3, 0), CVector2<float>(2, 0), true},    // 3 > |v - F| = 1 and 3 > 2
        {b2Vec2(-3, 0), CVector2<float>(2, 0), false},  // |v - F| = 5
        {b2Vec2(1.5f, 0), CVector2<float>(2, 0), false},
        {b2Vec2(3, 0), CVector2<float>(0, 0), false},   // never for a zero force
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.velocity.x) + " against " + std::to_string(c.force.x));
        b2Body* body = Moving(c.velocity);
        CPhysicsRelativeForce rocket(body, c.force, 0, CVector2<float>(0, 0), false);
        EXPECT_EQ(c.holdsBack, rocket.IsHoldingBack());
        rocket.Apply(0.017f);
        // A rocket that holds back must add nothing at all; otherwise the measured push is its
        // full force.
        EXPECT_NEAR(c.holdsBack ? 0.0f : c.force.x, Pushed(body).x, 1e-3f);
        // The bodies all start at the origin, so one left behind would collide with the next and
        // spoil its measurement.
        myFree.DestroyBody(body);
    }

    // The torque of a zero force is added in every step.
    b2Body* spinning = Moving(b2Vec2(3, 0));
    CPhysicsRelativeForce torque(spinning, CVector2<float>(0, 0), 2.5f, CVector2<float>(0, 0), false);
    torque.Apply(0.017f);
    // Called for its step alone: the torque changes the angular velocity only when the world
    // advances.
    Pushed(spinning);
    EXPECT_GT(spinning->GetAngularVelocity(), 0);
}

TEST_F(ServicesTest, ARelativeRocketPushesAlongTheTurnedBodyAndWakesItEveryStep)
{
    // Turned by 90 degrees, moving fast along the unturned force: the hold
    // back compares with the force as stored.
    b2Body* body = Moving(b2Vec2(0, 3), 1.5707964f);
    // Against the stored force (2, 0), |v - F| is about 3.6, more than the speed 3, so it pushes.
    // Against the turned force (0, 2) it would be 1, and the rocket would hold back.
    CPhysicsRelativeForce rocket(body, CVector2<float>(2, 0), 0, CVector2<float>(0, 0), true);
    EXPECT_FALSE(rocket.IsHoldingBack());
    rocket.Apply(0.017f);
    const b2Vec2 pushed = Pushed(body);
    // The push measured is (0, 2): the stored force turned by the body's 90 degrees.
    EXPECT_NEAR(0, pushed.x, 1e-3f);
    EXPECT_NEAR(2, pushed.y, 1e-3f);

    // Box2D does not move a sleeping body, so a rocket that did not wake its body would have no
    // effect on it.
    body->SetAwake(false);
    rocket.Apply(0.017f);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(ServicesTest, ConstantForcesActEachStepWhileSwitchedOnAndGoWithTheirBody)
{
    b2Body* body = Box(CVector2<float>(0, -10), CVector2<float>(1, 1), false, "rocket");
    // The task takes over the new force, so the test does not delete it.
    myTask->AddConstantForce(new CPhysicsRelativeForce(body, CVector2<float>(0, -40), 0, CVector2<float>(0, 0), false));
    // Switched off, the force stays registered but does not act, so the body simply falls; y grows
    // downwards.
    myTask->SetUseConstantForces(false);
    Steps(10);
    const float fallen = body->GetLinearVelocity().y;
    EXPECT_GT(fallen, 1.0f);
    myTask->SetUseConstantForces(true);
    Steps(10);
    // Gravity 10 down, the rocket 40 up on a body of mass 1.
    EXPECT_LT(body->GetLinearVelocity().y, fallen - 3.0f);
    // The force points at the body, so it has to be dropped together with it.
    impl->RemoveBody(body, true);
    EXPECT_TRUE(impl->myConstantForces.empty());
    // A null force is ignored and must not leave an empty entry in the list.
    myTask->AddConstantForce(nullptr);
    EXPECT_TRUE(impl->myConstantForces.empty());
}

TEST_F(ServicesTest, ArrowFilesFollowTheStrength)
{
    struct Case
    {
        float strength;
        const char* file;
    };
    // The first limit lies between 3.17 and 3.175, and the values on both sides pin it down. NaN
    // gets the same file as the large strength 7, so there is a valid file name even for a
    // non-number.
    const Case cases[] = {{3.2f, "data/gfx/forcearrow_02.xml"}, {3.175f, "data/gfx/forcearrow_02.xml"},
                          {3.17f, "data/gfx/forcearrow_01.xml"}, {0, "data/gfx/forcearrow_01.xml"},
                          {5.7f, "data/gfx/forcearrow_07.xml"}, {7, "data/gfx/forcearrow_10.xml"},
                          {NAN, "data/gfx/forcearrow_10.xml"}};
    for (const Case& c : cases) EXPECT_EQ(c.file, CForceObject::ArrowFileForLength(c.strength)) << c.strength;
}

TEST_F(ServicesTest, AForceArrowIsHitAlongItsLengthTurnsAndReadsItsXml)
{
    CForceObject force;
    EXPECT_EQ(CVector2<float>(0, -5), force.GetDirection());
    force.SetPosition(CVector2<float>(2, 1));
    // The arrow now runs from (2, 1) to its head at (5, 1). The points below show the reach across
    // it: 0.4 beside the line is a hit, 0.6 is not.
    force.SetDirection(CVector2<float>(3, 0));
    EXPECT_TRUE(force.HitTest(CVector2<float>(2, 1)));
    EXPECT_TRUE(force.HitTest(CVector2<float>(4.9f, 1.4f)));
    EXPECT_FALSE(force.HitTest(CVector2<float>(6, 1)));  // one unit beyond the head
    EXPECT_FALSE(force.HitTest(CVector2<float>(3, 1.6f)));

    // A half turn around the arrow's own position leaves the position alone and flips the
    // direction, so the head moves from (5, 1) to (-1, 1).
    force.RotateAround(3.14159265f, CVector2<float>(2, 1));
    EXPECT_NEAR(2, force.GetPosition().x, 1e-5f);
    EXPECT_NEAR(1, force.GetPosition().y, 1e-5f);
    EXPECT_NEAR(-3, force.GetDirection().x, 1e-5f);
    EXPECT_NEAR(0, force.GetDirection().y, 1e-5f);
    EXPECT_TRUE(force.HitTest(CVector2<float>(0, 1)));
    // In pixels, 32 to a world unit: the position (2, 1) lies at (576, 616), and the handle 120 to
    // its left, where the arrow now points, at (456, 616).
    EXPECT_EQ(CVector2<float>(2 * 32 + 512 - 120.0f, 32 + 584), force.GetRotateHandle());

    // Outside the editor there is no arrow: stretching changes nothing.
    EXPECT_TRUE(force.GetSprite().IsNull());
    force.SetStrength(120);
    EXPECT_NEAR(3, force.GetDirection().Length(), 1e-5f);

    kest::CXmlNode* node = kest::XmlValueToNode(force, "ForceObject");
    CForceObject read;
    // Set to something else first, so that equal directions afterwards can only come from the XML.
    read.SetDirection(CVector2<float>(9, 9));
    kest::XmlNodeToValue(node, read);
    EXPECT_EQ(force.GetPosition(), read.GetPosition());
    EXPECT_EQ(force.GetDirection(), read.GetDirection());
    kest::CXmlNode::FreeNode(node);

    // A missing child keeps the value.
    kest::CXmlNode* empty = kest::CXmlNode::CreateNewNode();
    kest::XmlNodeToValue(empty, read);
    EXPECT_EQ(force.GetDirection(), read.GetDirection());
    kest::CXmlNode::FreeNode(empty);
}

TEST_F(ServicesTest, ObjectsAreFoundAtAPoint)
{
    CForceObject* arrow = new CForceObject;
    impl->myForceObjects.emplace_back(arrow);
    // With the default direction (0, -5) the arrow covers (-3, 0) to (-3, -5). The first point
    // lies on it, the second two units beside it.
    arrow->SetPosition(CVector2<float>(-3, 0));
    EXPECT_EQ(arrow, impl->FindForceObjectAt(CVector2<float>(-3, -4)));
    EXPECT_EQ(nullptr, impl->FindForceObjectAt(CVector2<float>(-1, -4)));

    impl->myWallPins.emplace_back(new quillo::CWallPin);
    impl->myWallPins.back()->position = CVector2<float>(4, 4);
    // A pin is found within its own radius plus the tolerance passed in. Testing 0.01 on either
    // side of that sum checks the limit without depending on the radius.
    const float reach = impl->myWallPins.back()->radius + 0.1f;
    EXPECT_EQ(impl->myWallPins.back().get(), impl->FindWallPinAt(CVector2<float>(4 + reach - 0.01f, 4), 0.1f));
    EXPECT_EQ(nullptr, impl->FindWallPinAt(CVector2<float>(4 + reach + 0.01f, 4), 0.1f));

    EXPECT_EQ(nullptr, myTask->FindUserPinAt(CVector2<float>(0, 0), 0.3f));
    quillo::CUserPin* pin = impl->myUserPins->AddPin(new quillo::CUserPin(impl));
    pin->SetPosition(CVector2<float>(0, 0), kest::CSpritePtr());
    const float pinReach = pin->radius + 0.3f;
    EXPECT_EQ(pin, myTask->FindUserPinAt(CVector2<float>(pinReach - 0.01f, 0), 0.3f));
    EXPECT_EQ(nullptr, myTask->FindUserPinAt(CVector2<float>(pinReach + 0.01f, 0), 0.3f));

    // Clear destroys the force objects with the level, so arrow must not be used after this.
    myTask->Clear();
    EXPECT_TRUE(impl->myForceObjects.empty());
}

TEST_F(ServicesTest, AnExplosionPushesBodiesAway)
{
    b2Body* right = Box(CVector2<float>(1, -10), CVector2<float>(0.5f, 0.5f), false);
    b2Body* far = Box(CVector2<float>(9, -10), CVector2<float>(0.5f, 0.5f), false);
    myTask->AddExplosion(CVector2<float>(0, -10), 3, 50);
    Steps(1);
    EXPECT_GT(right->GetLinearVelocity().x, 0);
    // Gravity acts along y alone, so a sideways speed of exactly 0 means the explosion did not
    // reach this body.
    EXPECT_EQ(0, far->GetLinearVelocity().x);
}

TEST_F(ServicesTest, TheOverloadPopUpIsAskedForOncePerEpisode)
{
    kest::CTaskFactory::GetSingletonPtr()->RegisterTaskType<CGameProbe>("gameprobe");
    // The pop-up lines go to a task named "Game", so the probe has to run under that name before
    // the first step.
    ASSERT_TRUE(kest::CTaskFactory::GetSingletonPtr()->StartTask("gameprobe", "Game", 10));
    CGameProbe::Lines().clear();
    b2Body* body = Box(CVector2<float>(0, -10), CVector2<float>(1, 1), false);
    // Raises the overload flag by hand, which spares the test from building a world that really
    // overflows.
    kest::physics::b2SetPairOverflow(true);
    Steps(5);
    // The world stands still meanwhile.
    EXPECT_EQ(-10, body->GetPosition().y);
    ASSERT_EQ(1u, CGameProbe::Lines().size());
    EXPECT_EQ(0u, CGameProbe::Lines()[0].find("OpenPopUp(\"popup_messagebox\", \"You broke my game!\n"));
    // One step with the flag down ends the episode; raising it again starts a new one, which asks
    // a second time.
    kest::physics::b2SetPairOverflow(false);
    Steps(1);
    kest::physics::b2SetPairOverflow(true);
    Steps(3);
    EXPECT_EQ(2u, CGameProbe::Lines().size());
    // The factory and the kernel are singletons, so they are deleted here to keep the probe from
    // staying on for later tests.
    kest::CTaskFactory::Delete();
    kest::CKernel::Delete();
}

TEST_F(ServicesTest, ThePlayerErasesRemoveableBodiesOnly)
{
    quillo::CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr);
    b2Body* drawn = impl->CreateSimpleBody(CVector2<float>(0, -5), 0, CVector2<float>(1, 1), 0, bridge, false, true);
    ASSERT_NE(nullptr, drawn);
    b2Body* level = Box(CVector2<float>(4, -5), CVector2<float>(1, 1), false, "crate");
    const int before = BodyCount();
    const int erased = impl->myScriptedEvents.GetLevelStats().myErasedObjects;

    // Hits the crate in its middle. It belongs to the level and not to what the player drew, so it
    // must stay.
    myTask->EraseAt(CVector2<float>(4, -5));
    myTask->EraseAt(CVector2<float>(0, -4.2f));  // 0.3 from the box: too far
    EXPECT_EQ(before, BodyCount());
    // The drawn box ends at y = -4.5, so this point is 0.1 away and still close enough, unlike the
    // one before.
    myTask->EraseAt(CVector2<float>(0, -4.4f));
    EXPECT_EQ(before - 1, BodyCount());
    EXPECT_EQ(erased + 1, impl->myScriptedEvents.GetLevelStats().myErasedObjects);
    // Box2D puts new bodies at the head of its list and the crate was made last, so finding it
    // there shows it survived.
    EXPECT_EQ(level, World().GetBodyList());
}

TEST_F(ServicesTest, AWallPinInsideAForceArrowPushesItsBodyAsARocket)
{
    b2Body* body = Box(CVector2<float>(0, -10), CVector2<float>(2, 1), false);
    CForceObject* arrow = new CForceObject;
    impl->myForceObjects.emplace_back(arrow);
    arrow->SetPosition(CVector2<float>(0, -10));
    arrow->SetDirection(CVector2<float>(0, -30));
    impl->myWallPins.emplace_back(new quillo::CWallPin);
    // The pin sits on the box and on the arrow's line, which runs from (0, -10) upwards, so it
    // ties the two together.
    impl->myWallPins.back()->SetWorldPosition(CVector2<float>(0, -10.5f));
    // Has to come after the arrow and the pin are in place, since it works out from them which
    // pins become rockets.
    myTask->RebuildPins();
    ASSERT_EQ(1u, impl->myConstantForces.size());
    // The list holds constant forces of a base type, so the cast also proves that a rocket was
    // made.
    auto* rocket = dynamic_cast<CPhysicsRelativeForce*>(impl->myConstantForces[0].get());
    ASSERT_NE(nullptr, rocket);
    EXPECT_EQ(body, rocket->GetBody());
    EXPECT_EQ(CVector2<float>(0, -30), rocket->GetForce());
    Steps(10);
    // The box has mass 2, so gravity pulls with 20 against the rocket's 30 and the body rises.
    EXPECT_LT(body->GetLinearVelocity().y, 0) << "pushed up against gravity";
}
