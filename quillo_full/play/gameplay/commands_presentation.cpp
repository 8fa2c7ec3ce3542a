// The presentation, recording and debug commands of the gameplay command
// set: tutorials, camera animations, the menu, options, background elements,
// mouse cursors, the level end, movie bars, particles, solution recordings,
// and two commands for developers (only with the debug option runningDebug).
// File names from scripts pass the rule for names from level data.
#include "quillo_full/play/gameplay/gameplaycommandlist.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/play/gameplay/gameplaycommands.h"
#include "quillo_full/play/gameplay/gameplayinterface.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/look/particles/particles.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/play/playback/playbackrecorder.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/base/utils/filenames.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <box2d/box2d.h>

namespace quillo {

namespace {

using namespace commands;

// Shared by every command set: scripts push across levels and sets.
int thePushedCursors = 0;

// A name outside the cursor table pushes the normal arrow.
int CursorFromName(const std::string& name)
{
    const int type = CursorTypeFromName(name);
    return type < 0 ? CURSOR_NORMAL_ARROW : type;
}

// The cursor stack belongs to the cursor singleton. This wrapper does not touch the count of
// pushed cursors; callers keep that in step themselves.
void PushCursor(int type) { CMouseCursor::GetSingletonPtr()->PushCursor(type); }

void PopCursor(int type) { CMouseCursor::GetSingletonPtr()->PopCursor(type); }

// Reads the option on each call, so a command registered while debugging is off starts working
// once the option is on. A refusal goes to the log and not into the command's answer.
bool DebugAllowed(const std::string& command)
{
    if (CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug) return true;
    kest::CLog::GetSingletonPtr()->Warning() << command << " - only with the debug option runningDebug" << std::endl;
    return false;
}

// The per-user copy of a checked name, or the empty text with a warning.
std::string CheckedFile(const std::string& name, const std::string& command)
{
    // DataFileNameOr falls back to the empty text for a name that breaks the rule. That empty text
    // is returned as it is and not looked up, so callers need one test for empty to cover a
    // refused name.
    const std::string checked = DataFileNameOr(name, std::string(), command);
    return checked.empty() ? checked : kest::FindUserFile(checked);
}

// "TutorialStart", "MenuOpen", "MovieBarsOpen", "MovieBarsClose": calls on
// the target that take nothing.
class CTargetCallCommand : public CGameplayCommand
{
public:
    // A pointer to a member function of the interface. Calling it through the target still picks
    // the target's own override, so one class can serve several commands.
    typedef void (IQuilloGameplayInterface::*Call)();
    // The usage text is empty because a command without parameters has nothing to complain about.
    CTargetCallCommand(IQuilloGameplayInterface* target, Call call) : CGameplayCommand(target, std::string()), myCall(call)
    {
    }
    std::string ExecuteNoArgs() override
    {
        (myTarget->*myCall)();
        return std::string();
    }

private:
    Call myCall;
};

// Has its own class because the call can carry a name: with no argument the target's plain
// StartTutorial runs, with a text the one that takes it.
class CTutorialStartCommand : public CGameplayCommand
{
public:
    explicit CTutorialStartCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string()) {}
    std::string ExecuteNoArgs() override
    {
        myTarget->StartTutorial();
        return std::string();
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Empty()) return ExecuteNoArgs();
        // An argument that is not text starts no tutorial and gives no error text.
        if (IsText(*args, 0)) myTarget->StartTutorial(args->GetString(0));
        return std::string();
    }
};

class CMenuOpenCommand : public CTargetCallCommand
{
public:
    explicit CMenuOpenCommand(IQuilloGameplayInterface* target)
        : CTargetCallCommand(target, &IQuilloGameplayInterface::MenuOpen)
    {
    }
};

class CMovieBarsOpenCommand : public CTargetCallCommand
{
public:
    explicit CMovieBarsOpenCommand(IQuilloGameplayInterface* target)
        : CTargetCallCommand(target, &IQuilloGameplayInterface::MovieBarsOpen)
    {
    }
};

