// The world and timing commands of the gameplay command set: timers on the
// level clock, the level's events, and the Physics commands on bodies found
// by id. Positions are physics units.
#include "quillo_full/play/gameplay/gameplaycommandlist.h"

#include "kest/application/application.h"
#include "kest/physics/additions.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"
#include "kest/utils/string/string.h"
#include "quillo_full/play/gameplay/gameplaycommands.h"
#include "quillo_full/play/gameplay/gameplayinterface.h"
#include "quillo_full/world/objects/constantforce.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <box2d/box2d.h>

#include <cctype>
#include <cmath>
#include <limits>

namespace quillo {

namespace commands {

// The count is tested first, so an index past the end answers false instead of reading an absent
// argument. Callers lean on this and may ask about an argument before checking how many there are.
bool IsText(const kest::CConsoleArgs& args, int index)
{
    return index < args.Size() && args.IsType(index, kest::CVariable::TYPE_STRING);
}

// Same bounds rule as IsText. This is a test of the stored type, so a text such as "5" is not a
// number here, and a NaN of number type still is.
bool IsNumber(const kest::CConsoleArgs& args, int index)
{
    return index < args.Size() && args.IsType(index, kest::CVariable::TYPE_NUMBER);
}

namespace {

// "nan", "inf", "infinity" in any case, with an optional sign.
bool SpellsNonFinite(const std::string& text)
{
    // "-INF" loses its sign, becomes "inf" and matches. Only the first three letters are compared,
    // so "infinity" needs no test of its own and longer words with the same start match too. An
    // empty or shorter word compares unequal without throwing.
    std::string word = kest::Trim(text);
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.erase(0, 1);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // text, hence the cast to unsigned char.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word.compare(0, 3, "nan") == 0 || word.compare(0, 3, "inf") == 0;
}

} // namespace

// The strict test: the argument must be present, of number type and finite. IsNumber runs first,
// so GetNumber is not asked about a missing or text argument.
bool IsFiniteNumber(const kest::CConsoleArgs& args, int index)
{
    return IsNumber(args, index) && std::isfinite(args.GetNumber(index));
}

// Not the opposite of IsFiniteNumber. The text "abc" and a missing argument both fail that test,
// yet neither counts as non-finite here. Commands that let ordinary text stand for 0 use this one
// to refuse just NaN and infinity.
bool IsNonFinite(const kest::CConsoleArgs& args, int index)
{
    if (IsText(args, index)) return SpellsNonFinite(args.GetString(index));
    return IsNumber(args, index) && !std::isfinite(args.GetNumber(index));
}

// The lenient reader: text is passed on to GetNumber unless it spells a non-finite value. The
// result is written on success alone, so on false the caller's variable keeps what it held. The
// index is not checked against the count, so the caller must do that first.
bool ReadFinite(const kest::CConsoleArgs& args, int index, double& number)
{
    if (IsText(args, index) && SpellsNonFinite(args.GetString(index))) return false;
    const double value = args.GetNumber(index);
    if (!std::isfinite(value)) return false;
    number = value;
    return true;
}

// Drops the fraction towards zero and answers 0 for whatever an int cannot hold.
int Truncate(double number)
{
    // Casting a double outside the int range is undefined, so the limits are set on the truncated
    // result: 2147483647.9 still gives 2147483647 and -2147483648.9 gives -2147483648, while
    // 2147483648.0 gives 0. NaN would pass both comparisons, so it is caught by the isfinite test.
    if (!std::isfinite(number) || number >= 2147483648.0 || number <= -2147483649.0) return 0;
    return static_cast<int>(number);
}

// No target, no physics world and no such body all come back as null. A body that is not null
// therefore proves that the target has a world, which is why the commands below call through
// GetPhysicsTask() unchecked once they have one.
b2Body* FindBody(IQuilloGameplayInterface* target, const std::string& id)
{
    CPhysicsTask* world = target ? target->GetPhysicsTask() : nullptr;
    return world ? world->FindBodyById(id) : nullptr;
}

// Goes to the log as a warning and returns nothing, so the caller still has to choose its own
// answer for the console.
void LogMissing(const std::string& command, const std::string& what)
{
    kest::CLog::GetSingletonPtr()->Warning() << command << " - " << what << " is not in this build" << std::endl;
}

} // namespace commands

namespace {

using namespace commands;

// Whole milliseconds of a delay or level time above 0.
unsigned Milliseconds(double time)
{
    // The cast is undefined above the unsigned range, so long times stop at the largest value.
    // Below that the fraction is dropped: 16.9 becomes 16 and 0.4 becomes 0.
    if (time >= 4294967295.0) return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(time);
}

// A script due now: a level's own line goes through the level-script gate
// again; anything else runs on the application console. The answer is
// dropped.
void RunNow(const std::string& script)
{
    // The route depends on who is running at this moment, so it has to be chosen when the script
    // runs.
    if (IsLevelScriptRunning()) {
        RunLevelScript(script);
        return;
    }
    // With no console the script is dropped silently.
    if (kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole())
        console->Execute(script);
}

// Shared body of SetTimeout and SetTimeAt. Both check their arguments alike and run a script at
// once when the time is 0 or less; otherwise they hand it to the level's scripted events, and myAt
// picks which of the two calls receives it.
class CTimedCommand : public CGameplayCommand
{
public:
    CTimedCommand(IQuilloGameplayInterface* target, const std::string& usage, bool at)
        : CGameplayCommand(target, usage), myAt(at)
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        // The time must be a real finite number, since Milliseconds has no answer for NaN. A time
        // given as text is refused with the usage line too.
        if (args->Size() < 2 || !IsText(*args, 0) || !IsFiniteNumber(*args, 1)) return myUsage;
        const std::string script = args->GetString(0);
        const double time = args->GetNumber(1);
        // Runs inside this call, before Execute returns, and needs no scripted events, so it works
        // without a physics world. This holds for SetTimeAt as well: a level time of 0 or below
        // counts as already reached.
        if (time <= 0) {
            RunNow(script);
            return std::string();
        }
        CScriptedEvents* events = myTarget->GetTimedEvents();
        // The gameplay has no events while it has no physics world. The timer is then dropped and
        // the answer is the same empty string as on success.
        if (!events) return std::string();
        if (myAt)
            events->SetTimeAt(script, Milliseconds(time));
        else
            events->SetTimeout(script, Milliseconds(time));
        return std::string();
    }

private:
    // True passes the time to SetTimeAt, false to SetTimeout.
    bool myAt;
};

class CSetTimeoutCommand : public CTimedCommand
{
public:
    explicit CSetTimeoutCommand(IQuilloGameplayInterface* target)
        : CTimedCommand(target, "Error: SetTimeout( script, time ) requires atleast two parameter.", false)
    {
    }
};

class CSetTimeAtCommand : public CTimedCommand
{
public:
    explicit CSetTimeAtCommand(IQuilloGameplayInterface* target)
        : CTimedCommand(target, "Error: SetTimeAt( script, time ) requires atleast two parameter.", true)
    {
    }
};

// Takes no arguments, so it overrides ExecuteNoArgs in place of Execute. Without a world there is
// nothing to clear and the call simply succeeds.
class CClearTimedCommand : public CGameplayCommand
{
public:
    explicit CClearTimedCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string()) {}
    std::string ExecuteNoArgs() override
    {
        if (CScriptedEvents* events = myTarget->GetTimedEvents()) events->ClearTimed();
        return std::string();
    }
};

