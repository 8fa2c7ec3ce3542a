/*
 * Drives the physics task update by update and checks what is left behind: falling and collecting,
 * resets and removals, filters and forbidden pairs, breaking joints, contact dispatch and the
 * overflow freeze. The y axis points down, and Steps(n) makes n updates of 17 ms. An update moves
 * the bodies first and then hands the contacts to the listeners on the bridges, so a listener may
 * remove a body or clear the level. Removing a body also drops the forces, joints, pairs and links
 * that refer to it. The options behind Gameplay() and Debug() are set by the tests that depend on
 * them.
 */
#include "leveltesting.h"
#include "worldimpltesting.h"

#include "quillo_full/base/progress/levelstats.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/world/model/collisionlistener.h"

#include "kest/tasks/fakethread.h"

using quillo::CQuilloGraphicsBridge;
using quillo::GetBridge;
using quillo_test::Debug;
using quillo_test::Gameplay;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Puts itself in the listener slot for its lifetime and empties the slot on destruction, so no
// pointer to this stack object is left for a later test. The ids come in the order of collection.
struct CStarOrder : quillo::ICollectableListener
{
    CStarOrder() { quillo::SetCollectableListener(this); }
    ~CStarOrder() override { quillo::SetCollectableListener(nullptr); }
    void OnCollected(int id, const CVector2<float>&) override { ids.push_back(id); }
    std::vector<int> ids;
};

// Keeps what each contact point reports, with others[i] and speeds[i] belonging together. The test
// hands it to a bridge and keeps a bare pointer for reading, which is good only as long as the
// bridge keeps its listener.
struct CRecordingListener : quillo::ICollisionListener
{
    std::string GetName() override { return "recording"; }
    void Reset() override {}
    void OnCollision(b2Body* other, float speed, const CVector2<float>&) override
    {
        others.push_back(other);
        speeds.push_back(speed);
        // Called last, after the hit is stored, because the callback may remove bodies. Calling an
        // empty std::function would throw, hence the test.
        if (onHit) onHit();
    }
    void Serialize(kest::CXmlSerializeContext&) override {}
    std::vector<b2Body*> others;
    std::vector<float> speeds;
    std::function<void()> onHit;
};

// A force that pushes nothing and just counts its turns. IsAttachedTo() tells the world which
// forces to drop with a body, and the count sits outside since the force itself may be deleted
// before it is read.
struct CPush : quillo::IPhysicsConstantForce
{
    explicit CPush(b2Body* b, int* applied) : body(b), count(applied) {}
    void Apply(float) override { ++*count; }
    bool IsAttachedTo(const b2Body* b) const override { return b == body; }
    b2Body* body;
    int* count;
};

CVector2<float> Position(const b2Body* body) { return CVector2<float>(body->GetPosition().x, body->GetPosition().y); }

} // namespace

TEST_F(WorldTest, ClearLeavesOnlyTheGroundBodyAndKeepsTheModes)
{
    myTask->SetEditorMode(true);
    myTask->SetResetAfterLoad(false);
    myTask->AddBall(CVector2<float>(0, 0));
    myTask->AddCollectable(CVector2<float>(1, 1));
    Box(CVector2<float>(3, 0), CVector2<float>(1, 1), false);
    int applied = 0;
    impl->myConstantForces.emplace_back(new CPush(impl->FindBall(), &applied));
    impl->myWallPins.emplace_back(new quillo::CWallPin);
    myTask->Clear();
    EXPECT_EQ(1, BodyCount());
    EXPECT_EQ(impl->GetGroundBody(), World().GetBodyList());
    EXPECT_TRUE(impl->myCollectables.empty() && impl->myConstantForces.empty() && impl->myWallPins.empty());
    EXPECT_TRUE(myTask->IsEditorMode());
    EXPECT_FALSE(impl->myResetAfterLoad);
    EXPECT_EQ(nullptr, impl->FindBall());
}