class CMovieBarsCloseCommand : public CTargetCallCommand
{
public:
    explicit CMovieBarsCloseCommand(IQuilloGameplayInterface* target)
        : CTargetCallCommand(target, &IQuilloGameplayInterface::MovieBarsClose)
    {
    }
};

class CCameraLoadAnimationCommand : public CGameplayCommand
{
public:
    explicit CCameraLoadAnimationCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error - CameraLoadAnimation requires at least one parameter.")
    {
    }
    // Just a missing argument is answered with the usage text. An argument that is not text, or a
    // file name that was refused, ends with an empty answer and leaves the camera animation alone.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Empty()) return myUsage;
        if (!IsText(*args, 0)) return std::string();
        const std::string file = CheckedFile(args->GetString(0), "CameraLoadAnimation");
        if (!file.empty()) kest::CSingleton<CCameraAnimator>::GetSingletonPtr()->LoadAnimation(file);
        return std::string();
    }
};

// Reloads the options singleton, which the debug commands here also read through DebugAllowed.
class COptionsReloadCommand : public CGameplayCommand
{
public:
    explicit COptionsReloadCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string()) {}
    std::string ExecuteNoArgs() override
    {
        CGlobalOptions::GetSingletonPtr()->Reload();
        return std::string();
    }
};

// The common part of the background commands: it checks the arguments, finds the level's
// background and then calls Apply, where a derived class does its one step. A new command of this
// kind supplies a name, a number of texts and Apply.
class CBackgroundElementCommand : public CGameplayCommand
{
public:
    // The number of arguments is 1 or 2: the usage text says "two" for 2 and "one" for any other
    // number.
    CBackgroundElementCommand(IQuilloGameplayInterface* target, const std::string& name, int arguments)
        : CGameplayCommand(target, "Error - " + name + " requires at least " +
                                       (arguments == 2 ? "two parameter." : "one parameter.")),
          myName(name), myArguments(arguments)
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        // Too few arguments are refused, while extra ones are ignored.
        if (args->Size() < myArguments) return myUsage;
        // All the needed arguments are checked before anything is changed, so Apply can read them
        // as text without checking again.
        for (int i = 0; i < myArguments; ++i)
            if (!IsText(*args, i)) return myUsage;
        // Asked for on each run, since the target may have no background. That case is logged and
        // answered with the empty text, because the script's call itself was correct.
        CLevelBackground* background = myTarget->GetBackground();
        if (!background) {
            LogMissing(myName, "a level background");
            return std::string();
        }
        Apply(*background, *args);
        return std::string();
    }

protected:
    // Runs after the checks in Execute: the background exists and the first myArguments arguments
    // are texts.
    virtual void Apply(CLevelBackground& background, const kest::CConsoleArgs& args) = 0;

private:
    // Kept for the log message; the usage text holds the name too, but inside a whole sentence.
    std::string myName;
    int myArguments;
};

class CBackgroundAddElementCommand : public CBackgroundElementCommand
{
public:
    explicit CBackgroundAddElementCommand(IQuilloGameplayInterface* target)
        : CBackgroundElementCommand(target, "BackgroundAddElement", 2)
    {
    }

private:
    // The background applies the rule for file names itself.
    void Apply(CLevelBackground& background, const kest::CConsoleArgs& args) override
    {
        background.AddElement(args.GetString(0), args.GetString(1));
    }
};

// Takes one text. An element can be brought back by giving BackgroundShowElement the same name.
class CBackgroundHideElementCommand : public CBackgroundElementCommand
{
public:
    explicit CBackgroundHideElementCommand(IQuilloGameplayInterface* target)
        : CBackgroundElementCommand(target, "BackgroundHideElement", 1)
    {
    }

private:
    void Apply(CLevelBackground& background, const kest::CConsoleArgs& args) override
    {
        background.HideElement(args.GetString(0));
    }
};

