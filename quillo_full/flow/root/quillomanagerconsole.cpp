/*
 * Gives the root task its console: each command is a small object that checks its arguments and
 * passes the work to the owning task, to a free function or to the application's console.
 * RegisterCommands fills the console when it is built, with commands and with pointers to the
 * option fields. ExecuteCommand then runs a line there first and tells the task whether the line
 * is used up or should go on to the sub-task. The static helpers build the window and sound lines
 * from the current game options.
 */
#include "quillo_full/flow/root/quillomanagerconsole.h"

#include "kest/application/application.h"
#include "kest/utils/log/log.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/popuprequests.h"
#include "quillo_full/base/options/globaloptions.h"

#include <map>
#include <sstream>

namespace quillo {

namespace {

using kest::CConsoleArgs;
using kest::CVariable;

// The first argument as a name when it is a text, taken off the list.
std::string TakeName(CConsoleArgs* args)
{
    // When the first argument is not a text the list stays whole and the name is empty, which
    // StartSubTask later reports as an unknown sub-task.
    if (args->Size() == 0 || !args->IsType(0, CVariable::TYPE_STRING)) return std::string();
    const std::string name = args->GetString(0);
    args->PopFront();
    return name;
}

bool RunningDebug() { return CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug; }

// Base of the commands that act on the root task. Those that need arguments override Execute and
// keep the ExecuteNoArgs here, which does nothing.
class COwnedCommand : public kest::CConsoleCommand
{
public:
    explicit COwnedCommand(CQuilloManagerTask* owner) : myOwner(owner) {}
    std::string ExecuteNoArgs() override { return std::string(); }

protected:
    // Not owned. The task deletes its console, and these commands with it, first in its
    // destructor.
    CQuilloManagerTask* myOwner;
};

class CStartNewSubTaskCmd : public COwnedCommand
{
public:
    using COwnedCommand::COwnedCommand;
    std::string Execute(CConsoleArgs* args) override
    {
        if (!myOwner || !args) return std::string();
        const std::string name = TakeName(args);
        // With the name taken off, the sub-task's own arguments start at index 0: ("Game",
        // "a.xml") leaves "a.xml" there, where StartSubTask looks for the level. An empty list
        // goes on as null.
        myOwner->StartSubTask(name, args->Empty() ? nullptr : args);
        return std::string();
    }
};

std::map<std::string, DeveloperAction>& DeveloperActions()
{
    static std::map<std::string, DeveloperAction> actions;
    return actions;
}

// Developer commands that rewrite shipped data: only for developers.
class CDeveloperCmd : public kest::CConsoleCommand
{
public:
    explicit CDeveloperCmd(const char* name) : myName(name) {}
    std::string ExecuteNoArgs() override
    {
        kest::CLog* log = kest::CLog::GetSingletonPtr();
        const auto found = DeveloperActions().find(myName);
        // The option is tested before the lookup result, so without it the same warning comes
        // whether or not an action is set.
        if (!RunningDebug())
            log->Warning() << myName << "() - only with the debug option runningDebug" << std::endl;
        else if (found == DeveloperActions().end())
            log->Warning() << myName << "() - the level map is not in this build" << std::endl;
        else
            found->second();
        return std::string();
    }

private:
    // The pointer is kept, not a copy of the text, so the name must outlive the command.
    // RegisterCommands passes string literals.
    const char* myName;
};

class CApplyGameOptionsCmd : public kest::CConsoleCommand
{
public:
    std::string ExecuteNoArgs() override
    {
        // The lines address Window, Audio and tasks, so they go to the application's console and
        // not to the root task's own.
        kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
        // The whole list is built before its first line runs, so a line that changes an option
        // does not alter the lines after it.
        for (const std::string& line : CQuilloManagerTask::CConsoleImpl::GameOptionLines())
            console->Execute(line);
        return std::string();
    }
};

class COpenPopUpCmd : public COwnedCommand
{
public:
    COpenPopUpCmd(CQuilloManagerTask* owner, bool hard) : COwnedCommand(owner), myHard(hard) {}
    std::string Execute(CConsoleArgs* args) override
    {
        if (!myOwner || !args) return std::string();
        // A first argument that is missing or not a text leaves the login box, the same result as
        // an unknown name.
        int type = POPUP_LOGIN;
        if (args->Size() > 0 && args->IsType(0, CVariable::TYPE_STRING))
            type = PopUpTypeFromName(args->GetString(0));
        std::vector<std::string> texts;
        // Starts at 1 because argument 0 is the box name: ("popup_messagebox", "a", "b") opens
        // type 2 with the texts "a" and "b".
        for (int i = 1; i < args->Size(); ++i) texts.push_back(args->GetString(i));
        myOwner->OpenPopUp(type, texts, myHard);
        return std::string();
    }

private:
    // A hard box pauses the sub-task until the handler is finished; a soft one lets it run on. It
    // counts only when the request makes a new handler: with one already open, the first request's
    // choice stays.
    bool myHard;
};

class CClosePopUpCmd : public COwnedCommand
{
public:
    using COwnedCommand::COwnedCommand;
    std::string ExecuteNoArgs() override
    {
        if (myOwner) myOwner->ClosePopUp();
        return std::string();
    }
};

class CDragNDropFileCmd : public COwnedCommand
{
public:
    using COwnedCommand::COwnedCommand;
    std::string Execute(CConsoleArgs* args) override
    {
        if (!myOwner || !args) return std::string();
        std::string path;
        if (args->Size() > 0 && args->IsType(0, CVariable::TYPE_STRING)) path = args->GetString(0);
        myOwner->OnDropFile(path);
        return std::string();
    }
};

// Needs no owner, since DownloadAndPlayLevel is a free function that reaches the web service
// through the flow services.
class CDownloadAndPlayLevelCmd : public kest::CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override
    {
        if (!args) return std::string();
        // A missing id goes on as an empty text, which DownloadAndPlayLevel refuses with an error
        // line.
        DownloadAndPlayLevel(args->Size() > 0 ? args->GetString(0) : std::string());
        return std::string();
    }
    std::string ExecuteNoArgs() override { return std::string(); }
};

} // namespace

