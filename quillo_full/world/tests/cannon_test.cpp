/*
 * Tests a collision listener that answers a hit by scheduling an explosion through a console
 * command. The fixture hangs a cannon on a static box, puts a recording command on the application
 * console and drives a fake clock. A test's hit then travels from OnCollision through the console
 * into the recorded list, where its text and count are checked. Other tests look at the script
 * text, the XML form and the making of listeners by name.
 */
#include "worldimpltesting.h"

#include "kest/application/application.h"
#include "kest/utils/console/console.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/model/collisionlistener.h"

#include <limits>

using quillo::CCannonCollision;
using quillo::ICollisionListener;

namespace {

// The comma expression makes the call while the file's globals are initialised, ahead of the
// tests; the value true itself carries nothing.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Stands in for the gameplay's "SetTimeout" on the application console and
// keeps what it was asked to schedule.
class CScheduled : public kest::CConsoleCommand
{
public:
    std::string Execute(kest::CConsoleArgs* args) override
    {
        // Joins the script and its delay into one string, so a test compares both at once, as in
        // "Game::PhysicsAddExplosion(...) @250".
        calls.push_back(args->GetString(0) + " @" + args->GetString(1));
        return std::string();
    }
    std::string ExecuteNoArgs() override { return std::string(); }
    std::vector<std::string> calls;
};

class CannonTest : public quillo_test::WorldImplTest
{
protected:
    // The base set-up comes first because the box needs its world. The radius, force and delay set
    // here are the numbers the tests expect in the script text.
    void SetUp() override
    {
        WorldTest::SetUp();
        Console()->AddCommand("SetTimeout", &myScheduled);
        myBody = Box(CVector2<float>(2, -3), CVector2<float>(1, 1), true, "cannon");
        myCannon = static_cast<CCannonCollision*>(ICollisionListener::CreateNew("cannon"));
        myCannon->myExplosionRadius = 2.5f;
        myCannon->myExplosionForce = 40;
        myCannon->myExplosionTime = 250;
        quillo::GetBridge(myBody)->SetCollisionListener(myCannon);
        // Application time 5 s past the clock's 0 (the program's start).
        myStart = kest_test::CFakeClock::Now() - kest::CGlobalAppTimer::GetSingletonPtr()->GetTime() + 5000;
    }
    // The console was given the address of a fixture member, so the command must be taken off
    // before the fixture is destroyed.
    void TearDown() override
    {
        Console()->RemoveCommand("SetTimeout");
        WorldTest::TearDown();
    }
    static kest::CConsole* Console() { return kest::CApplicationFactory::GetSingletonPtr()->GetConsole(); }
    // now: application time past the fixture's start.
    void HitAt(unsigned now)
    {
        kest_test::CFakeClock::Now() = myStart + now;
        myCannon->OnCollision(nullptr, 3, CVector2<float>(0, 0));
    }

    unsigned myStart = 0;
    CScheduled myScheduled;
    b2Body* myBody = nullptr;
    CCannonCollision* myCannon = nullptr;
};

} // namespace

TEST_F(CannonTest, FiresOncePerDelayPlusOneSecond)
{
    const unsigned t0 = 10000;
    HitAt(t0);
    HitAt(t0 + 500);
    ASSERT_EQ(1u, myScheduled.calls.size()) << "500 ms is not above 250 + 1000";
    EXPECT_EQ("Game::PhysicsAddExplosion(2.0000, -3.0000, 2.5000, 40.0000) @250", myScheduled.calls[0]);
    // 1250 ms after the first shot equals 250 + 1000 and still fires nothing; the limit must be
    // passed, as 1251 does.
    HitAt(t0 + 1250);
    EXPECT_EQ(1u, myScheduled.calls.size());
    HitAt(t0 + 1251);
    EXPECT_EQ(2u, myScheduled.calls.size());
}

