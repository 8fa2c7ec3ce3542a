// The gameplay command set on a small world: every command's usage and
// error answers as the console parses the lines, and what each does to the
// world, the level clock, the target and the recorder.
#include "quillo_full/play/gameplay/gameplaycommandlist.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/play/gameplay/gameplaycommands.h"
#include "quillo_full/play/gameplay/gameplayinterface.h"

#include "kest/application/application.h"
#include "kest/physics/additions.h"
#include "quillo_full/world/core/physicstask.h"
#include "kest/utils/console/console.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/particles/particles.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/play/playback/playbackrecorder.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/world/objects/constantforce.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A namespace-scope constant is initialised before main runs, so the environment is chosen before
// gtest starts the first test. The comma drops the call's result and stores true, which just gives
// the initialiser a value.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// The target the commands act on: a real world and controller, the rest
// written down.
class CTarget : public quillo::IQuilloGameplayInterface
{
public:
    // The world belongs to the fixture. The controller is given it here and let go of it in the
    // destructor, so the target has to be destroyed while the world still exists.
    explicit CTarget(quillo::CPhysicsTask* world) : myWorld(world) { myController.SetWorld(world); }
    ~CTarget() override { myController.SetWorld(nullptr); }

    void StartTutorial() override { calls.push_back("StartTutorial()"); }
    void StartTutorial(const std::string& file) override { calls.push_back("StartTutorial(" + file + ")"); }
    // Null until a test fills the background member, which lets one test check the command both
    // without and with a background.
    quillo::CLevelBackground* GetBackground() override { return background.get(); }
    quillo::CPhysicsTask* GetPhysicsTask() override { return myWorld; }
    quillo::CScriptedEvents* GetTimedEvents() override { return &myWorld->GetScriptedEvents(); }
    quillo::CMouseController* GetMouseController() override { return &myController; }
    void MenuOpen() override { calls.push_back("MenuOpen"); }
    void MovieBarsOpen() override { calls.push_back("MovieBarsOpen"); }
    void MovieBarsClose() override { calls.push_back("MovieBarsClose"); }
    void SetPlaybackRecorder(quillo::IPlayback* playback) override
    {
        // Null is tested first because IsRecorder is called through the pointer. The label records
        // the kind handed over; reset then takes ownership and frees whatever was held before, so
        // pointers a test took from held earlier are no longer valid.
        calls.push_back(!playback ? "Playback(none)" : playback->IsRecorder() ? "Playback(recorder)" : "Playback(player)");
        held.reset(playback);
    }

    // The calls in the order they arrived, as text, so that a test can compare the whole list and
    // notice an extra or a swapped call.
    std::vector<std::string> calls;
    std::unique_ptr<quillo::IPlayback> held;
    quillo::CMouseController myController{quillo::GameStrokeSettings()};
    std::unique_ptr<quillo::CLevelBackground> background;

private:
    quillo::CPhysicsTask* myWorld;
};

// Gives each test a fresh world with two boxes, a target around that world and a private console
// bound to the target. The three depend on each other through raw pointers: commands point to the
// target, the target to the world. SetUp therefore builds them in the order world, target,
// commands, and TearDown goes the other way.
class CommandsTest : public quillo_test::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        myTarget.reset(new CTarget(myTask.get()));
        myCommands.reset(new quillo::CGameplayCommands(myTarget.get()));
        // The boxes sit at the same height, box at x 2 and other at x 6. The physics test depends
        // on this: other lies to the right of box, and its hinge at x 4 is midway between them.
        box = Box(CVector2<float>(2, 2), CVector2<float>(1, 1), false, "box");
        other = Box(CVector2<float>(6, 2), CVector2<float>(1, 1), false, "other");
    }
    void TearDown() override
    {
        // The command set goes first, which also takes its timer commands off the application
        // console, so that no later line there can reach a target that is gone.
        myCommands.reset();
        myTarget.reset();
        WorldTest::TearDown();
    }

    // Goes straight to the console and not through ExecuteCommand, so the answers are not written
    // to the log, where some tests look for particular lines.
    std::string Game(const std::string& line) { return myCommands->GetConsole().Execute(line); }
    // The application console is shared by the whole program. It serves the timer commands of the
    // set registered last, and it also holds script variables such as x.
    std::string App(const std::string& line)
    {
        return kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(line);
    }
    quillo::CScriptedEvents& Events() { return myTask->GetScriptedEvents(); }
    // One level tick of ms.
    void Tick(unsigned ms) { Events().Update(ms); }

    kest_test::CLogCapture myLog;
    std::unique_ptr<CTarget> myTarget;
    std::unique_ptr<quillo::CGameplayCommands> myCommands;
    // Both bodies belong to the world; these are plain pointers that stay usable while the world
    // keeps the bodies.
    b2Body* box = nullptr;
    b2Body* other = nullptr;
};