TEST_F(WorldTest, ClearStopsEveryGradualDrawing)
{
    const std::vector<CVector2<float> > points = {CVector2<float>(100, 100), CVector2<float>(300, 100)};
    const kest::CColor<unsigned char> black(0, 0, 0, 255);
    quillo::CQuilloDrawingData drawing(points, black, CVector2<int>(0, 0));
    kest::CBrush brush;
    const kest::CSpritePtr target(quillo::CreateCanvasSprite(points, brush, black, 4, 1.0f));
    quillo::StartSlowDrawing(&drawing, 3000, target);
    ASSERT_TRUE(quillo::AreSlowDrawersRunning());

    myTask->Clear();
    // A stopped drawer leaves when the run deletes it.
    kest::RunFakeThreads(0);
    // Read before StopAllSlowDrawers(), which would hide whether Clear() had done its work. The
    // stop and the second run are there so that a failure here leaves no drawer to later tests.
    const bool running = quillo::AreSlowDrawersRunning();
    quillo::StopAllSlowDrawers();
    kest::RunFakeThreads(0);
    EXPECT_FALSE(running);
}

TEST_F(WorldTest, SixtyUpdatesLetAFreeBallFallAndUpdateZeroMovesNothing)
{
    myTask->AddBall(CVector2<float>(0, 0));
    b2Body* ball = impl->FindBall();
    ASSERT_NE(nullptr, ball);
    EXPECT_EQ(1, GetBridge(ball)->GetObjectType());
    Steps(60);
    // 60 steps of 0.017 s are 1.02 s, and half of 10 times its square is 5.202. Box2D updates the
    // speed before the position, which gives 10 * 0.017^2 * 60 * 61 / 2 = 5.289 instead; the
    // tolerance of 0.15 covers that gap.
    const float expected = 0.5f * 10 * (60 * 0.017f) * (60 * 0.017f);
    EXPECT_NEAR(expected, ball->GetPosition().y, 0.15f);
    EXPECT_NEAR(0, ball->GetPosition().x, 1e-6);
    EXPECT_EQ(60u * 17u, myTask->GetScriptedEvents().GetLevelTime());
    EXPECT_FLOAT_EQ(ball->GetPosition().y, myTask->GetBallPosition().y);

    const CVector2<float> before = Position(ball);
    // The bridge is moved away from its body on purpose: Update(0) makes no step and adds no level
    // time, yet it must still copy the body's position back.
    GetBridge(ball)->Update(CVector2<float>(9, 9), 0, CVector2<float>(0, 0));
    myTask->Update(0);
    EXPECT_EQ(before, Position(ball));
    EXPECT_EQ(before, GetBridge(ball)->GetBodyPosition()) << "the bridge is brought to its body";
    EXPECT_EQ(60u * 17u, myTask->GetScriptedEvents().GetLevelTime());
}

TEST_F(WorldTest, TheFallingBallCollectsTheStarsOnItsLineInOrderOnceEach)
{
    CStarOrder order;
    quillo_test::CLevelConsole console;
    myTask->GetScriptedEvents().SetEventScript(quillo::CScriptedEvents::EVENT_LEVELEND, "Game::GameSetLevelEnd()");
    // Ids follow the order of adding. The star at (5, 3) gets id 3 and lies 5 to the side of the
    // ball's path, out of reach, so the level stays unfinished until it is collected by hand.
    for (float y : {2.0f, 4.0f, 6.0f}) myTask->AddCollectable(CVector2<float>(0, y));
    myTask->AddCollectable(CVector2<float>(5, 3));
    myTask->AddBall(CVector2<float>(0, 0));
    Steps(80);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), order.ids);
    EXPECT_FALSE(myTask->IsLevelFinished());
    impl->CollectOrRemove(3, false);
    impl->CollectOrRemove(3, false);
    myTask->Update(0.016f);
    EXPECT_TRUE(myTask->IsLevelFinished());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), order.ids);
    // Three more updates with the level still finished show that the script isn't run on each of
    // them.
    Steps(3);
    EXPECT_EQ((std::vector<std::string>{"GameSetLevelEnd"}), console.ran)
        << "the level-end event fires when it becomes true";
}

TEST_F(WorldTest, AStarIsCollectedOnlyWithinTheSumOfTheRadii)
{
    struct Case
    {
        float x;
        bool collected;
    };
    // The ball's radius is 0.75 and a star's 1; 1.75 is exact in floats.
    for (const Case& c : {Case{1.74f, true}, Case{1.75f, false}, Case{-1.74f, true}}) {
        myTask->Clear();
        myTask->AddBall(CVector2<float>(0, 0));
        // A static body isn't moved by gravity, so the distance tested is exactly that of c.x.
        impl->FindBall()->SetType(b2_staticBody);
        myTask->AddCollectable(CVector2<float>(c.x, 0));
        myTask->Update(0.016f);
        EXPECT_EQ(c.collected, impl->myCollectables[0].collected) << c.x;
    }
}

