/*
 * Tests how pins, ropes and force arrows turn into joints, fixed bodies and constant forces in the
 * physics world. A player's pin joins the bodies under it as soon as it is placed, while wall pins
 * and game pins are set first and the tests call RebuildPins before looking at what they hold.
 * Ropes take hold of user pins already lying at their ends, and their links are breakable joints
 * that the tests count in the world's joint list. Larger y lies lower, so a load hangs at a
 * greater y than its hook.
 */
#include "worldimpltesting.h"

#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/objects/constantforce.h"
#include "quillo_full/world/objects/forceobject.h"

using quillo::GetBridge;
using quillo_test::Gameplay;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

const kest::CColor<unsigned char> theInk(20, 30, 40, 255);

// Takes the two bodies in either order, so a test need not know which one the joint has as its A.
bool Joins(b2Joint* joint, const b2Body* a, const b2Body* b)
{
    return (joint->GetBodyA() == a && joint->GetBodyB() == b) || (joint->GetBodyA() == b && joint->GetBodyB() == a);
}

// The direction carries the length too: a tail at (-3, 0) with (6, 0) reaches to (3, 0), and the
// same (6, 0) comes back as the force. The object is allocated here and handed to the world's list
// by the caller.
quillo::CForceObject* Arrow(CVector2<float> tail, CVector2<float> direction)
{
    quillo::CForceObject* arrow = new quillo::CForceObject;
    arrow->SetPosition(tail);
    arrow->SetDirection(direction);
    return arrow;
}

const quillo::CPhysicsRelativeForce* Rocket(const std::unique_ptr<quillo::IPhysicsConstantForce>& force)
{
    return dynamic_cast<const quillo::CPhysicsRelativeForce*>(force.get());
}

} // namespace

class PinsTest : public WorldTest
{
protected:
    quillo::CWallPin* WallPin(CVector2<float> at)
    {
        quillo::CWallPin* pin = new quillo::CWallPin;
        pin->SetWorldPosition(at);
        myTask->AddWallPin(pin);
        return pin;
    }
    // The points are relative to the rope's start, so a rope from (0, -6) to (0, 0) is given as
    // (0, 0) and (0, 6).
    std::vector<b2Body*> Rope(CVector2<float> from, CVector2<float> to, bool removeable = true)
    {
        const std::vector<CVector2<float> > points{CVector2<float>(0, 0), to - from};
        return impl->CreateRopeNamed(from, 0, points, theInk, removeable);
    }
};

TEST_F(PinsTest, APlayerPinJoinsOverlappingStrokesAndMovesOnWhenItsBodyIsErased)
{
    // The 2 by 2 boxes share the square from -0.5 to 1 on both axes, so a pin at (0.2, 0.2) lies
    // in all three.
    b2Body* a = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false, "removeable");
    b2Body* b = Box(CVector2<float>(0.5f, 0), CVector2<float>(2, 2), false, "removeable");
    b2Body* c = Box(CVector2<float>(0, 0.5f), CVector2<float>(2, 2), false, "removeable");
    ASSERT_TRUE(myTask->PlaceUserPin(CVector2<float>(0.2f, 0.2f), theInk));
    ASSERT_EQ(1u, impl->myUserPins->GetCount());
    quillo::CUserPin* pin = impl->myUserPins->GetPins()[0].get();
    b2Body* anchor = pin->anchorBody;
    ASSERT_EQ(2u, pin->joints.size()) << "the two other bodies under the pin";
    EXPECT_TRUE(pin->removeable);
    for (b2Joint* joint : pin->joints) EXPECT_EQ(anchor, joint->GetBodyA());
    std::vector<b2Body*> others;
    for (b2Body* body : {a, b, c})
        if (body != anchor) others.push_back(body);
    EXPECT_FALSE(impl->CanCollide(others[0], others[1])) << "bodies joined through one pin";
    // Noted before the anchor goes, because erasing it takes these joints with it.
    b2Body* next = pin->joints[0]->GetBodyB();
    b2Body* last = next == others[0] ? others[1] : others[0];

    // The result tells that a pin is at that place, not that one was added: this spot is 0.1 from
    // the first pin and the count stays 1.
    EXPECT_TRUE(myTask->PlaceUserPin(CVector2<float>(0.3f, 0.2f), theInk)) << "a pin lies there already";
    EXPECT_EQ(1u, impl->myUserPins->GetCount());
    EXPECT_FALSE(myTask->PlaceUserPin(CVector2<float>(9, 9), theInk)) << "no body near";

    // The pin outlives its anchor: it moves to the body held by its first joint and is joined anew
    // to the remaining one, so two bodies need one joint.
    impl->RemoveBody(anchor, true);
    ASSERT_EQ(1u, impl->myUserPins->GetCount());
    pin = impl->myUserPins->GetPins()[0].get();
    EXPECT_EQ(next, pin->anchorBody) << "onto the other body of its first joint";
    ASSERT_EQ(1u, pin->joints.size());
    EXPECT_TRUE(Joins(pin->joints[0], next, last));
    EXPECT_FALSE(pin->joints[0]->GetCollideConnected()) << "the joint keeps them apart";
    EXPECT_EQ(1, World().GetJointCount());

    // With one body left the pin has nothing to join but still sits on its anchor; only the loss
    // of that body removes it.
    impl->RemoveBody(last, true);
    EXPECT_TRUE(pin->joints.empty());
    impl->RemoveBody(next, true);
    EXPECT_EQ(0u, impl->myUserPins->GetCount()) << "a pin that joins nothing goes with its body";
    EXPECT_TRUE(impl->GetPairTable().IsEmpty());
}