// A recorded answer of the console for a line, next to the one expected.
struct Case
{
    // Both are borrowed pointers, so a text that is put together at run time must outlive the
    // table.
    const char* line;
    const char* answer;
};

// Runs the cases in order on the same world. EXPECT lets the loop go on after a mismatch, and the
// line is added to the message to show which case differed. The comparison is by content, since
// run returns a std::string.
void ExpectAnswers(const std::function<std::string(const std::string&)>& run, const std::vector<Case>& cases)
{
    for (const Case& c : cases) EXPECT_EQ(c.answer, run(c.line)) << c.line;
}

// The start shared by two answers of the same command: the one for missing parameters and the one
// for an is_relative that is not a number.
const std::string AddForceText =
    "Error - PhysicsAddConstantForce( object_id, linear_force.x, linear_force.y, angular_force, apply_pos.x, "
    "apply_pos.y, is_relative ) ";

} // namespace

// Each line but the last of the first table is refused, for a missing argument, a wrong type, a
// number that is not finite, or an unknown body or property. "Not( 0 )" is the exception and
// answers a value. As all lines run on one world, the checks at the end cover the side effects of
// the whole run together.
TEST_F(CommandsTest, UsageAndErrorAnswersAsTheConsoleParsesTheLines)
{
    // Held in a named string because the table stores its c_str(); a temporary would be gone
    // before the cases run.
    const std::string addForceUsage = AddForceText + "requires at least couple of parameters.";
    const std::vector<Case> cases = {
        {"ClearEvent()", "Error: ClearEvent( script, time ) requires at least one parameter."},
        {"ClearEvent( 3 )", "Error: ClearEvent( script, time ) requires at least one parameter."},
        {"PhysicsSetProperty( box, linearDamping )",
         "Error - PhysicsSetProperty( object_id, property, value ) requires at least couple of parameters."},
        {"PhysicsSetProperty( box, linearDamping, nan )",
         "Error - PhysicsSetProperty( object_id, property, value ) requires at least couple of parameters."},
        {"PhysicsSetProperty( box, linearVelocity, 1, -inf )",
         "Error - PhysicsSetProperty( object_id, property, value ) requires at least couple of parameters."},
        {"PhysicsSetProperty( nobody, linearDamping, 1 )", "Error - Couldn't find body with id: nobody"},
        {"PhysicsSetProperty( box, mass, 1 )", "Error - Unknown property: mass"},
        {"PhysicsSetCollisionBetween( box, other )",
         "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) requires at least couple of "
         "parameters."},
        {"PhysicsSetCollisionBetween( box, other, yes )",
         "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) collide wasn't a boolean value"},
        {"PhysicsSetCollisionBetween( nobody, other, 1 )",
         "Error - PhysicsSetCollisionBetween( object1, object_id2, collide ) couldn't find object with id: nobody"},
        {"PhysicsSetCollisionBetween( box, nobody, 1 )",
         "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) couldn't find object with id: nobody"},
        {"PhysicsRemoveAllJoints()", "Error - PhysicsRemoveAllJoints( object_id ) requires at least one parameter."},
        {"PhysicsRemoveAllJoints( nobody )",
         "Error - PhysicsRemoveAllJoints( object_id ) couldn't find object with id: nobody"},
        {"PhysicsRemoveAJoint()", "Error - PhysicsRemoveAJoint( object_id ) requires at least one parameter."},
        {"PhysicsRemoveAJoint( nobody )", "Error - PhysicsRemoveAJoint( object_id ) couldn't find object with id: nobody"},
        {"PhysicsRenameObject( box )",
         "Error - PhysicsRenameObject( object_id, object_new_id ) requires at least two parameters."},
        {"PhysicsRenameObject( nobody, x )",
         "Error - PhysicsRenameObject( object_id, object_new_id ) couldn't find an object with id: nobody"},
        {"PhysicsAddExplosion( 1, 2, 3 )",
         "Error - PhysicsAddExplosion( position.x, position.y, radius, force ) requires at least couple of "
         "parameters."},
        {"PhysicsAddExplosion( 1, 2, 3, inf )",
         "Error - PhysicsAddExplosion( position.x, position.y, radius, force ) requires at least couple of "
         "parameters."},
        {"PhysicsExplodeObject( box, 3 )",
         "Error - PhysicsExplodeObject( object_id, radius, force ) requires at least couple of parameters."},
        {"PhysicsExplodeObject( nobody, 3, 4 )", "Error - PhysicsExplodeObject(), couldn't find object with id: nobody"},
        {"PhysicsAddConstantForce( box, 1 )", addForceUsage.c_str()},
        {"PhysicsAddConstantForce( box, nan, 1 )", addForceUsage.c_str()},
        {"PhysicsAddConstantForce( nobody, 1, 2 )", "Error - Couldn't find body with id: nobody"},
        {"PhysicsSetUseConstantForces()", "Error - PhysicsSetUseConstantForces( value ) requires at least one parameter."},
        {"PhysicsSetUseConstantForces( NaN )",
         "Error - PhysicsSetUseConstantForces( value ) requires at least one parameter."},
        {"PhysicsGfxPlayAnimation( box )",
         "Error - PhysicsGfxPlayAnimation( object_id, animation ) requires at least two parameters."},
        {"PhysicsGfxPlayAnimation( nobody, x )",
         "Error - PhysicsGfxPlayAnimation( object_id, animation ) couldn't find an object with id: nobody"},
        {"CameraLoadAnimation()", "Error - CameraLoadAnimation requires at least one parameter."},
        {"BackgroundAddElement( data/x.xml )", "Error - BackgroundAddElement requires at least two parameter."},
        {"BackgroundHideElement()", "Error - BackgroundHideElement requires at least one parameter."},
        {"BackgroundShowElement()", "Error - BackgroundShowElement requires at least one parameter."},
        {"MousePushCursor()", "Error - MousePushCursor( cursor_id ) requires at least one parameter."},
        {"GameSetLevelEnd()", "Error - GameSetLevelEnd( value ) requires at least one parameter."},
        {"GameSetLevelEnd( inf )", "Error - GameSetLevelEnd( value ) requires at least one parameter."},
        {"PlayParticleEffect( 1, 2 )",
         "Error - PlayParticleEffect( position.x, position.y, effect_name ) requires at least couple of parameters."},
        {"PlayParticleEffect( 1, nan, smoke )",
         "Error - PlayParticleEffect( position.x, position.y, effect_name ) requires at least couple of parameters."},
        {"PlayParticleEffectOnElement( box )",
         "Error - PlayParticleEffectOnElement( element_id, effect_name ) requires at least couple of parameters."},
        {"PlayParticleEffectOnElement( nobody, smoke )", "Error - Couldn't find body with id: nobody"},
        {"AddParticlesToBody( box, smoke )",
         "Error - AddParticlesToBody( body_id, effect_name, time_out ) requires at least couple of parameters."},
        {"AddParticlesToBody( box, smoke, 100, inf )",
         "Error - AddParticlesToBody( body_id, effect_name, time_out ) requires at least couple of parameters."},
        {"AddParticlesToBody( nobody, smoke, 100 )", "Error - Couldn't find body with id: nobody"},
        {"DebugLoadShape()", "Error - DebugLoadShape( filename ) requires at least one parameter."},
        {"RecordingPlay()", "Error - RecordingPlay( filename ) requires at least one parameter."},
        {"SetTimeout( \"x\" )", "Error: SetTimeout( script, time ) requires atleast two parameter."},
        {"Not( 0 )", "1"},
    };
    // The first table goes to the private console, where even "SetTimeout" gives its usage text
    // although it is registered on the application console.
    ExpectAnswers([this](const std::string& line) { return Game(line); }, cases);
    // The timers on the application console: a script given as a number or a
    // time given as a text is refused.
    ExpectAnswers([this](const std::string& line) { return App(line); },
                  {{"SetTimeout( 5, 100 )", "Error: SetTimeout( script, time ) requires atleast two parameter."},
                   {"SetTimeout( \"MenuOpen()\", soon )",
                    "Error: SetTimeout( script, time ) requires atleast two parameter."},
                   {"SetTimeAt( \"MenuOpen()\" )", "Error: SetTimeAt( script, time ) requires atleast two parameter."},
                   {"SetTimeAt( \"MenuOpen()\", nan )",
                    "Error: SetTimeAt( script, time ) requires atleast two parameter."}});
    // None of these changed the world or scheduled anything.
    EXPECT_TRUE(Events().GetTimed().empty());
    // Covers the refused "PhysicsAddConstantForce" lines, which must stop before a force is made.
    EXPECT_TRUE(Probe().GetConstantForces().empty());
    EXPECT_TRUE(Events().GetParticleSystem().GetLive().empty());
    EXPECT_TRUE(myTarget->calls.empty());
    // "GameSetLevelEnd( inf )" must not have ended the level.
    EXPECT_FALSE(myTask->IsLevelFinished());
}