// An empty action removes the entry instead of being stored, because CDeveloperCmd calls what it
// finds without testing it.
void SetDeveloperAction(const std::string& name, DeveloperAction action)
{
    if (action)
        DeveloperActions()[name] = std::move(action);
    else
        DeveloperActions().erase(name);
}

CQuilloManagerTask::CConsoleImpl::CConsoleImpl(CQuilloManagerTask* owner)
    : myOwner(owner), myConsole(new kest::CConsole)
{
    RegisterCommands(owner);
}

CQuilloManagerTask::CConsoleImpl::~CConsoleImpl()
{
    // The console only points to the commands.
    myConsole.reset();
    myCommands.clear();
}

void CQuilloManagerTask::CConsoleImpl::RegisterCommands(CQuilloManagerTask* owner)
{
    const struct
    {
        const char* name;
        kest::CConsoleCommand* command;
    } commands[] = {
        {"StartSubTask", new CStartNewSubTaskCmd(owner)},
        {"DevCreateThumbnails", new CDeveloperCmd("DevCreateThumbnails")},
        {"DevUpdateLevelMap", new CDeveloperCmd("DevUpdateLevelMap")},
        {"ApplyGameOptions", new CApplyGameOptionsCmd},
        {"OpenPopUp", new COpenPopUpCmd(owner, true)},
        {"OpenPopUpSoft", new COpenPopUpCmd(owner, false)},
        {"ClosePopUp", new CClosePopUpCmd(owner)},
        {"DragNDropFile", new CDragNDropFileCmd(owner)},
        {"DownloadAndPlayLevel", new CDownloadAndPlayLevelCmd},
    };
    for (const auto& entry : commands)
    {
        // The list takes ownership and the console gets the bare pointer, so an entry must stay in
        // the list as long as the console can run it.
        myCommands.emplace_back(entry.command);
        myConsole->AddCommand(entry.name, entry.command);
    }

    CGlobalOptions* options = CGlobalOptions::GetSingletonPtr();
    DebugOptions* debug = options->myDebug;
    GameplayOptions* gameplay = options->myGameplay;
    GameOptions* game = options->myGame;
    kest::CConsole& c = *myConsole;
    // The console gets addresses, not values, so the option objects must outlive it and must not
    // be replaced while it exists.
    c.RegisterVariable("debug_physicsShowCollisions", &debug->physicsShowCollisions);
    c.RegisterVariable("debug_physicsShowWireframeCollisions", &debug->physicsShowWireframeCollisions);
    c.RegisterVariable("debug_showScriptedLinesInLog", &debug->showScriptedLinesInLog);
    c.RegisterVariable("gameplay_mouseOnlyMenu", &gameplay->mouseOnlyMenu);
    // Unlike its gameplay_ neighbours, this field lives in the game options.
    c.RegisterVariable("gameplay_touchpadControlsInUse", &game->touchpadControlsInUse);
    c.RegisterVariable("gameplay_touchpadDoubleClickTime", &gameplay->touchpadDoubleClickTime);
    c.RegisterVariable("gameplay_ballClickForceInUse", &gameplay->ballClickForceInUse);
    c.RegisterVariable("gameplay_ballClickForceAngular", &gameplay->ballClickForceAngular);
    c.RegisterVariable("gameplay_ballClickTimeout", &gameplay->ballClickTimeout);
    c.RegisterVariable("gameplay_customCursorsInUse", &gameplay->customCursorsInUse);
    c.RegisterVariable("gameplay_userPinsCanBeAttachedToTheBall", &gameplay->userPinsCanBeAttachedToTheBall);
    c.RegisterVariable("gameplay_rocketImpactThreshold", &gameplay->rocketImpactThreshold);
    c.RegisterVariable("gameplay_ropeInUse", &gameplay->ropeInUse);
    c.RegisterVariable("gameplay_ropeUserPinExtraRadius", &gameplay->ropeUserPinExtraRadius);
    c.RegisterVariable("debug_runAutomatedTests", &debug->runAutomatedTests);
}