class CClearEventCommand : public CGameplayCommand
{
public:
    explicit CClearEventCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error: ClearEvent( script, time ) requires at least one parameter.")
    {
    }
    // Reads the first argument and ignores the rest. A name that is not one of the level's events
    // gets the same empty answer as one that is, so a script cannot tell the two apart.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        // IsText also covers an empty argument list, so no separate count check is needed.
        if (!IsText(*args, 0)) return myUsage;
        const std::string name = args->GetString(0);
        CScriptedEvents* events = myTarget->GetTimedEvents();
        // Only the level's three events; another name makes no entry.
        if (events && CScriptedEvents::EventTypeFromName(name) != 0) events->ClearEvent(name);
        return std::string();
    }
};

// Sets one property of a body straight on the Box2D object. The checks run in a fixed order:
// argument count, non-finite values, the body, then the property name. A call with both a wrong id
// and an unknown property therefore reports the id.
class CPhysicsSetPropertyCommand : public CGameplayCommand
{
public:
    explicit CPhysicsSetPropertyCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PhysicsSetProperty( object_id, property, value ) requires at least couple of "
                           "parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 3) return myUsage;
        // An id or property that is not text is not refused here; it goes on as an empty string to
        // the lookup and the comparisons below.
        const std::string id = IsText(*args, 0) ? args->GetString(0) : std::string();
        const std::string property = IsText(*args, 1) ? args->GetString(1) : std::string();
        // A text value counts as 0, unless it spells a number that is not finite.
        if (IsNonFinite(*args, 2) || (args->Size() > 3 && IsNonFinite(*args, 3))) return myUsage;
        const double value = IsNumber(*args, 2) ? args->GetNumber(2) : 0;
        // The fourth argument matters to linearVelocity alone, but the test above refuses a
        // non-finite one for every property. When absent it counts as 0, so ( id,
        // "linearVelocity", 5 ) sets (5, 0) and replaces the old vertical speed as well.
        const double second = args->Size() > 3 && IsNumber(*args, 3) ? args->GetNumber(3) : 0;
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - Couldn't find body with id: " + id;
        const float v = static_cast<float>(value);
        // Box2D wants a damping coefficient, so both damping values are converted for the length
        // of one physics step. The velocities are passed on unconverted, in Box2D's own units.
        if (property == "linearDamping")
            body->SetLinearDamping(kest::physics::DampingToCoefficient(v, CPhysicsTask::STEP_SECONDS));
        else if (property == "angularDamping")
            body->SetAngularDamping(kest::physics::DampingToCoefficient(v, CPhysicsTask::STEP_SECONDS));
        else if (property == "angularVelocity")
            body->SetAngularVelocity(v);
        else if (property == "linearVelocity")
            body->SetLinearVelocity(b2Vec2(v, static_cast<float>(second)));
        else
            return "Error - Unknown property: " + property;
        return std::string();
    }

};