// The application clock reads from 0 at the program's start: a cannon read
// then fires at its first hit as one read later does.
TEST_F(CannonTest, FiresAtItsFirstHitHoweverSoonAfterTheProgramsStart)
{
    // At 40 ms, time measured from 0 is far below the delay plus 1000, so a first hit must not be
    // held to that wait. The time stays put between the two hits, so the second one is refused.
    for (const unsigned now : {40u, 100000u}) {
        SCOPED_TRACE(now);
        myScheduled.calls.clear();
        kest::CGlobalAppTimer::GetSingletonPtr()->SetTime(now);
        CCannonCollision* cannon = static_cast<CCannonCollision*>(ICollisionListener::CreateNew("cannon"));
        quillo::GetBridge(myBody)->SetCollisionListener(cannon);
        cannon->OnCollision(nullptr, 3, CVector2<float>(0, 0));
        EXPECT_EQ(1u, myScheduled.calls.size());
        cannon->OnCollision(nullptr, 3, CVector2<float>(0, 0));
        EXPECT_EQ(1u, myScheduled.calls.size()) << "within its delay plus one second";
    }
}

TEST_F(CannonTest, ExplosionPointTurnsWithTheBody)
{
    myCannon->myRelativePosition = CVector2<float>(1, 0);
    // A quarter turn takes the offset (1, 0) to (0, 1); added to the body's place (2, -3) it gives
    // (2, -2).
    myBody->SetTransform(myBody->GetPosition(), b2_pi / 2);
    EXPECT_EQ("SetTimeOut( \"Game::PhysicsAddExplosion(2.0000, -2.0000, 2.5000, 40.0000)\", 250);",
              myCannon->MakeShotLine());
}

TEST_F(CannonTest, NonFiniteValuesOrNoBodyFireNothing)
{
    kest_test::CLogCapture log;
    myCannon->myExplosionForce = std::numeric_limits<float>::infinity();
    HitAt(10000);
    EXPECT_TRUE(myScheduled.calls.empty());
    EXPECT_TRUE(log.Has("CCannonCollision::OnCollision() - not fired", kest::LOG_WARNING));
    // The force is finite again, so the missing body is the one reason left for not firing.
    myCannon->myExplosionForce = 1;
    myCannon->SetBody(nullptr);
    HitAt(10000);
    EXPECT_TRUE(myScheduled.calls.empty());
}

TEST_F(CannonTest, XmlFormRoundTripsAndReadingReArmsTheCannon)
{
    myCannon->myRelativePosition = CVector2<float>(0.5f, -1);
    HitAt(10000);
    ASSERT_NE(0u, myCannon->myLastShot);

    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName("CollisionListener");
    kest::CXmlSerializeContext writing(node, kest::CXmlSerializeContext::WRITE);
    myCannon->Serialize(writing);
    EXPECT_EQ("cannon", node->GetAttributeRef("type").ToString());

    CCannonCollision read;
    // A value other than 0 beforehand, so the 0 checked below must come from reading.
    read.myLastShot = 77;
    kest::CXmlSerializeContext reading(node, kest::CXmlSerializeContext::READ);
    read.Serialize(reading);
    kest::CXmlNode::FreeNode(node);
    EXPECT_EQ(0u, read.myLastShot);
    EXPECT_FLOAT_EQ(0.5f, read.myRelativePosition.x);
    EXPECT_FLOAT_EQ(-1, read.myRelativePosition.y);
    EXPECT_FLOAT_EQ(2.5f, read.myExplosionRadius);
    EXPECT_FLOAT_EQ(40, read.myExplosionForce);
    EXPECT_EQ(250u, read.myExplosionTime);
}

TEST_F(CannonTest, KindsAreMadeByNameAndUnknownOnesRefused)
{
    kest_test::CLogCapture log;
    EXPECT_EQ(nullptr, ICollisionListener::CreateNew("rocket"));
    EXPECT_TRUE(log.Has("couldn't create a new ICollisionListener of type: rocket", kest::LOG_ERROR));
    ICollisionListener::RegisterKind("rocket", [] { return new CCannonCollision; });
    std::unique_ptr<ICollisionListener> made(ICollisionListener::CreateNew("rocket"));
    EXPECT_NE(nullptr, made);
    // Kinds are registered through a static call, not in the fixture. This test begins by
    // expecting "rocket" to be unknown, so its maker is replaced with null before the end.
    ICollisionListener::RegisterKind("rocket", nullptr);
    std::unique_ptr<ICollisionListener> cannon(ICollisionListener::CreateNew("cannon"));
    EXPECT_EQ("cannon", cannon->GetName());
}