// Follows one level clock through the whole test: 0 at the start, 85 ms after five ticks, 102
// after six and 119 after seven. The due times checked along the way are readings of this clock,
// so adding or dropping a tick changes the later expectations.
TEST_F(CommandsTest, TimersRunOnTheLevelClock)
{
    // The level's 100 ms come on the 6th tick of 17 ms; "Game::" lines reach
    // the same timers.
    EXPECT_EQ("", Game("SetTimeout( \"x = 3\", 100 )"));
    // An absolute level time. The clock is still at 0, so 200 would mean the same as a delay here;
    // the difference shows further down, once the clock has moved.
    EXPECT_EQ("", App("SetTimeAt( \"x = 4\", 200 )"));
    for (int tick = 1; tick <= 5; ++tick) {
        Tick(17);
        // Five ticks make at most 85 ms, short of 100. x has no value yet, and the console gives
        // an unknown name back as it stands, hence the answer "x".
        EXPECT_EQ("x", App("x")) << tick;
    }
    // The clock reaches 6 * 17 = 102 ms, past the 100 of the first timer but short of the 200 of
    // the second, so x becomes 3 and not 4.
    Tick(17);
    EXPECT_EQ("3", App("x"));

    // At once for 0 or less; 0.5 ms is due on the next tick.
    EXPECT_EQ("", App("SetTimeout( \"x = 1\", -5 )"));
    EXPECT_EQ("1", App("x"));
    EXPECT_EQ("", Game("SetTimeout( \"x = 2\", 0 )"));
    EXPECT_EQ("2", App("x"));
    // 0.5 is above 0, so the script is scheduled and not run at once. The fraction adds nothing to
    // the due time, which is 102 + 0 = 102, and the timer still waits for the next tick.
    EXPECT_EQ("", App("SetTimeout( \"x = 5\", 0.5 )"));
    EXPECT_EQ("2", App("x"));
    // ASSERT, as the next line indexes the list. The new timer stands ahead of the one for 200,
    // though it was added later.
    ASSERT_EQ(2u, Events().GetTimed().size());
    EXPECT_EQ(102u, Events().GetTimed()[0].due);
    Tick(17);
    EXPECT_EQ("5", App("x"));
    // A level time already past schedules nothing.
    EXPECT_EQ("", App("SetTimeAt( \"x = 5\", 50 )"));
    ASSERT_EQ(1u, Events().GetTimed().size());
    EXPECT_EQ(200u, Events().GetTimed()[0].due);
    // The argument is ignored: the command drops the timers as a whole, here the one for 200.
    EXPECT_EQ("", App("ClearTimed( ignored )"));
    EXPECT_TRUE(Events().GetTimed().empty());

    // "ClearEvent": only the level's three events.
    Events().SetEventScript(quillo::CScriptedEvents::EVENT_STARTUP, "Game::MenuOpen()");
    // An unknown event name is no error: the answer is empty and the stored script stays.
    EXPECT_EQ("", Game("ClearEvent( event_nothing )"));
    EXPECT_EQ(1u, Events().GetEvents().size());
    // Clearing empties the script but keeps the entry. The at() below would throw if the key had
    // been erased.
    EXPECT_EQ("", Game("ClearEvent( event_startup )"));
    EXPECT_EQ("", Events().GetEvents().at(quillo::CScriptedEvents::EVENT_STARTUP));
}