// Turns collision between two bodies on or off. Both ids must be found before the world is
// touched, and the error names the first one that is missing.
class CPhysicsSetCollisionBetweenCommand : public CGameplayCommand
{
public:
    explicit CPhysicsSetCollisionBetweenCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) requires at least "
                           "couple of parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 3) return myUsage;
        if (!IsNumber(*args, 2))
            return "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) collide wasn't a boolean "
                   "value";
        // The type is already known to be a number, so this catches NaN and infinity. Without it
        // NaN would count as true, because NaN != 0 holds.
        if (!IsFiniteNumber(*args, 2)) return myUsage;
        const std::string first = args->GetString(0);
        const std::string second = args->GetString(1);
        b2Body* a = FindBody(myTarget, first);
        if (!a)
            return "Error - PhysicsSetCollisionBetween( object1, object_id2, collide ) couldn't find object with id: " +
                   first;
        b2Body* b = FindBody(myTarget, second);
        if (!b)
            return "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) couldn't find object with "
                   "id: " +
                   second;
        // Every value other than 0 means true, fractions and negatives included: 0.5 and -1 both
        // turn collision on.
        myTarget->GetPhysicsTask()->SetCollisionBetween(a, b, args->GetNumber(2) != 0);
        return std::string();
    }
};

// "PhysicsRemoveAllJoints" and "PhysicsRemoveAJoint".
class CJointRemovalCommand : public CGameplayCommand
{
public:
    // The name is built into the usage line and into the not-found error, so it should match the
    // name the command is registered under in AddWorldCommands.
    CJointRemovalCommand(IQuilloGameplayInterface* target, const std::string& name, bool all)
        : CGameplayCommand(target, "Error - " + name + "( object_id ) requires at least one parameter."),
          myName(name), myAll(all)
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 1) return myUsage;
        const std::string id = args->GetString(0);
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - " + myName + "( object_id ) couldn't find object with id: " + id;
        CPhysicsTask* world = myTarget->GetPhysicsTask();
        // The body has been found, so the world pointer needs no null check here.
        if (myAll)
            world->RemoveAllJoints(body);
        else
            world->RemoveAJoint(body);
        return std::string();
    }

