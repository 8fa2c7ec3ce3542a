/*
 * Tests listeners read from XML that run a level script when a drawn body hits the body they sit
 * on. A test gives a listener to the target, then either calls OnCollision itself or lets the
 * world step until the stroke falls on it. The scripts go to the test console, which stays the
 * level's script console until it goes out of scope and notes what ran. Time-outs are measured on
 * the application clock, which the tests move by hand through the fake clock.
 */
#include "leveltesting.h"
#include "worldimpltesting.h"

#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/scripts/scriptedcollisions.h"

using quillo::CScriptedCollisionEntry;
using quillo::CScriptedCollisions;
using quillo::GetBridge;
using quillo_test::CLevelConsole;
using WorldTest = quillo_test::WorldImplTest;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

typedef std::vector<std::string> Lines;

unsigned AppTime() { return kest::CGlobalAppTimer::GetSingletonPtr()->GetTime(); }
void Advance(unsigned ms) { kest_test::CFakeClock::Now() += ms; }

// The cast holds because this type name creates a CScriptedCollisions. The node is freed once the
// listener has read it; the listener itself is the caller's to give to a body or to a unique_ptr.
CScriptedCollisions* ReadListener(const std::string& text)
{
    kest::CXmlNode* node = kest::XmlReadString(text);
    CScriptedCollisions* listener = static_cast<CScriptedCollisions*>(quillo::ICollisionListener::CreateNew("scripted"));
    kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::READ);
    listener->Serialize(context);
    kest::CXmlNode::FreeNode(node);
    return listener;
}

// Gives the listener's XML under the name ReadListener's texts use, so that the result can be read
// back.
std::string ListenerText(CScriptedCollisions& listener)
{
    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName("CollisionListener");
    kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::WRITE);
    listener.Serialize(context);
    const std::string text = kest::XmlNodeToString(node);
    kest::CXmlNode::FreeNode(node);
    return text;
}

class ScriptedCollisionsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Well past the program's start and any earlier firing (the
        // application clock starts at 0 when first read).
        AppTime();
        Advance(10000);
        myTarget = Box(CVector2<float>(0, 5), CVector2<float>(4, 1), true, "target");
        // It starts one unit above the target, 3.5 against 4.5, and its name makes it count as
        // drawn.
        myStroke = Box(CVector2<float>(0, 3), CVector2<float>(1, 1), false, "removeable");
    }
    // A listener on the target of these entries (limit type, min, max,
    // time-out, script).
    CScriptedCollisions* Listen(const std::string& entries)
    {
        CScriptedCollisions* listener = ReadListener("<CollisionListener type=\"scripted\">" + entries +
                                                     "</CollisionListener>");
        GetBridge(myTarget)->SetCollisionListener(listener);
        return listener;
    }
    b2Body* myTarget = nullptr;
    b2Body* myStroke = nullptr;
};

} // namespace