TEST_F(PinsTest, PinsRefuseTheBallAndOnlyRemoveablePinsAreErasedInPlay)
{
    myTask->AddBall(CVector2<float>(0, 0));
    EXPECT_FALSE(myTask->PlaceUserPin(CVector2<float>(0, 0), theInk));
    Gameplay().userPinsCanBeAttachedToTheBall = true;
    EXPECT_TRUE(myTask->PlaceUserPin(CVector2<float>(0, 0), theInk));

    b2Body* box = Box(CVector2<float>(5, 0), CVector2<float>(2, 2), false);
    EXPECT_FALSE(myTask->AddUserPin(CVector2<float>(9, 9), kest::CSpritePtr(), false)) << "not on the background";
    // No body lies at (9, 9), so the last argument decides: true lets the pin take the ground body
    // as its anchor once pins are rebuilt.
    EXPECT_TRUE(myTask->AddUserPin(CVector2<float>(9, 9), kest::CSpritePtr(), true));
    EXPECT_TRUE(myTask->AddUserPin(CVector2<float>(5, 0), kest::CSpritePtr(), false));
    ASSERT_EQ(3u, impl->myUserPins->GetCount());
    // The list keeps the order of adding: 0 is the ball's pin, 1 the background's and 2 the box's.
    // A pin added this way is not yet placed; RebuildPins finds its body.
    EXPECT_FALSE(impl->myUserPins->GetPins()[2]->placed);

    EXPECT_FALSE(impl->RemoveUserPinAt(CVector2<float>(5, 0), false)) << "a game pin stays in play";
    myTask->RebuildPins();
    EXPECT_EQ(box, impl->myUserPins->GetPins()[2]->anchorBody);
    EXPECT_EQ(impl->GetGroundBody(), impl->myUserPins->GetPins()[1]->anchorBody);
    EXPECT_TRUE(impl->RemoveUserPinAt(CVector2<float>(5, 0), true));
    EXPECT_TRUE(impl->RemoveUserPinAt(CVector2<float>(0, 0), false));
    EXPECT_EQ(1u, impl->myUserPins->GetCount());
}

TEST_F(PinsTest, APinReadBackIsAnUnplacedGamePin)
{
    b2Body* box = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false);
    quillo::CUserPin* pin = impl->myUserPins->AddPinOnBody(CVector2<float>(0.5f, 0), box, kest::CSpritePtr());
    kest::CXmlNode* node = kest::XmlValueToNode(*pin, "UserPin");
    EXPECT_EQ("data/gfx/game_pin_01.xml", node->GetAttributeRef("gfx_file").ToString());
    EXPECT_EQ("1", node->GetAttributeRef("removeable").ToString());

    quillo::CUserPin* back = impl->myUserPins->AddPin(new quillo::CUserPin(impl));
    kest::XmlNodeToValue(node, *back);
    kest::CXmlNode::FreeNode(node);
    EXPECT_EQ(CVector2<float>(0.5f, 0), back->position);
    EXPECT_FALSE(back->placed);
    // The body is not among what is read back; AnchorUnplacedPins finds it again from the
    // position.
    EXPECT_EQ(nullptr, back->anchorBody);
    impl->myUserPins->AnchorUnplacedPins();
    EXPECT_EQ(box, back->anchorBody);
}