private:
    // Kept because the not-found error is put together at each call, unlike the usage line, which
    // is built once in the constructor.
    std::string myName;
    bool myAll;
};

class CPhysicsRemoveAllJointsCommand : public CJointRemovalCommand
{
public:
    explicit CPhysicsRemoveAllJointsCommand(IQuilloGameplayInterface* target)
        : CJointRemovalCommand(target, "PhysicsRemoveAllJoints", true)
    {
    }
};

class CPhysicsRemoveAJointCommand : public CJointRemovalCommand
{
public:
    explicit CPhysicsRemoveAJointCommand(IQuilloGameplayInterface* target)
        : CJointRemovalCommand(target, "PhysicsRemoveAJoint", false)
    {
    }
};

// Gives a body a new id by writing to its graphics bridge.
class CPhysicsRenameObjectCommand : public CGameplayCommand
{
public:
    explicit CPhysicsRenameObjectCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PhysicsRenameObject( object_id, object_new_id ) requires at least two parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 2) return myUsage;
        const std::string id = args->GetString(0);
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - PhysicsRenameObject( object_id, object_new_id ) couldn't find an object with id: " + id;
        // The name is held by the bridge and not by the b2Body, so a body without a bridge cannot
        // be renamed, and that gets an error of its own.
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge) return "Error - PhysicsRenameObject( object_id, object_new_id ) couldn't complete the task.";
        bridge->myName = args->GetString(1);
        return std::string();
    }
};

// Sets off an explosion at a given point. With no physics world it does nothing and answers as on
// success, unlike the commands that look up a body, which report an error.
class CPhysicsAddExplosionCommand : public CGameplayCommand
{
public:
    explicit CPhysicsAddExplosionCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PhysicsAddExplosion( position.x, position.y, radius, force ) requires at least "
                           "couple of parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 4) return myUsage;
        // All four values must be finite numbers. Text is refused here, not counted as 0 as in
        // PhysicsSetProperty.
        for (int i = 0; i < 4; ++i)
            if (!IsFiniteNumber(*args, i)) return myUsage;
        if (CPhysicsTask* world = myTarget->GetPhysicsTask())
            world->AddExplosion(CVector2<float>(static_cast<float>(args->GetNumber(0)), static_cast<float>(args->GetNumber(1))),
                                static_cast<float>(args->GetNumber(2)), static_cast<float>(args->GetNumber(3)));
        return std::string();
    }
};

// Sets off an explosion where a body stands, then resets that body.
class CPhysicsExplodeObjectCommand : public CGameplayCommand
{
public:
    explicit CPhysicsExplodeObjectCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PhysicsExplodeObject( object_id, radius, force ) requires at least couple of "
                           "parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 3 || !IsText(*args, 0) || !IsFiniteNumber(*args, 1) || !IsFiniteNumber(*args, 2))
            return myUsage;
        const std::string id = args->GetString(0);
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - PhysicsExplodeObject(), couldn't find object with id: " + id;
        CPhysicsTask* world = myTarget->GetPhysicsTask();
        // The position is copied out while the body is still as it was found, and the explosion
        // comes before ResetBody, so the blast is centred on the place where the object was.
        const b2Vec2 at = body->GetPosition();
        world->AddExplosion(CVector2<float>(at.x, at.y), static_cast<float>(args->GetNumber(1)),
                            static_cast<float>(args->GetNumber(2)));
        world->ResetBody(body);
        return std::string();
    }
};

