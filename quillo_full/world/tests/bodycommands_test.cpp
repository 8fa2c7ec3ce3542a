/*
 * Exercises the commands that take things out of a level: the editor's removal at a point, the
 * player's eraser, the freeing of joints, the clearing of erasable bodies and the removal of
 * constant forces. The tests place objects through myTask and then check the lists in impl and the
 * surviving bodies. Where undo matters, a local recorder is attached to the task and detached
 * again before the test ends.
 */
#include "worldimpltesting.h"

#include "quillo_full/world/objects/constantforce.h"

using quillo::GetBridge;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

const kest::CColor<unsigned char> theInk(20, 30, 40, 255);

// The least that satisfies the interface; the test using it looks at list membership and
// ownership, not at motion.
struct CForce : quillo::IPhysicsConstantForce
{
    void Apply(float) override {}
    bool IsAttachedTo(const b2Body*) const override { return false; }
};

class BodyCommandsTest : public WorldTest
{
protected:
    // The level's list owns the pin, so the returned pointer is good only until the pin is
    // removed. Callers run RebuildPins() before they rely on its joints.
    quillo::CWallPin* WallPin(CVector2<float> at)
    {
        quillo::CWallPin* pin = new quillo::CWallPin;
        pin->SetWorldPosition(at);
        myTask->AddWallPin(pin);
        return pin;
    }
    // Compares addresses without following the pointer, so it may be asked about a deleted body.
    // No new body should be made in between, as it could get the same address.
    bool Alive(const b2Body* body)
    {
        for (b2Body* b : myTask->GetBodies())
            if (b == body) return true;
        return false;
    }
};

TEST_F(BodyCommandsTest, TheEditorRemovesOneThingAtAPointInItsOrder)
{
    b2Body* box = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false, "crate");
    WallPin(CVector2<float>(0.9f, 0));
    myTask->RebuildPins();
    quillo_test::CLevelChangeRecorder history;
    myTask->myUndoHistory = &history;

    // The point lies on the pin and also within the box, which reaches x = 1. The pin comes first
    // and one call takes one thing, so the box needs a call of its own.
    EXPECT_TRUE(myTask->RemoveObjectAt(CVector2<float>(0.9f, 0)));
    EXPECT_TRUE(impl->myWallPins.empty());
    EXPECT_TRUE(Alive(box)) << "only the wall pin";
    EXPECT_TRUE(history.GetCurrent().Get());

    myTask->AddCollectable(CVector2<float>(5, 5));
    EXPECT_TRUE(myTask->RemoveObjectAt(CVector2<float>(5, 5)));
    EXPECT_TRUE(impl->myCollectables.empty());
    EXPECT_TRUE(myTask->RemoveObjectAt(CVector2<float>(0.5f, 0)));
    EXPECT_FALSE(Alive(box));
    EXPECT_FALSE(myTask->RemoveObjectAt(CVector2<float>(20, 20)));
    // The recorder is a local and dies before the fixture and its task, so the task must let go of
    // it here.
    myTask->myUndoHistory = nullptr;
}

TEST_F(BodyCommandsTest, ThePlayerErasesPinsAloneAndRopesWhole)
{
    b2Body* board = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false, "removeable");
    ASSERT_TRUE(myTask->PlaceUserPin(CVector2<float>(0.2f, 0.2f), theInk));
    myTask->EraseAt(CVector2<float>(0.2f, 0.2f));
    EXPECT_EQ(0u, impl->myUserPins->GetCount());
    EXPECT_TRUE(Alive(board)) << "the body under the pin stays";
    myTask->EraseAt(CVector2<float>(0.2f, 0.2f));
    EXPECT_FALSE(Alive(board));

    const std::vector<CVector2<float> > points{CVector2<float>(0, 0), CVector2<float>(6, 0)};
    std::vector<b2Body*> rope = impl->CreateRopeNamed(CVector2<float>(10, 0), 0, points, theInk, true);
    // At least four pieces, so that rope[2] is an inner one with a neighbour on either side.
    ASSERT_GT(rope.size(), 3u);
    // A piece breaks away; erasing another still takes it.
    while (rope[2]->GetJointList()) impl->DestroyJoint(rope[2]->GetJointList()->joint);
    // The position is copied first, because the erase deletes the piece it is read from.
    const CVector2<float> at(rope.back()->GetPosition().x, rope.back()->GetPosition().y);
    myTask->EraseAt(at);
    for (b2Body* piece : rope) EXPECT_FALSE(Alive(piece));
}