TEST_F(PinsTest, RopesAreNumberedPerLevelAndNeverShareAnId)
{
    // This body takes number 2 of the rope names, so the ropes below get 1 and 3.
    b2Body* level = Box(CVector2<float>(0, -10), CVector2<float>(0.5f, 0.5f), false, "da_rope_2");
    (void)level;
    std::vector<b2Body*> first = Rope(CVector2<float>(0, 0), CVector2<float>(5, 0));
    std::vector<b2Body*> second = Rope(CVector2<float>(0, 3), CVector2<float>(5, 3), false);
    ASSERT_EQ(5u, first.size());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ("removeable_da_rope_1", GetBridge(first[0])->myName);
    EXPECT_EQ("da_rope_3", GetBridge(second[0])->myName) << "2 is the level's";
    EXPECT_EQ(4, GetBridge(first[2])->GetObjectType());
    EXPECT_FALSE(GetBridge(first[2])->IsSerializable());
    // A rope of 5 pieces has 4 links and so 8 joints; a second one of 5 pieces would bring the
    // total to 16.
    EXPECT_EQ(2 * 4 + 2 * (static_cast<int>(second.size()) - 1), World().GetJointCount()) << "two pivots a link";
    // Ropes are the only source of joints here, so every joint in the world must be known as
    // breakable.
    for (b2Joint* joint = World().GetJointList(); joint; joint = joint->GetNext())
        EXPECT_TRUE(impl->GetBreakableJoints().IsBreakable(joint));
    EXPECT_FALSE(impl->CanCollide(first[0], second[0]) && impl->ShouldCollide(first[0]->GetFixtureList(),
                                                                               second[0]->GetFixtureList()))
        << "rope pieces never meet";

    const quillo::CRopeBodies rope(first[2]);
    EXPECT_EQ(first, rope.pieces) << "from the first piece, in order";
    EXPECT_EQ("removeable_da_rope_1", rope.id);
    EXPECT_EQ(theInk, rope.color);
    const kest::CSpritePtr strip = GetBridge(first[1])->GetMainSprite();
    ASSERT_TRUE(strip.IsValid());
    EXPECT_EQ(0u, strip->GetName().find("data/gfx/rope_cord_0")) << strip->GetName();

    myTask->Clear();
    EXPECT_EQ("removeable_da_rope_1", GetBridge(Rope(CVector2<float>(0, 0), CVector2<float>(3, 0))[0])->myName)
        << "a new level counts again";
}

TEST_F(PinsTest, ARopeHangsFromItsPinsAndBreaksUnderAHeavyLoad)
{
    struct Case
    {
        float density;
        bool breaks;
    };
    for (const Case& c : {Case{1, false}, Case{3000, true}}) {
        myTask->Clear();
        b2Body* hook = Box(CVector2<float>(0, -6), CVector2<float>(1, 1), true);
        b2Body* load = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
        load->GetFixtureList()->SetDensity(c.density);
        // Box2D does not work the mass out again when a density changes, so without this call both
        // cases would hang the same weight; the box is 1 by 1, so its mass is about its density.
        load->ResetMassData();
        // The pins must lie there before the rope is made, since making it ties its end pieces to
        // them.
        impl->myUserPins->AddPinOnBody(CVector2<float>(0, -6), hook, kest::CSpritePtr());
        impl->myUserPins->AddPinOnBody(CVector2<float>(0, 0), load, kest::CSpritePtr());
        const std::vector<b2Body*> pieces = Rope(CVector2<float>(0, -6), CVector2<float>(0, 0));
        ASSERT_EQ(6u, pieces.size());
        EXPECT_EQ(1u, impl->myUserPins->GetPins()[0]->joints.size()) << "the first piece on the hook";
        EXPECT_EQ(1u, impl->myUserPins->GetPins()[1]->joints.size()) << "the last piece on the load";
        // 6 pieces have 5 links of two pivots, so 10 joints when whole.
        const int links = 2 * 5;
        Steps(120);
        int left = 0;
        for (b2Joint* joint = World().GetJointList(); joint; joint = joint->GetNext())
            if (impl->GetBreakableJoints().IsBreakable(joint)) ++left;
        EXPECT_EQ(c.breaks, left < links) << c.density;
        EXPECT_EQ(pieces, quillo::CRopeBodies(pieces[3]).pieces) << "a broken rope is still one rope";
    }
}