TEST_F(WorldTest, ABodyThatLeavesTheWorldBoxIsRemovedWithItsBookkeeping)
{
    kest_test::CLogCapture log;
    b2Body* box = Box(CVector2<float>(0, 49.5f), CVector2<float>(0.5f, 0.5f), false);
    b2Body* other = Box(CVector2<float>(10, 0), CVector2<float>(1, 1), true);
    myTask->SetCollisionBetween(box, other, false);
    int applied = 0;
    impl->myConstantForces.emplace_back(new CPush(box, &applied));
    const int bodies = BodyCount();
    for (int i = 0; i < 60 && BodyCount() == bodies; ++i) myTask->Update(0.016f);
    EXPECT_EQ(bodies - 1, BodyCount());
    EXPECT_TRUE(impl->myConstantForces.empty());
    EXPECT_TRUE(impl->GetPairTable().IsEmpty());
    EXPECT_FALSE(log.Has("Physics broken"));

    // The ball placed outside goes before the reset rule could catch it.
    myTask->AddBall(CVector2<float>(0, -52));
    // Unlike the box, the ball counts as resetable, so its loss is logged as an error. The update
    // after this one has nothing left to remove and must not log again.
    myTask->Update(0.016f);
    EXPECT_EQ(nullptr, impl->FindBall());
    EXPECT_EQ(1, log.Count("Physics broken, kinda. A resetable body passed the boarders and leaked and died.",
                           kest::LOG_ERROR));
    myTask->Update(0.016f);
    EXPECT_EQ(1, log.Count("Physics broken", kest::LOG_ERROR));
}