// Goes through the physics commands on one world, and later parts build on earlier ones: other is
// called "renamed" in script lines once it has been renamed, and the forces added midway stay in
// the world.
TEST_F(CommandsTest, PhysicsCommandsChangeTheWorld)
{
    // Dampings are the share of velocity lost per world step, as level files
    // give them, kept to 0..1: 0.2 keeps 8 of 10 after one step, 0 all of it.
    const float h = quillo::CPhysicsTask::STEP_SECONDS;
    EXPECT_EQ("", Game("PhysicsSetProperty( box, linearDamping, 0.2 )"));
    // A step divides the velocity by 1 + h * damping. Losing 0.2 needs a divisor of 1.25, so h *
    // damping is 0.25 and 10 / 1.25 gives 8.
    EXPECT_NEAR(8.0f, 10 / (1 + h * box->GetLinearDamping()), 1e-3);
    EXPECT_NEAR(0.2f, kest::physics::DampingFromCoefficient(box->GetLinearDamping(), h), 1e-4);
    // 3 is cut to 1, a loss of the whole velocity. In the division above that would take a divisor
    // without bound, so the test turns the coefficient back into a share and compares with a
    // tolerance.
    EXPECT_EQ("", Game("PhysicsSetProperty( box, angularDamping, 3 )"));
    EXPECT_NEAR(1.0f, kest::physics::DampingFromCoefficient(box->GetAngularDamping(), h), 1e-4);
    EXPECT_EQ("", Game("PhysicsSetProperty( box, linearDamping, 0 )"));
    EXPECT_EQ(0.0f, box->GetLinearDamping());
    // Below the range, so it is raised to 0. A negative damping would make the body gain speed at
    // each step.
    EXPECT_EQ("", Game("PhysicsSetProperty( box, linearDamping, -4 )"));
    EXPECT_EQ(0.0f, box->GetLinearDamping());
    // The y part may be left out and then counts as 0.
    EXPECT_EQ("", Game("PhysicsSetProperty( box, linearVelocity, 3 )"));
    EXPECT_EQ(b2Vec2(3, 0), box->GetLinearVelocity());
    EXPECT_EQ("", Game("PhysicsSetProperty( box, linearVelocity, 1, -2 )"));
    EXPECT_EQ(b2Vec2(1, -2), box->GetLinearVelocity());
    EXPECT_EQ("", Game("PhysicsSetProperty( box, angularVelocity, 1.5 )"));
    EXPECT_FLOAT_EQ(1.5f, box->GetAngularVelocity());

    // Collisions: the number itself decides (0.5 allows).
    EXPECT_EQ("", Game("PhysicsSetCollisionBetween( box, other, 0 )"));
    EXPECT_FALSE(Probe().CanCollide(box, other));
    EXPECT_EQ("", Game("PhysicsSetCollisionBetween( box, other, 0.5 )"));
    EXPECT_TRUE(Probe().CanCollide(box, other));

    // Renaming changes the id and not the body, so the pointer other stays good while script lines
    // must use the new id from here on.
    EXPECT_EQ("", Game("PhysicsRenameObject( other, renamed )"));
    EXPECT_EQ(other, myTask->FindBodyById("renamed"));
    // Just the empty answer is checked: the body was found under its new id and the animation name
    // was accepted.
    EXPECT_EQ("", Game("PhysicsGfxPlayAnimation( renamed, highlight )"));

    // Constant forces: three arguments give (x, 0), relative; a seventh that
    // is a text is refused.
    EXPECT_EQ(AddForceText + "is_relative wasn't a boolean value",
              Game("PhysicsAddConstantForce( box, 1, 2, 3, 4, 5, yes )"));
    // The refusal must come before the force is made, otherwise the wrong is_relative would leave
    // a force behind.
    EXPECT_TRUE(Probe().GetConstantForces().empty());
    // The text in the place of y is not refused: with three arguments the third goes unused, which
    // leaves the force (7, 0).
    EXPECT_EQ("", Game("PhysicsAddConstantForce( box, 7, junk )"));
    ASSERT_EQ(1u, Probe().GetConstantForces().size());
    auto* force = dynamic_cast<quillo::CPhysicsRelativeForce*>(Probe().GetConstantForces()[0].get());
    ASSERT_NE(nullptr, force);
    EXPECT_EQ(CVector2<float>(7, 0), force->GetForce());
    EXPECT_TRUE(force->IsRelative());
    // All seven arguments in order: linear force (1, 2), angular force 3, apply position (4, 5),
    // and 0 for not relative. It is the second force in the world, hence index 1 below.
    EXPECT_EQ("", Game("PhysicsAddConstantForce( renamed, 1, 2, 3, 4, 5, 0 )"));
    force = dynamic_cast<quillo::CPhysicsRelativeForce*>(Probe().GetConstantForces()[1].get());
    EXPECT_EQ(other, force->GetBody());
    EXPECT_EQ(3.0f, force->GetAngularForce());
    EXPECT_EQ(CVector2<float>(4, 5), force->GetApplyPosition());
    EXPECT_FALSE(force->IsRelative());
    // This number is truncated first, so 0.7 becomes 0 and turns the forces off, while 0.5 counted
    // as true for collisions. The quoted "1" on the line after shows that a text holding a number
    // is read as one.
    EXPECT_EQ("", Game("PhysicsSetUseConstantForces( 0.7 )"));
    EXPECT_FALSE(Probe().UsesConstantForces());
    EXPECT_EQ("", Game("PhysicsSetUseConstantForces( \"1\" )"));
    EXPECT_TRUE(Probe().UsesConstantForces());

    // An explosion pushes the other body away; exploding a body puts it back
    // to its reset record.
    quillo::CResetState* reset = new quillo::CResetState;
    reset->x = 2;
    reset->y = 2;
    // The record holds (2, 2), where box started. Moving box to (3, 2) next makes the return
    // visible, as it would otherwise already stand at the recorded place.
    quillo::GetBridge(box)->SetResetState(reset);
    box->SetTransform(b2Vec2(3, 2), 0);
    EXPECT_EQ("", Game("PhysicsExplodeObject( box, 10, 50 )"));
    EXPECT_EQ(b2Vec2(2, 2), box->GetPosition());
    Steps(1);
    // other is at x 6, to the right of box and within the radius of 10, so the push gives it a
    // positive x velocity.
    EXPECT_GT(other->GetLinearVelocity().x, 0);
    // Stops the body so that the sign after the second explosion does not carry speed over from
    // the first.
    other->SetLinearVelocity(b2Vec2(0, 0));
    // The centre at x 8 is now to the right of other, 2 away and within the radius of 5, so the
    // push has to go left.
    EXPECT_EQ("", Game("PhysicsAddExplosion( 8, 2, 5, 50 )"));
    Steps(1);
    EXPECT_LT(other->GetLinearVelocity().x, 0);

    // Joints: a pin's joints only, or every joint of the body.
    b2RevoluteJointDef hinge;
    hinge.Initialize(box, other, b2Vec2(4, 2));
    World().CreateJoint(&hinge);
    // The hinge was made directly in the world and is no pin's joint, so this command answers
    // success and leaves it. The next command takes it away.
    EXPECT_EQ("", Game("PhysicsRemoveAJoint( box )"));
    EXPECT_NE(nullptr, box->GetJointList());
    EXPECT_EQ("", Game("PhysicsRemoveAllJoints( box )"));
    EXPECT_EQ(nullptr, box->GetJointList());

    // Only bodies the player may remove go.
    ASSERT_NE(nullptr, Box(CVector2<float>(10, 2), CVector2<float>(1, 1), false, "removeable"));
    // Counted after the new body is in, so the expected difference is just that one. Looking box
    // up by its id afterwards shows that the other bodies were passed over.
    const int bodies = BodyCount();
    EXPECT_EQ("", Game("PhysicsRemoveAllBodies( ignored )"));
    EXPECT_EQ(bodies - 1, BodyCount());
    EXPECT_EQ(box, myTask->FindBodyById("box"));
}