class PhysicsRemoveAllBodiesCommand : public CGameplayCommand
{
public:
    explicit PhysicsRemoveAllBodiesCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string())
    {
    }
    // Without a world there is nothing to remove and the call still answers with an empty string.
    std::string ExecuteNoArgs() override
    {
        if (CPhysicsTask* world = myTarget->GetPhysicsTask()) world->RemoveAllBodies();
        return std::string();
    }
};

// Attaches a constant force to a body. The id and the linear force are required; the angular
// force, the point of application and the relative flag are optional.
class CPhysicsAddConstantForceCommand : public CGameplayCommand
{
public:
    explicit CPhysicsAddConstantForceCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, Usage("requires at least couple of parameters."))
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        const int n = args->Size();
        if (n < 3) return myUsage;
        std::string id;
        if (IsText(*args, 0)) id = args->GetString(0);
        // The zeros are the defaults for arguments left out, and for text that does not spell a
        // non-finite number.
        double values[5] = {0, 0, 0, 0, 0};
        // Argument i lands in values[i - 1], since argument 0 is the id. ( "box", 3, 0 ) has n =
        // 3, so the loop stops after i = 2 and leaves {3, 0, 0, 0, 0}. The limit of 5 keeps the
        // flag in argument 6 out of the array.
        for (int i = 1; i <= 5 && i < n; ++i) {
            if (IsNonFinite(*args, i)) return myUsage;
            if (IsNumber(*args, i)) values[i - 1] = args->GetNumber(i);
        }
        // Stays true unless a seventh argument says otherwise, so a call with six or fewer gets a
        // relative force.
        bool relative = true;
        if (n >= 7) {
            if (!IsNumber(*args, 6)) return Usage("is_relative wasn't a boolean value");
            // The type test has passed by now, so this is for NaN and infinity; NaN would
            // otherwise read as true.
            if (IsNonFinite(*args, 6)) return myUsage;
            relative = args->GetNumber(6) != 0;
        }
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - Couldn't find body with id: " + id;
        const auto f = [&values](int i) { return static_cast<float>(values[i]); };
        // The force is created after the last early return, so a refused call allocates nothing.
        // The indices follow the usage line: 0 and 1 linear, 2 angular, 3 and 4 the point of
        // application.
        myTarget->GetPhysicsTask()->AddConstantForce(new CPhysicsRelativeForce(
            body, CVector2<float>(f(0), f(1)), f(2), CVector2<float>(f(3), f(4)), relative));
        return std::string();
    }

private:
    // Static because the constructor calls it to build the argument for its base class, before the
    // object itself may be used.
    static std::string Usage(const std::string& tail)
    {
        return "Error - PhysicsAddConstantForce( object_id, linear_force.x, linear_force.y, angular_force, "
               "apply_pos.x, apply_pos.y, is_relative ) " +
               tail;
    }
};

// Switches the world's constant forces on or off as a whole, not for one body.
class CPhysicsSetUseConstantForcesCommand : public CGameplayCommand
{
public:
    explicit CPhysicsSetUseConstantForcesCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error - PhysicsSetUseConstantForces( value ) requires at least one parameter.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        double value = 0;
        // The count has to be tested first, because ReadFinite does not check the index. Text is
        // not refused as such, which is looser than the other commands' flags.
        if (args->Size() < 1 || !ReadFinite(*args, 0, value)) return myUsage;
        // The value is cut to a whole number before the test, so 0.9 becomes 0 and switches the
        // forces off, while 1 and -1 switch them on. A value too large for an int also becomes 0.
        // PhysicsSetCollisionBetween differs: there 0.9 means true.
        if (CPhysicsTask* world = myTarget->GetPhysicsTask()) world->SetUseConstantForces(Truncate(value) != 0);
        return std::string();
    }
};