TEST_F(PinsTest, WallPinsTurnOneBodyFixABodyHeldTwiceAndJoinThree)
{
    // One body under one pin: it turns about the pin on the background.
    b2Body* wheel = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false);
    quillo::CWallPin* axle = WallPin(CVector2<float>(0.5f, 0));
    // One body under two pins: fixed.
    b2Body* plank = Box(CVector2<float>(10, 0), CVector2<float>(4, 1), false);
    quillo::CWallPin* left = WallPin(CVector2<float>(9, 0));
    quillo::CWallPin* right = WallPin(CVector2<float>(11, 0));
    // Three bodies under one pin.
    for (int i = 0; i < 3; ++i) Box(CVector2<float>(20 + 0.2f * i, 0), CVector2<float>(2, 2), false);
    quillo::CWallPin* knot = WallPin(CVector2<float>(20.2f, 0.1f));
    // A movable body on a static one.
    b2Body* shelf = Box(CVector2<float>(30, 0), CVector2<float>(4, 1), true);
    b2Body* flap = Box(CVector2<float>(30, 0.2f), CVector2<float>(1, 1), false);
    quillo::CWallPin* hinge = WallPin(CVector2<float>(30, 0.1f));
    // Nothing under it.
    quillo::CWallPin* lonely = WallPin(CVector2<float>(40, 0));

    myTask->RebuildPins();
    ASSERT_EQ(1u, axle->joints.size());
    EXPECT_TRUE(Joins(axle->joints[0], wheel, impl->GetGroundBody()));
    EXPECT_TRUE(axle->singlePoint);
    // Two pins hold the plank by making it static, so neither needs a joint.
    EXPECT_EQ(b2_staticBody, plank->GetType());
    EXPECT_TRUE(left->joints.empty() && right->joints.empty());
    EXPECT_FALSE(left->singlePoint || right->singlePoint);

    // The same query gives the order in which the pin takes the bodies: the first is joined to
    // each of the others, so 3 bodies need 2 joints.
    std::vector<b2Body*> found = quillo::GetBodiesAtOrNear(knot->position, World(), true, 0.85f);
    ASSERT_EQ(3u, found.size());
    ASSERT_EQ(2u, knot->joints.size());
    EXPECT_TRUE(Joins(knot->joints[0], found[0], found[1]));
    EXPECT_TRUE(Joins(knot->joints[1], found[0], found[2]));
    EXPECT_FALSE(impl->CanCollide(found[1], found[2]));
    EXPECT_FALSE(knot->singlePoint);

    ASSERT_EQ(1u, hinge->joints.size());
    EXPECT_TRUE(Joins(hinge->joints[0], flap, shelf));
    EXPECT_TRUE(hinge->singlePoint);
    EXPECT_TRUE(lonely->joints.empty());
    for (b2Joint* joint : axle->joints) EXPECT_EQ(axle, reinterpret_cast<quillo::CWallPin*>(joint->GetUserData().pointer));

    // The single points show a cross and a red pin the player cannot erase.
    int red = 0;
    for (const auto& pin : impl->myUserPins->GetPins())
        if (!pin->removeable) ++red;
    // The axle and the hinge are the two single points; the knot, the plank's pins and the lonely
    // one get no such pin.
    EXPECT_EQ(2, red);
    EXPECT_EQ(std::string("data/gfx/cross_pin_01.xml"), axle->sprite.IsValid() ? axle->sprite->GetName() : "none");
    EXPECT_FALSE(knot->sprite.IsValid());

    const int joints = World().GetJointCount();
    myTask->RebuildPins();
    EXPECT_EQ(joints, World().GetJointCount()) << "a second rebuild replaces, never doubles";
    EXPECT_EQ(1u, axle->joints.size());

    impl->RemoveBody(wheel, true);
    EXPECT_TRUE(axle->joints.empty()) << "the joint went with its body";
    EXPECT_TRUE(impl->RemoveWallPinAt(knot->position));
    // One joint went with the wheel and two with the knot, which leaves the hinge's.
    EXPECT_EQ(joints - 3, World().GetJointCount());
    myTask->Clear();
    EXPECT_TRUE(impl->myWallPins.empty());
}