// Checks the commands that call the target, then those that act on the level end, particles,
// background and camera. Most failures here are not answers: the line returns the empty text, and
// the reason is found in the log or in what did not change.
TEST_F(CommandsTest, PresentationCommandsReachTheTarget)
{
    EXPECT_EQ("", Game("TutorialStart()"));
    EXPECT_EQ("", Game("TutorialStart( data/tutorials/one.xml )"));
    // A number is neither the plain form nor a file name: the answer is empty and the target is
    // not called, so the list below holds two tutorial calls and not three.
    EXPECT_EQ("", Game("TutorialStart( 4 )"));
    EXPECT_EQ("", Game("MenuOpen( ignored )"));
    EXPECT_EQ("", Game("MovieBarsOpen()"));
    // Works without parentheses as well.
    EXPECT_EQ("", Game("MovieBarsClose"));
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"StartTutorial()", "StartTutorial(data/tutorials/one.xml)", "MenuOpen",
                                        "MovieBarsOpen", "MovieBarsClose"}),
              myTarget->calls);

    // 0.9 is truncated to 0 and leaves the level running; a full 1 ends it.
    EXPECT_EQ("", Game("GameSetLevelEnd( 0.9 )"));
    EXPECT_FALSE(myTask->IsLevelFinished());
    EXPECT_EQ("", Game("GameSetLevelEnd( 1 )"));
    EXPECT_TRUE(myTask->IsLevelFinished());

    // Particles at a screen point, at a body's pixels, and bound to a body.
    quillo::CParticleSystem& particles = Events().GetParticleSystem();
    // An unknown effect still answers the empty text; what shows it is that no particle is alive.
    EXPECT_EQ("", Game("PlayParticleEffect( 100, 200, no_such_effect )"));
    EXPECT_TRUE(particles.GetLive().empty());
    EXPECT_EQ("", Game("PlayParticleEffect( 100, 200, smoke )"));
    EXPECT_FALSE(particles.GetLive().empty());
    // Empties the system so that smoke left from the line before cannot satisfy the next check.
    particles.Clear();
    EXPECT_EQ("", Game("PlayParticleEffectOnElement( box, fire )"));
    EXPECT_FALSE(particles.GetLive().empty());
    // The time 250.9 is truncated to an interval of 250, and the two optional numbers become the
    // offset (1, -1) from the body.
    EXPECT_EQ("", Game("AddParticlesToBody( box, zetor, 250.9, 1, -1 )"));
    ASSERT_EQ(1u, Events().GetEmitters().size());
    EXPECT_EQ(250u, Events().GetEmitters()[0]->myInterval);
    EXPECT_EQ(box, Events().GetEmitters()[0]->myBody);
    EXPECT_EQ(CVector2<float>(1, -1), Events().GetEmitters()[0]->myOffset);

    // Background elements by id; without a background only a log line.
    EXPECT_EQ("", Game("BackgroundHideElement( cloud )"));
    EXPECT_TRUE(myLog.Has("BackgroundHideElement - a level background is not in this build"));
    // The commands ask the target for its background when they run, so one put in place between
    // two lines is seen by the next.
    myTarget->background.reset(new quillo::CLevelBackground);
    EXPECT_EQ("", Game("BackgroundAddElement( /etc/cloud.xml, cloud )"));
    EXPECT_TRUE(myLog.Has("refused file name: /etc/cloud.xml"));
    // The file name was refused, yet the element was added under its id. Show and hide therefore
    // still find something to act on.
    auto* cloud = dynamic_cast<quillo::CBackgroundDrawingDataImage*>(
        myTarget->background->GetHandler()->FindElement("cloud"));
    ASSERT_NE(nullptr, cloud);
    EXPECT_EQ("", Game("BackgroundShowElement( cloud )"));
    EXPECT_FALSE(cloud->myHidden);
    EXPECT_EQ("", Game("BackgroundHideElement( cloud )"));
    EXPECT_TRUE(cloud->myHidden);

    // A camera animation file must pass the file-name rule; a number does nothing.
    EXPECT_EQ("", Game("CameraLoadAnimation( 5 )"));
    EXPECT_EQ("", Game("CameraLoadAnimation( /etc/passwd )"));
    EXPECT_TRUE(myLog.Has("CameraLoadAnimation - refused file name: /etc/passwd"));
    // The animator is one object for the whole program; it is idle because neither line above
    // started an animation.
    EXPECT_TRUE(kest::CSingleton<quillo::CCameraAnimator>::GetSingletonPtr()->IsIdle());
}