TEST_F(WorldTest, AResettableBodyOutOfTheAreaIsResetOrRemovedOnceTheLevelIsFinished)
{
    struct Case
    {
        CVector2<float> at;
        bool finished;
        bool resetIfFinished;
        const char* expected;  // "left", "reset", "removed"
    };
    // The limit itself still belongs to the area: y = 15 is left alone and 15.01 is not. The reset
    // target (1, 2) differs from each start, so a body found there was moved by the reset; the
    // bodies are static and don't fall.
    const Case cases[] = {
        {{0, 15}, false, false, "left"},       {{0, 15.01f}, false, false, "reset"},
        {{0, -40.01f}, false, false, "reset"}, {{35.01f, 0}, false, false, "reset"},
        {{0, 15.01f}, true, false, "removed"}, {{0, 15.01f}, true, true, "reset"},
    };
    for (const Case& c : cases) {
        myTask->Clear();
        Gameplay().gameResetThingsIfLevelFinished = c.resetIfFinished;
        b2Body* body = Box(c.at, CVector2<float>(0.5f, 0.5f), true);
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        bridge->SetResetState(new quillo::CResetState);
        bridge->GetResetState()->x = 1;
        bridge->GetResetState()->y = 2;
        if (c.finished) myTask->SetLevelEnd(true);
        const int bodies = BodyCount();
        myTask->Update(0.016f);
        // The count has to be tested first: if the body was removed, its pointer is dead and
        // Position() must not be called on it.
        const std::string what = BodyCount() < bodies ? "removed"
                                 : Position(body) == CVector2<float>(1, 2) ? "reset"
                                                                           : "left";
        EXPECT_EQ(c.expected, what) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(WorldTest, TheFilterAsksThePairTableThenGroupsThenMasks)
{
    struct Case
    {
        short groupA, groupB;
        unsigned short categoryA, maskA, categoryB, maskB;
        bool forbidden;
        bool collides;
    };
    // An equal positive group collides and an equal negative one doesn't; otherwise each category
    // must be in the other's mask. In the row 1, 2, 1, 2, 1, 0xFFFF, A's category 1 passes B's
    // mask, but B's category 1 & A's mask 2 is 0, so they don't collide. A forbidden pair loses
    // even with an equal positive group.
    const Case cases[] = {
        {0, 0, 1, 0xFFFF, 1, 0xFFFF, false, true},
        {0, 0, 1, 0xFFFF, 1, 0xFFFF, true, false},
        {2, 2, 1, 0, 1, 0, false, true},      // same positive group beats the masks
        {2, 2, 1, 0xFFFF, 1, 0xFFFF, true, false},
        {-2, -2, 1, 0xFFFF, 1, 0xFFFF, false, false},
        {1, 2, 1, 2, 1, 0xFFFF, false, false},  // different groups: masks decide
        {1, 2, 2, 1, 1, 2, false, true},
    };
    for (const Case& c : cases) {
        myTask->Clear();
        b2Body* a = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
        b2Body* b = Box(CVector2<float>(0.5f, 0), CVector2<float>(1, 1), false);
        b2Filter fa, fb;
        fa.groupIndex = c.groupA;
        fa.categoryBits = c.categoryA;
        fa.maskBits = c.maskA;
        fb.groupIndex = c.groupB;
        fb.categoryBits = c.categoryB;
        fb.maskBits = c.maskB;
        a->GetFixtureList()->SetFilterData(fa);
        b->GetFixtureList()->SetFilterData(fb);
        if (c.forbidden) myTask->SetCollisionBetween(a, b, false);
        EXPECT_EQ(c.collides, impl->ShouldCollide(a->GetFixtureList(), b->GetFixtureList()))
            << c.groupA << "/" << c.groupB << " forbidden " << c.forbidden;
    }
}

TEST_F(WorldTest, AForbiddenPairNoLongerTouchesAndAnAllowedOneMeetsAgain)
{
    // The ground's top is at 2 - 0.5 = 1.5, so a box of height 1 rests with its centre at 1.0.
    b2Body* ground = Box(CVector2<float>(0, 2), CVector2<float>(10, 1), true);
    b2Body* box = Box(CVector2<float>(0, 0.9f), CVector2<float>(1, 1), false);
    Steps(30);
    EXPECT_NEAR(1.0f, box->GetPosition().y, 0.05f) << "resting on the ground";
    // The two already touch, so the forbid has to act on a contact that exists, not just on new
    // ones. Twenty steps of free fall are about 0.6 units, from 1.0 to 1.6, past the 1.3 asked
    // for.
    myTask->SetCollisionBetween(box, ground, false);
    myTask->SetCollisionBetween(ground, box, false);
    Steps(20);
    EXPECT_GT(box->GetPosition().y, 1.3f) << "falls through";
    myTask->SetCollisionBetween(box, ground, true);
    EXPECT_TRUE(impl->CanCollide(box, ground)) << "one allow undoes both forbids";
}

TEST_F(WorldTest, ClearingOneWorldLeavesAnotherWorldsPairsAlone)
{
    b2Body* a = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
    b2Body* b = Box(CVector2<float>(3, 0), CVector2<float>(1, 1), false);
    myTask->SetCollisionBetween(a, b, false);
    {
        // The inner block ends the second task's life before the check, so its destruction is
        // covered as well as its Clear().
        quillo::CPhysicsTask picture;
        picture.Clear();
    }
    EXPECT_FALSE(impl->CanCollide(a, b));
}

TEST_F(WorldTest, RemovingABodyLetsGoOfItEverywhere)
{
    b2Body* body = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
    b2Body* other = Box(CVector2<float>(3, 0), CVector2<float>(1, 1), false);
    b2Body* wall = Box(CVector2<float>(0, -3), CVector2<float>(1, 1), true);
    int applied = 0;
    impl->myConstantForces.emplace_back(new CPush(body, &applied));
    impl->myConstantForces.emplace_back(new CPush(other, &applied));
    impl->GetNoCollisionLinks().Link(body, other);
    myTask->SetCollisionBetween(body, wall, false);

    // A wall pin's joint and a user pin's joint on the body.
    quillo::CWallPin* wallPin = new quillo::CWallPin;
    impl->myWallPins.emplace_back(wallPin);
    b2RevoluteJointDef def;
    def.Initialize(wall, body, b2Vec2(0, -1.5f));
    // The user data leads from the joint back to its pin. Removing a body makes Box2D destroy the
    // joints on it by itself, and this address then tells which pin still lists one of them.
    def.userData.pointer = reinterpret_cast<uintptr_t>(wallPin);
    wallPin->joints.push_back(World().CreateJoint(&def));
    quillo::CUserPin* pin = impl->myUserPins->AddPinOnBody(CVector2<float>(1.5f, 0), other, kest::CSpritePtr());
    pin->AttachBody(body);
    ASSERT_EQ(1u, pin->joints.size());

    impl->RemoveBody(body, true);
    EXPECT_EQ(1u, impl->myConstantForces.size());
    EXPECT_TRUE(wallPin->joints.empty()) << "the joint Box2D destroyed left its wall pin";
    EXPECT_TRUE(pin->joints.empty());
    EXPECT_EQ(0, World().GetJointCount());
    EXPECT_TRUE(impl->GetPairTable().IsEmpty());
    EXPECT_TRUE(impl->GetNoCollisionLinks().GetLinkedBodies(other).empty());

    // Joints of bodies still standing go with the world: nothing is destroyed twice.
    def.Initialize(wall, other, b2Vec2(1.5f, -1.5f));
    def.userData.pointer = reinterpret_cast<uintptr_t>(wallPin);
    wallPin->joints.push_back(World().CreateJoint(&def));
    myTask->Clear();
    EXPECT_EQ(1, BodyCount());
}

TEST_F(WorldTest, ABreakableJointHeldApartBreaksOnTheEleventhStepAndLeavesItsWallPin)
{
    struct Case
    {
        float gap;
        int steps;
        int joints;
    };
    // Both anchors stay at the body centres and the bodies are static, so the gap remains as set.
    // At 0.3 the joint holds for 10 steps and breaks on the 11th; at 0.2 it lasts all 40, so that
    // gap is still tolerated.
    for (const Case& c : {Case{0.3f, 10, 1}, Case{0.3f, 11, 0}, Case{0.2f, 40, 1}}) {
        myTask->Clear();
        b2Body* a = Box(CVector2<float>(0, 0), CVector2<float>(0.2f, 0.2f), true);
        b2Body* b = Box(CVector2<float>(c.gap, 0), CVector2<float>(0.2f, 0.2f), true);
        quillo::CWallPin* wallPin = new quillo::CWallPin;
        impl->myWallPins.emplace_back(wallPin);
        b2RevoluteJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.userData.pointer = reinterpret_cast<uintptr_t>(wallPin);
        wallPin->joints.push_back(impl->GetBreakableJoints().CreateRevoluteJoint(World(), def, true));
        Steps(c.steps);
        EXPECT_EQ(c.joints, World().GetJointCount()) << c.gap << " for " << c.steps;
        EXPECT_EQ(static_cast<size_t>(c.joints), wallPin->joints.size());
        EXPECT_EQ(c.joints == 0, impl->GetBreakableJoints().HasBrokenJointMark(b));
    }
}

TEST_F(WorldTest, ContactsReachTheListenersOfBothBodiesAfterTheStep)
{
    b2Body* ground = Box(CVector2<float>(0, 2), CVector2<float>(10, 1), true, "ground");
    b2Body* box = Box(CVector2<float>(0, 0.95f), CVector2<float>(1, 1), false, "box");
    b2Body* bare = Box(CVector2<float>(5, 0.95f), CVector2<float>(1, 1), false, "bare");
    delete GetBridge(bare);
    // The address must be zeroed along with the delete, or the dispatch would read a freed bridge.
    bare->GetUserData().pointer = 0;
    CRecordingListener* listener = new CRecordingListener;
    GetBridge(ground)->SetCollisionListener(listener);
    Gameplay().playSoundEffects = false;
    Steps(20);
    // The hits of the settling phase are thrown away, so the count below is that of a single
    // update: a box flat on the ground touches at two points.
    listener->others.clear();
    myTask->Update(0.016f);
    ASSERT_EQ(2u, listener->others.size()) << "one call per contact point, none for the bridgeless body";
    EXPECT_EQ(box, listener->others[0]);
    EXPECT_EQ(box, listener->others[1]);

    // A listener that removes a body meanwhile: the removal waits for the dispatch.
    listener->others.clear();
    listener->onHit = [this, box] { impl->RemoveBody(box, true); };
    myTask->Update(0.016f);
    EXPECT_EQ(1u, listener->others.size()) << "the removed body's second point is dropped";
    EXPECT_EQ(nullptr, myTask->FindBodyById("box"));
}

namespace {

// Reloads the level from inside the dispatch, as a level script may.
struct CClearingListener : quillo::ICollisionListener
{
    explicit CClearingListener(quillo::CPhysicsTask* t, int* c) : task(t), calls(c) {}
    std::string GetName() override { return "clearing"; }
    void Reset() override {}
    void OnCollision(b2Body*, float, const CVector2<float>&) override
    {
        // Counted before Clear() and through a pointer to the test's own int, since the listener's
        // members are gone once Clear() returns.
        ++*calls;
        quillo::CPhysicsTask* level = task;
        level->Clear();  // deletes this listener: nothing of it is touched after
    }
    void Serialize(kest::CXmlSerializeContext&) override {}
    quillo::CPhysicsTask* task;
    int* calls;
};

} // namespace

TEST_F(WorldTest, AListenerThatClearsTheLevelEndsTheDispatch)
{
    b2Body* ground = Box(CVector2<float>(0, 2), CVector2<float>(10, 1), true, "ground");
    b2Body* box = Box(CVector2<float>(0, 0.95f), CVector2<float>(1, 1), false, "box");
    Steps(20);
    int calls = 0;
    // Both bodies get a listener and the contact has two points, so without an early end there
    // could be four calls, three of them on deleted objects.
    GetBridge(ground)->SetCollisionListener(new CClearingListener(myTask.get(), &calls));
    GetBridge(box)->SetCollisionListener(new CClearingListener(myTask.get(), &calls));
    myTask->Update(0.016f);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1, BodyCount());
}

TEST_F(WorldTest, OverflowFreezesTheWorldAndANewWorldClearsIt)
{
    myTask->AddBall(CVector2<float>(0, 0));
    int applied = 0;
    impl->myConstantForces.emplace_back(new CPush(impl->FindBall(), &applied));
    kest::physics::b2SetPairOverflow(true);
    Steps(5);
    EXPECT_EQ(CVector2<float>(0, 0), Position(impl->FindBall()));
    EXPECT_EQ(5, applied) << "forces still act";
    EXPECT_EQ(5u * 17u, myTask->GetScriptedEvents().GetLevelTime()) << "events still tick";
    myTask->Clear();
    EXPECT_FALSE(kest::physics::b2GetPairOverflow());
    myTask->AddBall(CVector2<float>(0, 0));
    // Five steps move the new ball about 0.04 down, enough to tell it from a frozen one.
    Steps(5);
    EXPECT_GT(impl->FindBall()->GetPosition().y, 0);
}

TEST_F(WorldTest, TooManyTouchingBodiesSetTheOverflow)
{
    // 92 boxes on one spot make 92 * 91 / 2 = 4186 overlapping pairs.
    for (int i = 0; i < 92; ++i) Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
    myTask->Update(0.016f);
    EXPECT_TRUE(kest::physics::b2GetPairOverflow());
}

// Bodies made at one place between steps (a script, strokes): the step that
// finds them makes no more contacts than the world takes, so the overload
// rule freezes the world before a contact of every pair is made and solved.
TEST_F(WorldTest, TheOverloadRuleStopsContactsBeforeTheyExplode)
{
    for (int i = 0; i < 200; ++i) Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
    myTask->Update(0.016f);
    EXPECT_TRUE(kest::physics::b2GetPairOverflow());
    EXPECT_LE(World().GetContactCount(), kest::physics::MAX_PAIRS) << "of 19,900 overlapping pairs";
    // Frozen: the next steps make none.
    Steps(3);
    EXPECT_LE(World().GetContactCount(), kest::physics::MAX_PAIRS);
}

TEST_F(WorldTest, ALiftedBallIsCountedAndResetOnlyWhenTheOptionIsOn)
{
    for (bool resetOption : {false, true}) {
        myTask->Clear();
        Gameplay().resetBallIfShapeLifting = resetOption;
        myTask->AddBall(CVector2<float>(0, 0));
        // Ten steps take the ball about 0.16 down, so y can be exactly 0 afterwards only if the
        // ball was put back at its start.
        Steps(10);
        const int counted = myTask->GetScriptedEvents().GetLevelStats().myDrawingUnderTheBall;
        impl->myBallTracker.SetLiftCount(3);
        myTask->Update(0.016f);
        EXPECT_EQ(0, impl->myBallTracker.GetLiftCount());
        EXPECT_EQ(counted + 1, myTask->GetScriptedEvents().GetLevelStats().myDrawingUnderTheBall);
        EXPECT_EQ(resetOption, impl->FindBall()->GetPosition().y == 0) << resetOption;
    }
}

TEST(BallTracker, AnalysisGrowsTheLiftCountOnlyForARisingBallWithDrawingsNearIt)
{
    quillo::CBallTracker tracker;
    tracker.SetLiftCount(2);
    // Each run of 60 steps ends in one change of the count: 2 to 1 here, then 1 to 3, then 3 to 2.
    for (int i = 0; i < 60; ++i) tracker.Step(CVector2<float>(0, 0));
    EXPECT_EQ(1, tracker.GetLiftCount()) << "no records: shrinks";

    // Eight drawings 1 away score 8 * (0.95 + 0.95^2), above 12.
    for (int i = 0; i < 8; ++i) tracker.OnObjectDrawn(0, CVector2<float>(0, 1));
    for (int i = 0; i < 60; ++i) tracker.Step(CVector2<float>(0, -0.01f * i));
    EXPECT_EQ(3, tracker.GetLiftCount()) << "rising with a score above 12: two more";
    for (int i = 0; i < 60; ++i) tracker.Step(CVector2<float>(0, 0.01f * i));
    EXPECT_EQ(2, tracker.GetLiftCount()) << "falling without a streak: shrinks";
}

TEST_F(WorldTest, NoCollisionPairsHoldWhileTheyLiveAndMayOutliveTheirBodies)
{
    b2Body* a = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), false);
    b2Body* b = Box(CVector2<float>(3, 0), CVector2<float>(1, 1), false);
    {
        quillo::CNoCollisionPair first(impl->GetNoCollisionLinks(), a, b);
        {
            // The reversed order must count for the same pair, so the table reaches 2. When the
            // inner object goes, one is left and the pair stays forbidden until the outer one goes
            // too.
            quillo::CNoCollisionPair second(impl->GetNoCollisionLinks(), b, a);
            EXPECT_EQ(2, impl->GetPairTable().GetCount(a, b));
        }
        EXPECT_FALSE(impl->CanCollide(a, b));
    }
    EXPECT_TRUE(impl->CanCollide(a, b));

    std::unique_ptr<quillo::CNoCollisionPair> kept(new quillo::CNoCollisionPair(impl->GetNoCollisionLinks(), a, b));
    impl->RemoveBody(a, true);
    EXPECT_TRUE(impl->GetPairTable().IsEmpty());
    // Box2D hands out freed body memory again, so c may get the address a had. If the kept record
    // still released its pair by address, it could undo the pair of b and c.
    b2Body* c = Box(CVector2<float>(6, 0), CVector2<float>(1, 1), false);
    myTask->SetCollisionBetween(b, c, false);
    kept.reset();
    EXPECT_FALSE(impl->CanCollide(b, c)) << "the late record touches no other pair";
}