TEST_F(ScriptedCollisionsTest, OnlyTheFirstEntryThatHoldsFiresAndOnlyForDrawnBodies)
{
    CLevelConsole console(&myTask->GetScriptedEvents());
    CScriptedCollisions* listener =
        Listen("<OnCollision limit_type=\"3\" max_impact=\"25\"><ExecuteScript>Game::MenuOpen( \"hard\" )"
               "</ExecuteScript></OnCollision>"
               "<OnCollision limit_type=\"1\" min_impact=\"4\" max_impact=\"6\"><ExecuteScript>Game::MenuOpen( "
               "\"middle\" )</ExecuteScript></OnCollision>"
               "<OnCollision limit_type=\"0\"><ExecuteScript>Game::MenuOpen( \"any\" )</ExecuteScript></OnCollision>"
               "<OnCollision limit_type=\"7\"><ExecuteScript>Game::MenuOpen( \"never\" )</ExecuteScript>"
               "</OnCollision>");

    // Drawn 1 s ago, impact 10: the first test sees 20, every later one 5.
    GetBridge(myStroke)->myCreationTime = AppTime() - 1000;
    // 20 is not above the first entry's 25, and 5 lies between 4 and 6, so the second entry fires
    // and the third, which takes any impact, is not reached.
    listener->OnCollision(myStroke, 10, CVector2<float>(0, 0));
    EXPECT_EQ((Lines{"MenuOpen(middle)"}), console.ran);
    // The first hit uses up the creation time, so on the next call even the first entry sees the
    // halved impact: 60 / 2 = 30.
    EXPECT_EQ(0u, GetBridge(myStroke)->myCreationTime);
    listener->OnCollision(myStroke, 60, CVector2<float>(0, 0));
    EXPECT_EQ((Lines{"MenuOpen(middle)", "MenuOpen(hard)"}), console.ran) << "60 halved is above 25";

    // The ball, a level body and a static drawn body never fire.
    console.ran.clear();
    myTask->AddBall(CVector2<float>(8, 0));
    b2Body* staticStroke = Box(CVector2<float>(-8, 0), CVector2<float>(1, 1), true, "removeable");
    // The cast gives the list one element type; a null body must be taken without a crash.
    for (b2Body* other : {impl->FindBall(), myTarget, staticStroke, static_cast<b2Body*>(nullptr)})
        listener->OnCollision(other, 10, CVector2<float>(0, 0));
    EXPECT_TRUE(console.ran.empty());
}

TEST_F(ScriptedCollisionsTest, ATimeOutCountsFromTheEntrysLastFiring)
{
    CLevelConsole console(&myTask->GetScriptedEvents());
    CScriptedCollisions* listener =
        Listen("<OnCollision time_out=\"500\"><ExecuteScript>Game::Reset()</ExecuteScript></OnCollision>");
    for (int point = 0; point < 2; ++point) listener->OnCollision(myStroke, 10, CVector2<float>(0, 0));
    EXPECT_EQ(1u, console.ran.size()) << "the second contact point of the same step";
    Advance(499);
    listener->OnCollision(myStroke, 10, CVector2<float>(0, 0));
    EXPECT_EQ(1u, console.ran.size());
    // 499 + 1 = 500: the entry may fire again once the full time-out has passed, the limit
    // included.
    Advance(1);
    listener->OnCollision(myStroke, 10, CVector2<float>(0, 0));
    EXPECT_EQ(2u, console.ran.size());
    // The clock has not moved since the last firing, so only the reset can let the next contact
    // through.
    listener->Reset();
    listener->OnCollision(myStroke, 10, CVector2<float>(0, 0));
    EXPECT_EQ(3u, console.ran.size()) << "a reset forgets the last firing";
}

TEST_F(ScriptedCollisionsTest, ListenerXmlRoundTripsWithLimitsFromTextAndNumberedScripts)
{
    std::unique_ptr<CScriptedCollisions> listener(ReadListener(
        "<CollisionListener type=\"scripted\">"
        "<OnCollision limit_type=\"1\" min_impact=\"1e3\" max_impact=\"rocketImpactThreshold\" time_out=\"250\">"
        "<ExecuteScript>Game::MenuOpen( \"a &lt;b&gt; &amp;amp; [UID]old[/UID]\" )</ExecuteScript></OnCollision>"
        "<Other/>"
        "<OnCollision min_impact=\"2.5\" max_impact=\"-1\"/>"
        "</CollisionListener>"));
    ASSERT_EQ(2u, listener->myEntries.size());
    const CScriptedCollisionEntry& first = *listener->myEntries[0];
    EXPECT_EQ(1, first.myLimitType);
    EXPECT_EQ(0, first.myMinImpact) << "1e3 is no number by the character rule";
    EXPECT_EQ(5, first.myMaxImpact);
    EXPECT_EQ(250u, first.myTimeOut);
    EXPECT_EQ(2.5f, listener->myEntries[1]->myMinImpact);
    EXPECT_EQ(-1, listener->myEntries[1]->myMaxImpact);
    EXPECT_EQ("", listener->myEntries[1]->myScript);

    listener->SetNumber(42);
    // The XML reader decodes entities once, and only the text between the UID marks gives way to
    // the number.
    EXPECT_EQ("Game::MenuOpen( \"a <b> &amp; [UID]42[/UID]\" )", first.myScript);
    const std::string text = ListenerText(*listener);
    std::unique_ptr<CScriptedCollisions> again(ReadListener(text));
    EXPECT_EQ(first.myScript, again->myEntries[0]->myScript);
    // Text written, read and written again must not change, which needs the special characters
    // escaped on the way out.
    EXPECT_EQ(text, ListenerText(*again));

    kest_test::CLogCapture log;
    // Type names are matched with their case, so a capital S finds nothing.
    EXPECT_EQ(nullptr, quillo::ICollisionListener::CreateNew("Scripted"));
    EXPECT_TRUE(log.Has("couldn't create a new ICollisionListener of type: Scripted", kest::LOG_ERROR));
}