// Follows two numbers that can drift apart: the program-wide count of script pushes and the
// cursor's own stack. Level starts go by the count, so a stack entry the count does not cover is
// left alone.
TEST_F(CommandsTest, PushedCursorsAreCountedAcrossSetsAndPoppedAtALevelStart)
{
    // The count outlives a test, so leftovers are popped first and the stack is cleared after
    // that. Clearing the stack alone would leave a count that no longer fits it.
    quillo::PopPushedCursors();
    quillo::CMouseCursor& cursor = *quillo::CMouseCursor::GetSingletonPtr();
    cursor.ClearCursorStack();
    EXPECT_EQ("", Game("MousePushCursor( cursor_draw_rope )"));
    EXPECT_EQ(quillo::CURSOR_DRAW_ROPE, cursor.GetCursorType());
    // A script's push turns this flag off; a pop turns it back on, as checked further down.
    EXPECT_FALSE(myTarget->myController.myCustomCursor);
    // Another set counts into the same count.
    quillo::CGameplayCommands second(myTarget.get());
    // An unknown name is pushed all the same, as the normal arrow, so it counts and a later pop
    // matches it.
    EXPECT_EQ("", second.GetConsole().Execute("MousePushCursor( no_such_cursor )"));
    EXPECT_EQ(quillo::CURSOR_NORMAL_ARROW, cursor.GetCursorType());
    EXPECT_EQ(2, quillo::GetPushedCursorCount());
    EXPECT_EQ(2u, cursor.GetCursorStack().size());
    // Asked of the second set, but it pops both cursors, including the one pushed through the
    // fixture's set.
    second.GetCommandSet().PopPushedCursors();
    EXPECT_EQ(0, quillo::GetPushedCursorCount());
    EXPECT_TRUE(cursor.GetCursorStack().empty());

    // A pop without a push goes below 0; a level start then pops nothing.
    EXPECT_EQ("", Game("MousePopCursor( ignored )"));
    EXPECT_TRUE(myTarget->myController.myCustomCursor);
    EXPECT_EQ(-1, quillo::GetPushedCursorCount());
    // The count goes from -1 to 0 while the stack gets one real entry. The pop after it sees 0 and
    // does nothing, so that entry stays, which is why the stack is cleared by hand below.
    EXPECT_EQ("", Game("MousePushCursor( cursor_anything )"));
    EXPECT_EQ(0, quillo::GetPushedCursorCount());
    quillo::PopPushedCursors();
    EXPECT_EQ(0, quillo::GetPushedCursorCount());
    EXPECT_EQ(1u, cursor.GetCursorStack().size());
    cursor.ClearCursorStack();

    // A gameplay object's level start pops what its scripts pushed.
    quillo::CQuilloGameplay game;
    // Taken after the gameplay object was made, so whatever is on the stack by then is left out
    // and the checks measure just the two pushes.
    const size_t own = cursor.GetCursorStack().size();
    game.ExecuteCommand("MousePushCursor( cursor_move_arrow )");
    game.ExecuteCommand("MousePushCursor( cursor_draw_icon )");
    EXPECT_FALSE(game.GetMouseController()->myCustomCursor);
    EXPECT_EQ(own + 2, cursor.GetCursorStack().size());
    // No Update is needed: loading the level already pops both cursors and turns the controller's
    // flag back on.
    game.LoadLevel("data/levels/none.xml");
    EXPECT_EQ(0, quillo::GetPushedCursorCount());
    EXPECT_EQ(own, cursor.GetCursorStack().size());
    EXPECT_TRUE(game.GetMouseController()->myCustomCursor);
}