TEST_F(WorldTest, LookUpsOfStarsRopesAndNearBodies)
{
    std::vector<quillo::CCollectable> stars(2);
    stars[1].position = CVector2<float>(5, 0);
    // A star starts at the origin with radius 1. Only a distance below that counts, and a star
    // already collected is passed over, so even its own centre then finds none.
    EXPECT_EQ(0, quillo::FindCollectableAt(stars, CVector2<float>(0.99f, 0)));
    EXPECT_EQ(-1, quillo::FindCollectableAt(stars, CVector2<float>(1, 0))) << "strictly inside";
    stars[0].collected = true;
    EXPECT_EQ(-1, quillo::FindCollectableAt(stars, CVector2<float>(0, 0)));
    EXPECT_EQ(1, quillo::FindCollectableAt(stars, CVector2<float>(5.5f, 0.5f)));

    b2Body* links[3];
    for (int i = 0; i < 3; ++i) links[i] = Box(CVector2<float>(i * 0.5f, -5), CVector2<float>(0.5f, 0.1f), false, "da_rope_7");
    GetBridge(links[1])->SetPreviousLink(links[0]);
    GetBridge(links[2])->SetPreviousLink(links[1]);
    EXPECT_EQ(links[0], quillo::FirstRopePiece(links[2]));
    // This body is linked to the rope as well, but the walk depends on the id: without a rope id a
    // body is its own first piece.
    b2Body* plain = Box(CVector2<float>(9, 0), CVector2<float>(1, 1), true);
    GetBridge(plain)->SetPreviousLink(links[2]);
    EXPECT_EQ(plain, quillo::FirstRopePiece(plain)) << "no rope id: itself";

    b2Body* box = Box(CVector2<float>(0, 0), CVector2<float>(1, 1), true);
    // The box's side is at x = 0.5, so the point at x = 1 is 0.5 away from it: within 0.6, not
    // within 0.4. Measured from the centre it would be 1 and fail both.
    EXPECT_TRUE(quillo::IsPointNearBody(CVector2<float>(1, 0), box, 0.6f));
    EXPECT_FALSE(quillo::IsPointNearBody(CVector2<float>(1, 0), box, 0.4f));
    EXPECT_FALSE(quillo::IsPointNearBody(CVector2<float>(0, 0), nullptr, 5));
}