// In the running world: a drawn box falls on the target; each hit runs the
// script at most once, with the target as the current script body, so the
// timed lines it scheduled go when the target goes.
TEST_F(ScriptedCollisionsTest, ADrawnBoxFallingOnTheTargetFiresItsScriptOncePerHit)
{
    CLevelConsole console(&myTask->GetScriptedEvents());
    int hits = 0;
    // Replaces the recording command, so hits are counted here and no longer listed in ran.
    console.Add("MenuOpen", [&](kest::CConsoleArgs*) { ++hits; });
    Listen("<OnCollision><ExecuteScript>Game::MenuOpen( \"hit\" );"
           "Game::SetTimeout( \"Game::Reset()\", 100000 )</ExecuteScript></OnCollision>"
           "<OnCollision><ExecuteScript>Game::MenuOpen( \"second\" )</ExecuteScript></OnCollision>");
    int calls = 0;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        // After each step the points of the contacts now touching are added up; without a time-out
        // the listener should fire once for each.
        for (b2ContactEdge* edge = myTarget->GetContactList(); edge; edge = edge->next)
            if (edge->contact->IsTouching()) calls += edge->contact->GetManifold()->pointCount;
    }
    EXPECT_GT(hits, 0);
    EXPECT_EQ(calls, hits) << "one run per contact point, the second entry never";
    // The delay of 100000 keeps the lines waiting through the 60 steps, one for each hit.
    const std::vector<quillo::CScriptedEvents::CTimedEntry>& timed = myTask->GetScriptedEvents().GetTimed();
    EXPECT_EQ(static_cast<size_t>(hits), timed.size());
    for (const auto& entry : timed) EXPECT_EQ(myTarget, entry.source);
    impl->RemoveBody(myTarget, true);
    EXPECT_TRUE(myTask->GetScriptedEvents().GetTimed().empty());
}

// The application clock reads from 0 at the program's start. A level loaded
// then behaves as one loaded later: the first hit of a drawn box fires its
// script (a time-out counted from the clock's 0 held it back).
TEST_F(ScriptedCollisionsTest, ALevelLoadedAtTheProgramsStartFiresAsOneLoadedLater)
{
    for (const unsigned loaded : {40u, 100000u}) {
        SCOPED_TRACE(loaded);
        kest::CGlobalAppTimer::GetSingletonPtr()->SetTime(loaded);
        CLevelConsole console(&myTask->GetScriptedEvents());
        Listen("<OnCollision time_out=\"3000\"><ExecuteScript>Game::MenuOpen( \"hit\" )</ExecuteScript>"
               "</OnCollision>");
        myStroke->SetTransform(b2Vec2(0, 3), 0);
        myStroke->SetLinearVelocity(b2Vec2(0, 0));
        // After the first pass the box lies at rest and may be asleep; moving it does not wake it
        // in Box2D.
        myStroke->SetAwake(true);
        // 1 s: the box falls onto the target and comes to rest on it.
        for (int i = 0; i < 62; ++i) {
            // 62 * 16 = 992 ms, less than the time-out of 3000, so the contact at rest cannot fire
            // a second time; from 40 the clock only reaches 1032, still below 3000.
            Advance(16);
            Steps(1);
        }
        EXPECT_EQ((Lines{"MenuOpen(hit)"}), console.ran);
    }
}