TEST_F(CommandsTest, RecordingsAndDebugCommands)
{
    EXPECT_EQ("", Game("RecordingStart( my_run )"));
    auto* recorder = dynamic_cast<quillo::CPlaybackRecorder*>(myTarget->held.get());
    ASSERT_NE(nullptr, recorder);
    EXPECT_EQ("my_run", recorder->myRecordingName);
    // Without a name the recording is called "solution". The new recorder replaces the held one,
    // which is freed, so the pointer recorder must not be used from here on and the cast is made
    // again from held.
    EXPECT_EQ("", Game("RecordingStart"));
    EXPECT_EQ("solution", dynamic_cast<quillo::CPlaybackRecorder*>(myTarget->held.get())->myRecordingName);
    // Stopping hands the target a null recorder, which drops the one it held.
    EXPECT_EQ("", Game("RecordingStop()"));
    EXPECT_EQ(nullptr, myTarget->held.get());

    // Recordings outside the data folders are refused.
    EXPECT_EQ("", Game("RecordingPlay( /tmp/x.tmp )"));
    EXPECT_TRUE(myLog.Has("RecordingPlay - refused file name: /tmp/x.tmp"));
    std::filesystem::create_directories("data/recordings");
    {
        // The temporary stream closes the file at the end of the statement, so it is on disk
        // before the command opens it. It is empty, and a player is made for it all the same.
        std::ofstream("data/recordings/run.tmp") << "";
    }
    EXPECT_EQ("", Game("RecordingPlay( data/recordings/run.tmp )"));
    EXPECT_NE(nullptr, dynamic_cast<quillo::CPlaybackPlayer*>(myTarget->held.get()));

    // The debug commands only for developers.
    myTarget->calls.clear();
    quillo_test::Debug().runningDebug = false;
    EXPECT_EQ("", Game("DebugOpenRecording( data/recordings/run.tmp )"));
    EXPECT_EQ("", Game("DebugLoadShape( data/recordings/shape.xml )"));
    EXPECT_TRUE(myTarget->calls.empty());
    // One log line for each of the two refused commands, whose answers are empty like those of a
    // success.
    EXPECT_EQ(2, myLog.Count("only with the debug option runningDebug"));

    // Stays on for the rest of the test, as the shape commands further down need it too.
    quillo_test::Debug().runningDebug = true;
    EXPECT_EQ("", Game("DebugOpenRecording( data/recordings/run.tmp )"));
    EXPECT_EQ((std::vector<std::string>{"Playback(player)"}), myTarget->calls);

    // A stroke file becomes a body as if the player had drawn it.
    quillo::CMousePath square;
    // The first corner is repeated at the end, so each side runs from entry c - 1 to entry c, and
    // starting at c = 1 gives the four sides of a 100 pixel square.
    const int corners[][2] = {{300, 300}, {400, 300}, {400, 400}, {300, 400}, {300, 300}};
    // 20 points a side, 5 pixels apart: c = 1 and step = 1 gives (305, 300). The end corner of a
    // side is left to the next side, which avoids doubled points; the line after the loop adds the
    // last one and closes the stroke with point 81.
    for (int c = 1; c < 5; ++c)
        for (int step = 0; step < 20; ++step)
            square.AddPoint(CVector2<float>(corners[c - 1][0] + (corners[c][0] - corners[c - 1][0]) * step / 20.0f,
                                            corners[c - 1][1] + (corners[c][1] - corners[c - 1][1]) * step / 20.0f));
    square.AddPoint(CVector2<float>(300, 300));
    // ASSERT, because without the file the body count below would say nothing about the command.
    ASSERT_TRUE(kest::XmlValueToFile(square, "data/recordings/shape.xml", "MousePath"));
    const int bodies = BodyCount();
    EXPECT_EQ("", Game("DebugLoadShape( data/recordings/shape.xml )"));
    EXPECT_EQ(bodies + 1, BodyCount());
    // A path that climbs out of the data folder adds no body, so the count stays where the
    // accepted file left it.
    EXPECT_EQ("", Game("DebugLoadShape( data/../../shape.xml )"));
    EXPECT_EQ(bodies + 1, BodyCount());
}