TEST_F(BodyCommandsTest, JointCommandsFreeABodyFromOneWallPinOrFromAll)
{
    b2Body* middle = Box(CVector2<float>(0, 0), CVector2<float>(4, 1), false);
    b2Body* left = Box(CVector2<float>(-1.6f, 0), CVector2<float>(1, 1), false);
    b2Body* right = Box(CVector2<float>(1.6f, 0), CVector2<float>(1, 1), false);
    // The middle box covers x from -2 to 2 and the side boxes start 1.1 from the centre, so each
    // pin at 1.6 goes through exactly two bodies and makes one joint.
    quillo::CWallPin* first = WallPin(CVector2<float>(-1.6f, 0));
    quillo::CWallPin* second = WallPin(CVector2<float>(1.6f, 0));
    myTask->RebuildPins();
    ASSERT_EQ(1u, first->joints.size());
    ASSERT_EQ(1u, second->joints.size());
    (void)left;
    (void)right;

    myTask->RemoveAJoint(middle);
    EXPECT_TRUE(first->joints.empty());
    EXPECT_EQ(1u, second->joints.size());
    // Restores the joint just removed, so that RemoveAllJoints() has to deal with both pins.
    myTask->RebuildPins();
    myTask->RemoveAllJoints(middle);
    EXPECT_TRUE(first->joints.empty() && second->joints.empty());
    EXPECT_EQ(nullptr, middle->GetJointList());
    // Null is accepted by both commands and must simply do nothing.
    myTask->RemoveAJoint(nullptr);
    myTask->RemoveAllJoints(nullptr);
}

TEST_F(BodyCommandsTest, RemoveAllBodiesTakesOnlyWhatThePlayerMayErase)
{
    myTask->AddBall(CVector2<float>(0, -5));
    b2Body* level = Box(CVector2<float>(5, 0), CVector2<float>(1, 1), false);
    b2Body* fixed = Box(CVector2<float>(8, 0), CVector2<float>(1, 1), true, "removeable");
    b2Body* drawn = Box(CVector2<float>(11, 0), CVector2<float>(1, 1), false, "removeable");
    const std::size_t before = myTask->GetBodies().size();
    // A body has to be both dynamic and named "removeable" to go. The level box lacks the name and
    // the fixed one is static, so the count drops by one.
    myTask->RemoveAllBodies();
    EXPECT_EQ(before - 1, myTask->GetBodies().size());
    EXPECT_TRUE(Alive(level) && Alive(fixed) && impl->FindBall());
    EXPECT_FALSE(Alive(drawn));
    EXPECT_EQ(level, myTask->GetBodyAt(CVector2<float>(5, 0)));
    EXPECT_EQ(nullptr, myTask->GetBodyAt(CVector2<float>(30, 30)));
    // The ground body is part of the list and comes last; Box2D puts new bodies at the front of
    // its own list.
    EXPECT_EQ(impl->GetGroundBody(), myTask->GetBodies().back());
}

TEST_F(BodyCommandsTest, ConstantForcesComeAndGoWithSnapshots)
{
    quillo_test::CLevelChangeRecorder history;
    myTask->myUndoHistory = &history;
    kest_test::CLogCapture log;
    CForce* force = new CForce;
    myTask->AddConstantForce(force);
    EXPECT_EQ(1, log.Count("Profiler UpdateUndoState(): "));
    // Removing a force that was never added leaves the list alone but still takes an undo
    // snapshot, hence the count of 2. Removal gives a force back without deleting it, so the
    // caller frees it afterwards.
    CForce stranger;
    myTask->RemoveConstantForce(&stranger);
    EXPECT_EQ(1u, impl->myConstantForces.size());
    EXPECT_EQ(2, log.Count("Profiler UpdateUndoState(): "));
    myTask->RemoveConstantForce(force);
    EXPECT_TRUE(impl->myConstantForces.empty());
    delete force;  // ours again
    myTask->myUndoHistory = nullptr;
}

} // namespace