// The console runs the line before the special cases are looked at. These compare the whole text,
// so "EscPressed();" with a semicolon would not match.
bool CQuilloManagerTask::CConsoleImpl::ExecuteCommand(const std::string& line)
{
    const std::string result = myConsole->Execute(line);
    if (line == "DebugMemoryDump()")
        CQuilloManagerTask::RunMemoryDump();
    else if (line == "EscPressed()" && myOwner->HasPopUp())
    {
        // Returns true whatever the console answered, so the key closes the box and does not reach
        // the sub-task as well.
        myOwner->PopUpEscPressed();
        return true;
    }
    else if (line == "EnterPressed()" && myOwner->HasPopUp())
    {
        myOwner->PopUpEnterPressed();
        return true;
    }
    // An empty result counts as consumed; with any other text the root task offers the line to the
    // sub-task.
    return result.empty();
}

int CQuilloManagerTask::CConsoleImpl::HeightForWidth(int width, int height)
{
    if (height != 0) return height;
    switch (width)
    {
    case 640: return 480;
    case 800: return 600;
    case 1024: return 768;
    // Whole-number arithmetic, rounded down: 1280 gives 960, and 1366 gives 4098 / 4 = 1024. The
    // three widths above get the same heights as this formula would give.
    default: return width * 3 / 4;
    }
}

// With a resolution of 800 and a resolutionY of 0 the line is "Window::Resize(800,600)".
std::string CQuilloManagerTask::CConsoleImpl::WindowSizeLine()
{
    const GameOptions& game = *CGlobalOptions::GetSingletonPtr()->myGame;
    std::ostringstream resize;
    resize << "Window::Resize(" << game.resolution << "," << HeightForWidth(game.resolution, game.resolutionY)
           << ")";
    return resize.str();
}

std::vector<std::string> CQuilloManagerTask::CConsoleImpl::GameOptionLines()
{
    const GameOptions& game = *CGlobalOptions::GetSingletonPtr()->myGame;
    std::vector<std::string> lines;
    lines.push_back(WindowSizeLine());
    lines.push_back("Window::SetFullscreen(" + std::to_string(game.fullscreen) + ")");
    std::ostringstream effects;
    effects << "Audio::SetEffectVolume(" << game.soundFxVolume << ")";
    lines.push_back(effects.str());
    std::ostringstream music;
    music << "Audio::SetMusicVolume(" << game.musicVolume << ")";
    lines.push_back(music.str());
    // Comes last, so the window and the volumes are set before the task starts. The list has five
    // lines with this option and four without.
    if (game.automaticUpdates) lines.push_back("StartTask( \"updatedownloader\", \"UpdateDownloader\" )");
    return lines;
}

} // namespace quillo