class CBackgroundShowElementCommand : public CBackgroundElementCommand
{
public:
    explicit CBackgroundShowElementCommand(IQuilloGameplayInterface* target)
        : CBackgroundElementCommand(target, "BackgroundShowElement", 1)
    {
    }

private:
    void Apply(CLevelBackground& background, const kest::CConsoleArgs& args) override
    {
        background.ShowElement(args.GetString(0));
    }
};

// Puts a cursor on the shared stack and counts it, so that PopPushedCursors can later take off
// what scripts have left there. MousePopCursor is its counterpart and lowers the count.
class CMousePushCursorCommand : public CGameplayCommand
{
public:
    explicit CMousePushCursorCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error - MousePushCursor( cursor_id ) requires at least one parameter.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Empty()) return myUsage;
        // An unknown name still pushes the arrow. One run therefore adds one entry to the stack,
        // which keeps the count below right and gives the script's matching pop something to
        // remove.
        PushCursor(CursorFromName(args->GetString(0)));
        ++thePushedCursors;
        // The controller may be missing; the cursor is pushed and counted all the same.
        if (CMouseController* controller = myTarget->GetMouseController()) controller->myCustomCursor = false;
        return std::string();
    }
};

class CMousePopCursorCommand : public CGameplayCommand
{
public:
    explicit CMousePopCursorCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string()) {}
    std::string ExecuteNoArgs() override
    {
        // Pops whatever type is on top: the script does not say which cursor it pushed.
        PopCursor(CURSOR_ANYTHING);
        --thePushedCursors;
        // Puts back the flag that MousePushCursor cleared.
        if (CMouseController* controller = myTarget->GetMouseController()) controller->myCustomCursor = true;
        return std::string();
    }
};

class CGameSetLevelEndCommand : public CGameplayCommand
{
public:
    explicit CGameSetLevelEndCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error - GameSetLevelEnd( value ) requires at least one parameter.")
    {
    }
    // Takes a number as the yes or no: after truncation zero means not finished and anything else
    // finished.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        double value = 0;
        // The test for empty comes first, so that argument 0 is not read when there is none.
        if (args->Empty() || !ReadFinite(*args, 0, value)) return myUsage;
        // 1.5 becomes 1 and ends the level, while 0.9 becomes 0 and does not.
        const bool finished = Truncate(value) != 0;
        if (CPhysicsTask* world = myTarget->GetPhysicsTask()) world->SetLevelEnd(finished);
        // Level makers see when their script decided.
        CScriptedEvents* events = myTarget->GetTimedEvents();
        // Written even when there is no world to set, so the log shows that the script made the
        // call. Without scripted events the time is given as 0.
        kest::CLog::GetSingletonPtr()->Debug() << "GameSetLevelEnd( " << finished << " ) at level time "
                                               << (events ? events->GetLevelTime() : 0) << " ms" << std::endl;
        return std::string();
    }
};

// Starts an effect at a point in the pixel coordinates that the camera's PhysicsToWorld gives. The
// particle system belongs to the scripted events, so a target without them gets no effect and no
// message.
void StartEffect(IQuilloGameplayInterface* target, const CVector2<float>& point, const std::string& name)
{
    if (CScriptedEvents* events = target->GetTimedEvents())
        CreateParticleEffect(events->GetParticleSystem(), point, name);
}

class CPlayParticleEffectCommand : public CGameplayCommand
{
public:
    explicit CPlayParticleEffectCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PlayParticleEffect( position.x, position.y, effect_name ) requires at least couple "
                           "of parameters.")
    {
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        // The size is tested first, which makes the three reads after it valid. Infinite numbers
        // and NaN are refused along with anything that is not a number.
        if (args->Size() < 3 || !IsFiniteNumber(*args, 0) || !IsFiniteNumber(*args, 1) || !IsText(*args, 2))
            return myUsage;
        // The position goes on unchanged, so scripts give it in pixels and not in physics units,
        // unlike the body position in the command below.
        StartEffect(myTarget,
                    CVector2<float>(static_cast<float>(args->GetNumber(0)), static_cast<float>(args->GetNumber(1))),
                    args->GetString(2));
        return std::string();
    }
};