// Plays one animation on the sprites of a body, which are reached through its graphics bridge.
class CPhysicsGfxPlayAnimationCommand : public CGameplayCommand
{
public:
    explicit CPhysicsGfxPlayAnimationCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PhysicsGfxPlayAnimation( object_id, animation ) requires at least two parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 2) return myUsage;
        const std::string id = args->GetString(0);
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - PhysicsGfxPlayAnimation( object_id, animation ) couldn't find an object with id: " + id;
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge) return "Error - PhysicsGfxPlayAnimation( object_id, animation ) couldn't complete the task.";
        const std::string animation = args->GetString(1);
        // Sprite handles that are no longer valid are skipped. A body with no sprites left still
        // answers as on success.
        for (const CQuilloGraphicsBridge::SpritePtr& sprite : bridge->GetSprites())
            if (sprite.IsValid()) sprite->PlayAnimation(animation);
        return std::string();
    }
};

} // namespace

// Registers the commands of this group by the names scripts use. Most go to the private console
// alone; the three timer commands go to both consoles.
void AddWorldCommands(CGameplayCommandSet& set)
{
    // Read once and handed to each command's constructor, so the set must have its target before
    // this is called.
    IQuilloGameplayInterface* t = set.GetTarget();
    const CGameplayCommandSet::EConsole game = CGameplayCommandSet::PRIVATE_CONSOLE;
    set.AddCommand("PhysicsSetProperty", new CPhysicsSetPropertyCommand(t), game);
    set.AddCommand("PhysicsSetCollisionBetween", new CPhysicsSetCollisionBetweenCommand(t), game);
    set.AddCommand("PhysicsRemoveAllJoints", new CPhysicsRemoveAllJointsCommand(t), game);
    set.AddCommand("PhysicsRemoveAJoint", new CPhysicsRemoveAJointCommand(t), game);
    set.AddCommand("PhysicsRenameObject", new CPhysicsRenameObjectCommand(t), game);
    set.AddCommand("PhysicsAddExplosion", new CPhysicsAddExplosionCommand(t), game);
    set.AddCommand("PhysicsExplodeObject", new CPhysicsExplodeObjectCommand(t), game);
    set.AddCommand("PhysicsRemoveAllBodies", new PhysicsRemoveAllBodiesCommand(t), game);
    set.AddCommand("PhysicsAddConstantForce", new CPhysicsAddConstantForceCommand(t), game);
    set.AddCommand("PhysicsSetUseConstantForces", new CPhysicsSetUseConstantForcesCommand(t), game);
    set.AddCommand("PhysicsGfxPlayAnimation", new CPhysicsGfxPlayAnimationCommand(t), game);
    set.AddCommand("ClearEvent", new CClearEventCommand(t), game);

    // The timers are plain lines of the application console; level scripts,
    // which may only send "Game::" lines, reach the same commands on the
    // private console.
    const CGameplayCommandSet::EConsole application = CGameplayCommandSet::APPLICATION_CONSOLE;
    // Each console gets command objects of its own, so no object is registered twice. The two
    // versions behave alike because they share the same target and with it the same scripted
    // events.
    set.AddCommand("SetTimeout", new CSetTimeoutCommand(t), application);
    set.AddCommand("SetTimeAt", new CSetTimeAtCommand(t), application);
    set.AddCommand("ClearTimed", new CClearTimedCommand(t), application);
    set.AddCommand("SetTimeout", new CSetTimeoutCommand(t), game);
    set.AddCommand("SetTimeAt", new CSetTimeAtCommand(t), game);
    set.AddCommand("ClearTimed", new CClearTimedCommand(t), game);
}

} // namespace quillo