namespace {

// Records calls instead of playing sounds. The number of clears is kept in the test's int, so it
// can be read without touching this object after the level is cleared.
struct CSounds : quillo::IHitSounds
{
    explicit CSounds(int* cleared) : clears(cleared) {}
    void OnCollision(b2Body* a, b2Body* b, float) override { hits.emplace_back(a, b); }
    void ForgetBody(const b2Body* body) override { forgotten.push_back(body); }
    void Clear() override { ++*clears; }
    std::vector<std::pair<b2Body*, b2Body*> > hits;
    std::vector<const b2Body*> forgotten;
    int* clears;
};

} // namespace

TEST_F(WorldTest, DebugMarksAndHitSoundsFollowTheirOptions)
{
    std::vector<std::vector<CVector2<float> > > marks;
    impl->SetDebugLineDrawer([&marks](const std::vector<CVector2<float> >& line) { marks.push_back(line); });
    int clears = 0;
    CSounds* sounds = new CSounds(&clears);
    impl->SetHitSounds(sounds);

    b2Body* ground = Box(CVector2<float>(0, 2), CVector2<float>(10, 1), true);
    b2Body* box = Box(CVector2<float>(0, 1), CVector2<float>(1, 1), false);
    Gameplay().playSoundEffects = false;
    Steps(20);
    EXPECT_TRUE(marks.empty() && sounds->hits.empty());

    // Bodies without bridges: a mark only while physicsShowCollisions is on.
    for (b2Body* body : {ground, box}) {
        delete GetBridge(body);
        body->GetUserData().pointer = 0;
    }
    myTask->Update(0.016f);
    EXPECT_TRUE(marks.empty());
    Debug().physicsShowCollisions = true;
    myTask->Update(0.016f);
    ASSERT_EQ(2u, marks.size()) << "one square per contact point";
    ASSERT_EQ(5u, marks[0].size());
    EXPECT_EQ(marks[0][0], marks[0][4]) << "closed";
    // Corners 0 and 1 span a whole side, so this is the square's half size, which has to stay
    // between about 0.1 and 3.
    const float half = (marks[0][1].x - marks[0][0].x) / 2;
    EXPECT_GE(half, 0.099f);
    EXPECT_LE(half, 3.0f);
    EXPECT_TRUE(sounds->hits.empty());

    // With bridges and sounds on, every contact point is heard.
    Debug().physicsShowCollisions = false;
    Gameplay().playSoundEffects = true;
    // A new pair is needed here, as ground and box have lost their bridges; those two still touch,
    // but add no hits.
    b2Body* a = Box(CVector2<float>(20, 1), CVector2<float>(1, 1), false);
    b2Body* b = Box(CVector2<float>(20, 2), CVector2<float>(4, 1), true);
    Steps(20);
    sounds->hits.clear();
    myTask->Update(0.016f);
    ASSERT_EQ(2u, sounds->hits.size());
    // Box2D decides which body of a contact comes first, so either order is right.
    EXPECT_TRUE((sounds->hits[0] == std::make_pair(a, b)) || (sounds->hits[0] == std::make_pair(b, a)));
    impl->RemoveBody(a, true);
    EXPECT_EQ(1u, sounds->forgotten.size());
    myTask->Clear();
    EXPECT_EQ(1, clears) << "this world's sound table only";
}