class CPlayParticleEffectOnElementCommand : public CGameplayCommand
{
public:
    explicit CPlayParticleEffectOnElementCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - PlayParticleEffectOnElement( element_id, effect_name ) requires at least couple of "
                           "parameters.")
    {
    }
    // Places an effect where a body is at this moment. The position is read once;
    // AddParticlesToBody hands over the body itself instead.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 2 || !IsText(*args, 0) || !IsText(*args, 1)) return myUsage;
        const std::string id = args->GetString(0);
        b2Body* body = FindBody(myTarget, id);
        // An unknown id is answered with a text that names it, so a script's author can tell a
        // wrong id from wrong parameters.
        if (!body) return "Error - Couldn't find body with id: " + id;
        const b2Vec2 at = body->GetPosition();
        // The body's position is in physics units, while StartEffect wants pixels. The camera's
        // result is a whole number of pixels.
        const CVector2<int> pixels = CCamera::GetSingletonPtr()->PhysicsToWorld(CVector2<float>(at.x, at.y));
        StartEffect(myTarget, CVector2<float>(static_cast<float>(pixels.x), static_cast<float>(pixels.y)),
                    args->GetString(1));
        return std::string();
    }
};

class CAddParticlesToBodyCommand : public CGameplayCommand
{
public:
    explicit CAddParticlesToBodyCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target,
                           "Error - AddParticlesToBody( body_id, effect_name, time_out ) requires at least couple of "
                           "parameters.")
    {
    }
    // Needs three arguments and accepts two more as an offset. The usage text names just the three
    // that are needed.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Size() < 3 || !IsText(*args, 0) || !IsText(*args, 1) || !IsFiniteNumber(*args, 2)) return myUsage;
        double offset[2] = {0, 0};
        // i = 0 looks at argument 3 and i = 1 at argument 4, each one only if it was given. With
        // four arguments the x offset is read and y stays 0. An offset that is given but is not a
        // finite number refuses the whole call before a body is looked up.
        for (int i = 0; i < 2; ++i)
            if (args->Size() > 3 + i && !ReadFinite(*args, 3 + i, offset[i])) return myUsage;
        const std::string id = args->GetString(0);
        b2Body* body = FindBody(myTarget, id);
        if (!body) return "Error - Couldn't find body with id: " + id;
        // 250.7 becomes 250. A negative number is passed on as 0 in the call below; cast directly
        // to unsigned, -1 would turn into the largest value there is.
        const int interval = Truncate(args->GetNumber(2));
        if (CScriptedEvents* events = myTarget->GetTimedEvents())
            events->AddParticlesToBody(body, args->GetString(1), interval > 0 ? static_cast<unsigned>(interval) : 0,
                                       CVector2<float>(static_cast<float>(offset[0]), static_cast<float>(offset[1])));
        return std::string();
    }
};

// A player for the file, handed to the target (which loads its level).
void PlayRecording(IQuilloGameplayInterface* target, const std::string& path)
{
    // Created here and not deleted here: the pointer is handed to the target with
    // SetPlaybackRecorder.
    CPlaybackPlayer* player = new CPlaybackPlayer;
    // The file is read before the target gets the player, because the target takes the level to
    // load from it.
    player->LoadFile(path);
    target->SetPlaybackRecorder(player);
}

// Both ways of calling end in Start: without arguments it receives null, otherwise the argument
// list, which may itself be empty.
class CRecordingStartCommand : public CGameplayCommand
{
public:
    explicit CRecordingStartCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string()) {}
    std::string ExecuteNoArgs() override { return Start(nullptr); }
    std::string Execute(kest::CConsoleArgs* args) override { return Start(args); }

private:
    std::string Start(kest::CConsoleArgs* args)
    {
        CPlaybackRecorder* recorder = new CPlaybackRecorder;
        // The name is set before the recorder is handed over, so the target receives it complete.
        // Without an argument the recorder keeps its default name.
        if (args && !args->Empty()) recorder->myRecordingName = args->GetString(0);
        myTarget->SetPlaybackRecorder(recorder);
        return std::string();
    }
};