TEST_F(PinsTest, AWallPinInsideAForceArrowBecomesAForce)
{
    b2Body* rocket = Box(CVector2<float>(0, 0), CVector2<float>(4, 1), false);
    b2Body* cart = Box(CVector2<float>(10, 0), CVector2<float>(2, 2), false);
    // Each arrow: a strip one unit wide from its tail along its direction.
    impl->myForceObjects.emplace_back(Arrow(CVector2<float>(-3, 0), CVector2<float>(6, 0)));
    impl->myForceObjects.emplace_back(Arrow(CVector2<float>(9, 0), CVector2<float>(0, -3)));
    impl->myForceObjects.emplace_back(Arrow(CVector2<float>(19, 0), CVector2<float>(3, 0)));
    // Nose and tail lie in the first arrow's strip, x from -3 to 3 and y from -0.5 to 0.5; push
    // lies in the second, x from 8.5 to 9.5; empty lies in the third, where there is no body.
    quillo::CWallPin* nose = WallPin(CVector2<float>(-1, 0));
    quillo::CWallPin* tail = WallPin(CVector2<float>(1, 0));
    quillo::CWallPin* push = WallPin(CVector2<float>(9.2f, -0.5f));
    quillo::CWallPin* empty = WallPin(CVector2<float>(20, 0));

    myTask->RebuildPins();
    // Three arrows give two forces, as the third has a pin but no body to push.
    ASSERT_EQ(2u, impl->myConstantForces.size());
    const quillo::CPhysicsRelativeForce* first = Rocket(impl->myConstantForces[0]);
    const quillo::CPhysicsRelativeForce* second = Rocket(impl->myConstantForces[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(rocket, first->GetBody());
    EXPECT_TRUE(first->IsRelative()) << "two pins on one body: it turns with the body";
    EXPECT_EQ(CVector2<float>(-1, 0), first->GetApplyPosition());
    EXPECT_EQ(CVector2<float>(6, 0), first->GetForce());
    EXPECT_EQ(0, first->GetAngularForce());
    EXPECT_EQ(cart, second->GetBody());
    EXPECT_FALSE(second->IsRelative());
    // 9.2 - 10 = -0.8 is not exact in floats, so the position is compared with a tolerance.
    EXPECT_NEAR(-0.8f, second->GetApplyPosition().x, 1e-5f) << "in the body's frame";
    EXPECT_NEAR(-0.5f, second->GetApplyPosition().y, 1e-5f);
    EXPECT_EQ(CVector2<float>(0, -3), second->GetForce());
    for (quillo::CWallPin* pin : {nose, tail, push, empty}) {
        // The pin without a body counts as used too, so it does not become a joint either.
        EXPECT_TRUE(pin->usedByForce);
        EXPECT_TRUE(pin->joints.empty()) << "a force pin pins nothing";
    }
    EXPECT_EQ(0, World().GetJointCount());

    impl->RemoveBody(cart, true);
    EXPECT_EQ(1u, impl->myConstantForces.size()) << "the force goes with its body";
    EXPECT_TRUE(impl->RemoveForceObjectAt(CVector2<float>(0, 0)));
    EXPECT_EQ(2u, impl->myForceObjects.size());
}

TEST_F(PinsTest, ThePlayersPinsRopesAndKicksAreCountedOutsideTheEditor)
{
    Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false);
    myTask->AddBall(CVector2<float>(10, 0));
    for (bool editor : {false, true}) {
        myTask->SetEditorMode(editor);
        // A copy, while after is a reference: the counts change in between.
        const quillo::CLevelStats before = myTask->GetScriptedEvents().GetLevelStats();
        // The level is not cleared between the passes and a pin from the first still lies at (0,
        // 0), so the editor pass needs another spot to really add one.
        myTask->PlaceUserPin(CVector2<float>(editor ? 0.5f : 0, 0), theInk);
        myTask->PlaceUserPin(CVector2<float>(0, 0), theInk);  // one lies there: not counted
        myTask->AddRope(CVector2<float>(0, -5), 0, {CVector2<float>(0, 0), CVector2<float>(3, 0)}, theInk, true);
        myTask->KickBall(CVector2<float>(10, 0), 0);
        myTask->KickBall(CVector2<float>(-10, 0), 0);
        const quillo::CLevelStats& after = myTask->GetScriptedEvents().GetLevelStats();
        // In play the calls add 1 pin, 1 rope and 2 kicks; in the editor the same calls must leave
        // the numbers as they were.
        const int counted = editor ? 0 : 1;
        EXPECT_EQ(before.myDrawnPins + counted, after.myDrawnPins) << editor;
        EXPECT_EQ(before.myDrawnRopes + counted, after.myDrawnRopes) << editor;
        EXPECT_EQ(before.myClickedBall + 2 * counted, after.myClickedBall) << editor;
    }
}

// A rope held taut over a pit by a wall pin at each end carries the ball
// and what is laid on it, but a large box dropped on it from high up pulls
// a link apart for long enough to break it, and the ball falls into the
// pit. Near the edge of breaking (a box 6 wide from 10 to 25 up) the
// outcome swings with a small shift of the drop, so the cases keep clear.
TEST_F(PinsTest, ARopeOverAPitGivesOnlyUnderALargeBoxDroppedFromHigh)
{
    struct Case
    {
        float size;    // of the square box
        float height;  // of its underside over the rope
        bool breaks;
    };
    for (const Case& c : {Case{6, 0.5f, false}, Case{7, 2, false}, Case{3, 25, false}, Case{4, 12, false},
                          Case{5, 10, false}, Case{7, 12, true}, Case{7, 20, true}, Case{8, 10, true}}) {
        myTask->Clear();
        const std::vector<b2Body*> pieces = Rope(CVector2<float>(-6, 0), CVector2<float>(6, 0), false);
        ASSERT_GE(pieces.size(), 10u);
        // Half a piece's length less 0.1, so each wall pin sits just inside the outer end of an
        // end piece; a length of 1.2 would give 0.5.
        const float half = Gameplay().ropeExtents.x / 2 - 0.1f;
        const b2Vec2 first = pieces.front()->GetWorldPoint(b2Vec2(-half, 0));
        const b2Vec2 last = pieces.back()->GetWorldPoint(b2Vec2(half, 0));
        WallPin(CVector2<float>(first.x, first.y));
        WallPin(CVector2<float>(last.x, last.y));
        myTask->RebuildPins();
        // The pit's edges, level with the rope: a ball rolled aside stays up.
        Box(CVector2<float>(first.x - 3.3f, 0.5f), CVector2<float>(6, 1.2f), true);
        // Both ledges end 0.3 short of the rope's pins and have their tops at 0.5 - 0.6 = -0.1.
        Box(CVector2<float>(last.x + 3.3f, 0.5f), CVector2<float>(6, 1.2f), true);
        const auto links = [this]() {
            int count = 0;
            for (b2Joint* joint = World().GetJointList(); joint; joint = joint->GetNext())
                if (impl->GetBreakableJoints().IsBreakable(joint)) ++count;
            return count;
        };
        // Taken after the wall pins are in place; their joints are not breakable and so not
        // counted.
        const int whole = links();
        ASSERT_EQ(2 * (static_cast<int>(pieces.size()) - 1), whole) << "two pivots a link";
        b2Body* ball = Probe().AddSimpleBody(CVector2<float>(-3, -0.9f), 0, CVector2<float>(1.5f, 1.5f),
                                             Impl::CShapeDef::CIRCLE, false);
        ASSERT_NE(nullptr, ball);
        Steps(60);
        // The centre is the underside raised by half the size: 7 from 12 gives -0.2 - 12 - 3.5 =
        // -15.7, so the box starts above the rope.
        Box(CVector2<float>(0, -0.2f - c.height - c.size / 2), CVector2<float>(c.size, c.size), false);
        Steps(300);
        const std::string what = std::to_string(c.size) + " from " + std::to_string(c.height);
        EXPECT_EQ(c.breaks, links() < whole) << what;
        // The rope lies near y 0, so past 3 the ball is well below it; an unbroken rope must keep
        // it above.
        EXPECT_EQ(c.breaks, ball->GetPosition().y > 3) << what << ": the ball falls into the pit";
    }
}