class CRecordingStopCommand : public CGameplayCommand
{
public:
    explicit CRecordingStopCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string()) {}
    std::string ExecuteNoArgs() override
    {
        // Null takes the place of the current recorder. A player started by RecordingPlay goes
        // through the same call, so this command ends a playback too.
        myTarget->SetPlaybackRecorder(nullptr);
        return std::string();
    }
};

class CRecordingPlayCommand : public CGameplayCommand
{
public:
    explicit CRecordingPlayCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error - RecordingPlay( filename ) requires at least one parameter.")
    {
    }
    // If the name is refused, PlayRecording is not called and the recorder in use stays in place.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Empty()) return myUsage;
        const std::string file = CheckedFile(args->GetString(0), "RecordingPlay");
        if (!file.empty()) PlayRecording(myTarget, file);
        return std::string();
    }
};

// Plays a recording picked in a dialog, or one named by the argument. Both ways need runningDebug.
class CDebugOpenRecordingCommand : public CGameplayCommand
{
public:
    explicit CDebugOpenRecordingCommand(IQuilloGameplayInterface* target) : CGameplayCommand(target, std::string())
    {
    }
    std::string ExecuteNoArgs() override
    {
        // Tested before the dialog is built, so a script cannot bring up a file box in a normal
        // game.
        if (!DebugAllowed("DebugOpenRecording")) return std::string();
        kest::COpenFileBox box;
        box.myFolder = kest::FindUserFile("data/recordings");
        box.myFilters = {{"Debug open file (*.xml)", "*.xml"}, {"All Files (*.*)", "*"}};
        const std::string chosen = kest::ShowOpenFileBox(box);
        // An empty answer means that no file was chosen. The dialog gives the path of a file
        // picked by hand, so it is used as it stands and not put through the rule for names in
        // level data.
        if (!chosen.empty()) PlayRecording(myTarget, chosen);
        return std::string();
    }
    std::string Execute(kest::CConsoleArgs* args) override
    {
        if (args->Empty()) return ExecuteNoArgs();
        // This way does not pass through ExecuteNoArgs, so it needs a debug test of its own.
        if (!DebugAllowed("DebugOpenRecording")) return std::string();
        const std::string file = CheckedFile(args->GetString(0), "DebugOpenRecording");
        if (!file.empty()) PlayRecording(myTarget, file);
        return std::string();
    }
};

// A stroke file under the data rule, or one of the automated test's strokes
// ("temp/debug/mouse_path_" digits ".xml") in the per-user temporary folder.
std::string ShapeFile(const std::string& name)
{
    const std::string prefix = "temp/debug/mouse_path_";
    const std::string suffix = ".xml";
    // The name must be longer than prefix and suffix together, which leaves at least one character
    // for the digits and keeps the two from overlapping.
    if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        // For "temp/debug/mouse_path_12.xml" this is "12": 28 characters less 22 for the prefix
        // and 4 for the suffix.
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // Digits alone leave no room for a slash or dots that would lead to another folder. The
        // leading "temp/" is cut off because GetUserTempPath supplies the folder: the example
        // becomes "debug/mouse_path_12.xml" inside it.
        if (digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos)
            return kest::GetUserTempPath(name.substr(std::string("temp/").size()));
    }
    // Names that do not fit the pattern, "temp/debug/mouse_path_1a.xml" among them, are judged by
    // the ordinary data rule.
    return CheckedFile(name, "DebugLoadShape");
}

class CDebugLoadShapeCommand : public CGameplayCommand
{
public:
    explicit CDebugLoadShapeCommand(IQuilloGameplayInterface* target)
        : CGameplayCommand(target, "Error - DebugLoadShape( filename ) requires at least one parameter.")
    {
    }
    // Reads a stroke from a file and gives it to the mouse controller directly, with no mouse
    // events involved.
    std::string Execute(kest::CConsoleArgs* args) override
    {
        // A missing argument is answered with the usage text even when debugging is off; the debug
        // test comes after it.
        if (args->Empty()) return myUsage;
        if (!DebugAllowed("DebugLoadShape")) return std::string();
        const std::string file = ShapeFile(args->GetString(0));
        CMouseController* controller = myTarget->GetMouseController();
        // Without a file or a controller there is nothing to do. A refused name was already
        // reported while it was checked.
        if (file.empty() || !controller) return std::string();
        CMousePath path;
        // The stroke is read from the XML element "MousePath", so a stroke file must use that
        // name.
        kest::XmlFileToValue<CMousePath>(path, file, "MousePath");
        // The stroke's sprite is not kept.
        controller->ProcessMousePath(path, kest::CSpritePtr());
        return std::string();
    }
};

} // namespace

// How many script pushes have not been popped yet, over all command sets and levels.
int GetPushedCursorCount() { return thePushedCursors; }

// Takes off the cursors that scripts pushed and did not pop. Entries that other code put on the
// stack before them stay.
void PopPushedCursors()
{
    while (thePushedCursors > 0) {
        // Counted down once per pop, so the loop ends with the count at 0 and a second call does
        // nothing.
        --thePushedCursors;
        PopCursor(CURSOR_ANYTHING);
    }
}

// Registers the commands under the names that scripts call. The name of a command also appears in
// its usage or log texts, so a renamed command needs both changed.
void AddPresentationCommands(CGameplayCommandSet& set)
{
    // One target is shared by the commands of the set. They keep the pointer and use it whenever a
    // script runs them, so it has to live as long as they do.
    IQuilloGameplayInterface* t = set.GetTarget();
    const CGameplayCommandSet::EConsole game = CGameplayCommandSet::PRIVATE_CONSOLE;
    // The new command is handed to the set and not deleted here. The same holds for the other
    // registrations.
    set.AddCommand("TutorialStart", new CTutorialStartCommand(t), game);
    set.AddCommand("CameraLoadAnimation", new CCameraLoadAnimationCommand(t), game);
    set.AddCommand("MenuOpen", new CMenuOpenCommand(t), game);
    set.AddCommand("OptionsReload", new COptionsReloadCommand(t), game);
    set.AddCommand("BackgroundAddElement", new CBackgroundAddElementCommand(t), game);
    set.AddCommand("BackgroundHideElement", new CBackgroundHideElementCommand(t), game);
    set.AddCommand("BackgroundShowElement", new CBackgroundShowElementCommand(t), game);
    set.AddCommand("MousePushCursor", new CMousePushCursorCommand(t), game);
    set.AddCommand("MousePopCursor", new CMousePopCursorCommand(t), game);
    set.AddCommand("GameSetLevelEnd", new CGameSetLevelEndCommand(t), game);
    set.AddCommand("MovieBarsOpen", new CMovieBarsOpenCommand(t), game);
    set.AddCommand("MovieBarsClose", new CMovieBarsCloseCommand(t), game);
}

// A second group, registered like the first one. The two debug commands are added whatever
// runningDebug says, because they test the option themselves when they run.
void AddParticleAndRecordingCommands(CGameplayCommandSet& set)
{
    IQuilloGameplayInterface* t = set.GetTarget();
    const CGameplayCommandSet::EConsole game = CGameplayCommandSet::PRIVATE_CONSOLE;
    set.AddCommand("PlayParticleEffect", new CPlayParticleEffectCommand(t), game);
    set.AddCommand("PlayParticleEffectOnElement", new CPlayParticleEffectOnElementCommand(t), game);
    set.AddCommand("AddParticlesToBody", new CAddParticlesToBodyCommand(t), game);
    set.AddCommand("DebugLoadShape", new CDebugLoadShapeCommand(t), game);
    set.AddCommand("DebugOpenRecording", new CDebugOpenRecordingCommand(t), game);
    set.AddCommand("RecordingStart", new CRecordingStartCommand(t), game);
    set.AddCommand("RecordingStop", new CRecordingStopCommand(t), game);
    set.AddCommand("RecordingPlay", new CRecordingPlayCommand(t), game);
}

} // namespace quillo
