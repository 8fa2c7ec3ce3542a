#include "quillo_full/flow/root/quillomanagertask.h"

#include "kest/application/application.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/localization/localization.h"
#include "kest/utils/log/log.h"
#include "kest/utils/quitrequest/quitrequest.h"
#include "kest/utils/xml/xmlparser.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/fader/screenfader.h"
#include "quillo_full/flow/root/droppedfile.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/popuprequests.h"
#include "quillo_full/flow/root/quillomanagerconsole.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"
#include "quillo_full/base/locale/locale.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/base/progress/solutionmanager.h"
#include "quillo_full/base/progress/solutionrecords.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/base/userid/userid.h"

#include <map>

namespace quillo {

const char* const SUBTASK_MENU = "Menu";
const char* const SUBTASK_GAME = "Game";
const char* const SUBTASK_EDITOR = "Editor";
const char* const OPEN_MAP_LEVEL = "?open_map?";
const char* const CQuilloManagerTask::SOLUTION_INDEX = "data/solution_manager.xml";

namespace {

const char* const SOLUTION_ROOT = "SolutionManager";

std::map<std::string, SubTaskMaker>& Makers()
{
    static std::map<std::string, SubTaskMaker> makers;
    return makers;
}

std::function<void()>& MemoryDump()
{
    static std::function<void()> dump;
    return dump;
}

// Before a root task has read the index, writing it would put an empty one
// over the player's.
bool gSolutionIndexRead = false;

void SaveSolutionIndex()
{
    CSolutionManager::GetSingletonPtr()->SaveToFile(kest::GetUserDataPath(CQuilloManagerTask::SOLUTION_INDEX),
                                                    SOLUTION_ROOT);
}

} // namespace

void WritePlayerFiles()
{
    if (CGlobalOptions::Exists()) CGlobalOptions::GetSingletonPtr()->SaveAll();
    if (CQuilloLevelList::Exists()) CQuilloLevelList::GetSingletonPtr()->SavePlayerList();
    if (gSolutionIndexRead) SaveSolutionIndex();
}

// The stand-ins for the main menu and the editor (flowstandins.cpp).
kest::CTask* MakeMenuStandIn();
kest::CTask* MakeEditorStandIn();

SFlowServices GameFlowServices()
{
    SFlowServices services;
    services.clearCursorStack = [] { CMouseCursor::GetSingletonPtr()->ClearCursorStack(); };
    services.deleteCursor = [] { CMouseCursor::ShutDown(); };
    services.preloadFadeImages = [] { PreloadFadeImages(); };
    services.unloadFadeImages = [] {
        UnloadFadeImages();
        // The brush images came with the fade images.
        for (int i = 1; i <= 6; ++i) kest::Gfx::UnloadImage("data/gfx/quillo_brush_0" + std::to_string(i) + ".png");
    };
    services.fadeToBlack = [](unsigned ms) { FadeToBlack(static_cast<int>(ms)); };
    services.fadeFromBlack = [](unsigned ms) { FadeFromBlack(static_cast<int>(ms)); };
    return services;
}

SFlowServices& GetFlowServices()
{
    static SFlowServices services = GameFlowServices();
    return services;
}

void SetSubTaskMaker(const std::string& name, SubTaskMaker maker)
{
    if (maker)
        Makers()[name] = std::move(maker);
    else
        Makers().erase(name);
}

kest::CTask* MakeSubTask(const std::string& name)
{
    const auto found = Makers().find(name);
    if (found != Makers().end()) return found->second();
    if (name == SUBTASK_MENU) return MakeMenuStandIn();
    if (name == SUBTASK_EDITOR) return MakeEditorStandIn();
    return nullptr;
}

void DownloadAndPlayLevel(const std::string& webId)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    if (!IsValidWebId(webId))
    {
        log->Error() << "CWebInterface::DownloadAndPlayLevel() - refused web id: " << webId << std::endl;
        return;
    }
    const auto& download = GetFlowServices().downloadAndPlayLevel;
    if (download)
        download(webId);
    else
        log->Warning() << "CWebInterface::DownloadAndPlayLevel() - playing offline, level " << webId
                       << " is not downloaded" << std::endl;
}

namespace {

CQuilloManagerTask* FindRootTask(const char* caller)
{
    CQuilloManagerTask* root =
        dynamic_cast<CQuilloManagerTask*>(kest::CTaskFactory::GetSingletonPtr()->FindTask("Game"));
    if (!root) kest::CLog::GetSingletonPtr()->Error() << caller << " - no root task named Game" << std::endl;
    return root;
}

} // namespace

void SwitchSubTask(const std::string& name, kest::CConsoleArgs* args, LevelDocument level)
{
    if (CQuilloManagerTask* root = FindRootTask("SwitchSubTask()")) root->StartSubTask(name, args, std::move(level));
}

bool RunSubTaskSwitch(const std::string& line)
{
    kest::CTaskFactory* tasks = kest::CTaskFactory::GetSingletonPtr();
    const CQuilloManagerTask* root = dynamic_cast<CQuilloManagerTask*>(tasks->FindTask("Game"));
    const unsigned serial = root ? root->GetSubTaskSerial() : 0;
    if (kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole())
        console->Execute(line, false);
    // Without a root task no sub-task was made, and none was deleted.
    return root && (tasks->FindTask("Game") != root || root->GetSubTaskSerial() != serial);
}

void OpenFileAtStart(const std::string& path, const std::string& bytes)
{
    CQuilloManagerTask* root = FindRootTask("OpenFileAtStart()");
    if (!root) return;
    if (bytes.empty())
        root->OnDropFile(path);
    else
        root->OnDroppedFile(path, DroppedFileTypeOf(path, bytes), bytes);
}

CQuilloManagerTask::CQuilloManagerTask()
    : myHardPopUp(true), myPausedSubTask(0), mySubTaskSerial(0), myKernelPaused(false), myKernelPausedSubTask(0),
      myUpdatesBeforePreload(0), myFadeImagesPreloaded(false)
{
    // The camera exists before any sub-task.
    CCamera::GetSingletonPtr();
}

CQuilloManagerTask::~CQuilloManagerTask()
{
    myConsole.reset();
    myPopUpHandler.reset();
    mySubTask.reset();
    kest::CEventBridge::GetSingletonPtr()->RemoveWindowListener(this);
}

bool CQuilloManagerTask::Init() { return InitWithParameters(nullptr); }

bool CQuilloManagerTask::InitWithParameters(kest::CConsoleArgs* args)
{
    // None yet is the first start, not a problem worth a log line.
    const std::string index = kest::FindUserFile(SOLUTION_INDEX);
    if (kest::FileExists(index)) CSolutionManager::GetSingletonPtr()->LoadFromFile(index);
    // Solutions the index lost (or another install saved) are known again;
    // those it lists are not added twice.
    LoadSolutionsFromFolder(kest::FindDocumentsFile("My Solutions"), *CSolutionManager::GetSingletonPtr());
    // A solution the player deleted is not offered any more.
    CSolutionManager::GetSingletonPtr()->DropRecordsWithoutFile();
    gSolutionIndexRead = true;
    kest::CEventBridge::GetSingletonPtr()->AddWindowListener(this);
    // The fade images wait until the first screen is up (Update).
    myUpdatesBeforePreload = FADE_PRELOAD_UPDATE;
    // Made here, so that the editor finds it; the id itself is not needed yet.
    GetUserId();

    std::string name;
    if (args && args->Size() > 0 && args->IsType(0, kest::CVariable::TYPE_STRING))
    {
        name = args->GetString(0);
        args->PopFront();
        if (args->Empty()) args = nullptr;
    }
    myConsole.reset();
    myConsole.reset(new CConsoleImpl(this));
    // The start-up script opens the window at its own size; the player's
    // chosen size comes back with the next start.
    kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute(CConsoleImpl::WindowSizeLine());
    StartSubTask(name, args);
    return true;
}

void CQuilloManagerTask::Update()
{
    if (myUpdatesBeforePreload > 0 && --myUpdatesBeforePreload == 0)
    {
        CallFlowService(GetFlowServices().preloadFadeImages);
        myFadeImagesPreloaded = true;
    }
    if (myPopUpHandler)
    {
        if (myPopUpHandler->IsFinished())
        {
            myPopUpHandler.reset();
            if (myHardPopUp) ResumePausedSubTask();
        }
        else
            myPopUpHandler->Update();
    }
    if (mySubTask && (!myHardPopUp || !myPopUpHandler)) mySubTask->Update();
}

void CQuilloManagerTask::Stop()
{
    CallFlowService(GetFlowServices().saveWebCache);
    kest::CEventBridge::GetSingletonPtr()->RemoveWindowListener(this);
    // What this task preloaded goes before the graphics shut down, or they
    // would report it as unreleased.
    kest::CLog::GetSingletonPtr()->Debug() << "Unloading fade images" << std::endl;
    if (myFadeImagesPreloaded) CallFlowService(GetFlowServices().unloadFadeImages);
    myFadeImagesPreloaded = false;
    myUpdatesBeforePreload = 0;
    // The sub-task first: a level ending as it stops adds its solution.
    if (mySubTask) mySubTask->Stop();
    SaveSolutionIndex();
    if (mySubTask) return;
    myConsole.reset();
    kest::CLocalization::Delete();
    CallFlowService(GetFlowServices().deleteCursor);
}

void CQuilloManagerTask::Pause()
{
    myKernelPaused = true;
    if (!mySubTask) return;
    mySubTask->Pause();
    myKernelPausedSubTask = mySubTaskSerial;
}

void CQuilloManagerTask::Resume()
{
    myKernelPaused = false;
    // Only a sub-task that was told: a file dropped on the window without
    // the focus starts a new one, which must not count a resume too many.
    const bool paused = mySubTask && myKernelPausedSubTask == mySubTaskSerial;
    myKernelPausedSubTask = 0;
    if (paused) mySubTask->Resume();
}

bool CQuilloManagerTask::ExecuteCommand(const std::string& line)
{
    if (myConsole && myConsole->ExecuteCommand(line)) return true;
    if (mySubTask) return mySubTask->ExecuteCommand(line);
    return true;
}

void CQuilloManagerTask::OnResize(int, int) {}

void CQuilloManagerTask::OnFocusChange(bool) {}

namespace {

// A folder, a pipe or an empty file gives nothing to read.
bool LevelFileOpens(const std::string& file)
{
    return kest::IsReadableRegularFile(file, LEVEL_FILE_MAX_BYTES) && kest::GetFileSize(file) > 0;
}

void LogUnreadableLevel(const std::string& file, const char* who, bool opens)
{
    if (who)
        kest::CLog::GetSingletonPtr()->Error()
            << who << (opens ? " - the level file is cut off or broken: " : " - cannot read the level file: ")
            << file << std::endl;
}

// A level picture carries its level document in a text chunk.
bool IsLevelPicture(const std::string& file) { return kest::GetFileExtension(file) == "png"; }

LevelDocument LevelDocumentOfText(const std::string& text)
{
    return IsCompleteLevelText(text) ? AdoptLevelDocument(kest::XmlReadStringUnlessQuitting(text)) : LevelDocument();
}

} // namespace

bool LevelFileReadable(const std::string& file, const char* who)
{
    const bool opens = LevelFileOpens(file);
    if (opens && (IsLevelPicture(file) ? IsCompleteLevelText(ReadLevelFile(file)) : IsCompleteLevelFile(file)))
        return true;
    LogUnreadableLevel(file, who, opens);
    return false;
}

LevelDocument ReadLevelDocument(const std::string& file, const char* who)
{
    const bool opens = LevelFileOpens(file);
    LevelDocument document;
    // A level of megabytes takes seconds: the log shows where a load begins.
    if (opens) kest::CLog::GetSingletonPtr()->Debug() << "Reading level: " << file << std::endl;
    if (opens) document = IsLevelPicture(file) ? LevelDocumentOfText(ReadLevelFile(file)) : ReadCompleteLevelFile(file);
    // A read given up for a quit is no fault of the file.
    if (!document && !kest::IsQuitRequested()) LogUnreadableLevel(file, who, opens);
    return document;
}

namespace {

// The document of a dropped level file or level picture from the bytes its
// drop read, where ReadLevelDocument would give one; null for a broken level,
// which the editor then reads and reports as it always has.
LevelDocument DroppedLevelDocument(const std::string& path, const std::string& bytes)
{
    if (!LevelFileOpens(path)) return LevelDocument();
    return LevelDocumentOfText(IsLevelPicture(path) ? ReadLevelFileBytes(path, bytes) : bytes);
}

std::string TextArgument(kest::CConsoleArgs* args, int i)
{
    return args && args->Size() > i && args->IsType(i, kest::CVariable::TYPE_STRING) ? args->GetString(i)
                                                                                    : std::string();
}

// The level file of a "Game" start that plays a level (not a playback, not
// the map).
std::string LevelToPlay(const std::string& name, kest::CConsoleArgs* args)
{
    const std::string level = TextArgument(args, 0);
    if (name != SUBTASK_GAME || TextArgument(args, 1) == "playback" || level == OPEN_MAP_LEVEL) return std::string();
    return level;
}

} // namespace

namespace {

bool theLevelMapInstalled = false;

} // namespace

void SetLevelMapInstalled(bool installed) { theLevelMapInstalled = installed; }
bool IsLevelMapInstalled() { return theLevelMapInstalled; }

void CQuilloManagerTask::StartSubTask(const std::string& name, kest::CConsoleArgs* args, LevelDocument document)
{
    // Without a level map the map line plays the level to go on with.
    kest::CConsoleArgs nextLevel;
    if (!theLevelMapInstalled && name == SUBTASK_GAME && TextArgument(args, 0) == OPEN_MAP_LEVEL && args->Size() == 1)
    {
        const std::string next = NextLevelToPlay();
        if (!next.empty())
        {
            nextLevel.AddString(next);
            args = &nextLevel;
        }
    }
    // A level that cannot be read is not played as an empty one: what runs
    // stays, and with nothing running the main menu comes.
    const std::string level = LevelToPlay(name, args);
    if (!level.empty() && !document)
    {
        document = ReadLevelDocument(level, "CQuilloManagerTask::StartSubTask()");
        if (!document)
        {
            // The player who asked for it learns why nothing changed: the
            // title says it, the box's one line names the file.
            if (mySubTask && !kest::IsQuitRequested())
                OpenPopUp(POPUP_MESSAGEBOX,
                          {kest::GetFileName(level), "Game::ClosePopUp();", Localize("LOL_LEVEL_NOT_READ"), ""}, true);
            // The program ends: no menu is started for the next pass.
            if (mySubTask || kest::IsQuitRequested()) return;
            StartSubTask(SUBTASK_MENU, nullptr);
            return;
        }
    }
    if (mySubTask) mySubTask->Stop();
    CCameraAnimator::GetSingletonPtr()->Reset();
    CallFlowService(GetFlowServices().clearCursorStack);
    // Its pause, if any, ends with it.
    mySubTask.reset();
    myPausedSubTask = 0;

    kest::CTask* made = (name == SUBTASK_MENU || name == SUBTASK_GAME || name == SUBTASK_EDITOR)
                            ? MakeSubTask(name)
                            : nullptr;
    if (!made)
    {
        kest::CLog::GetSingletonPtr()->Error()
            << "CQuilloTaskManager - couldnt create new task called: " << name << std::endl;
        return;
    }
    if (ILevelDocumentTaker* taker = dynamic_cast<ILevelDocumentTaker*>(made))
        if (document) taker->TakeLevelDocument(TextArgument(args, 0), document);
    mySubTask.reset(made);
    const unsigned serial = ++mySubTaskSerial;
    mySubTask->InitWithParameters(args);
    // A sub-task that starts under a hard pop-up waits for it like the one
    // it replaced (unless its start has switched again).
    if (serial == mySubTaskSerial && myPopUpHandler && myHardPopUp) PauseSubTask();
    if (serial == mySubTaskSerial && myKernelPaused)
    {
        mySubTask->Pause();
        myKernelPausedSubTask = serial;
    }
}

void CQuilloManagerTask::PauseSubTask()
{
    if (!mySubTask || myPausedSubTask == mySubTaskSerial) return;
    myPausedSubTask = mySubTaskSerial;
    mySubTask->Pause();
}

void CQuilloManagerTask::ResumePausedSubTask()
{
    const bool paused = mySubTask && myPausedSubTask == mySubTaskSerial;
    myPausedSubTask = 0;
    if (paused) mySubTask->Resume();
}

void CQuilloManagerTask::OpenPopUp(int type, const std::vector<std::string>& args, bool hard)
{
    if (!myPopUpHandler)
    {
        myHardPopUp = hard;
        myPopUpHandler.reset(MakePopUpHandler());
        if (hard) PauseSubTask();
    }
    myPopUpHandler->OpenPopUp(type, args);
}

void CQuilloManagerTask::ClosePopUp()
{
    if (myPopUpHandler) myPopUpHandler->ClosePopUp();
}

void CQuilloManagerTask::PopUpEscPressed() { ClosePopUp(); }

void CQuilloManagerTask::PopUpEnterPressed()
{
    if (myPopUpHandler) myPopUpHandler->AcceptPopUp();
}

void CQuilloManagerTask::OnDropFile(const std::string& path)
{
    std::string bytes;
    const int kind = ReadDroppedFile(path, bytes);
    OnDroppedFile(path, kind, bytes);
}

void CQuilloManagerTask::OnDroppedFile(const std::string& path, int kind, const std::string& bytes)
{
    kest::CLog::GetSingletonPtr()->Debug() << "Drag-n-dropped: " << path << ", " << kind << std::endl;
    switch (kind)
    {
    case DROPPED_LEVEL:
    {
        kest::CConsoleArgs args;
        args.AddString(path);
        StartSubTask(SUBTASK_EDITOR, &args, DroppedLevelDocument(path, bytes));
        break;
    }
    case DROPPED_SOLUTION:
    {
        kest::CConsoleArgs args;
        args.AddString(path);
        args.AddString("playback");
        StartSubTask(SUBTASK_GAME, &args);
        break;
    }
    case DROPPED_WEB_LEVEL:
        DownloadAndPlayLevel(ReadLevelWebId(path));
        break;
    default:
        // The texts go to the box as they are, never through a console line.
        OpenPopUp(POPUP_MESSAGEBOX,
                  {Localize("LOL_UNKNOWN_FILE_FORMAT!SORRY"), "Game::ClosePopUp();", Localize("LOL_ERROR"), ""},
                  true);
        break;
    }
}

void CQuilloManagerTask::SetMemoryDump(std::function<void()> dump) { MemoryDump() = std::move(dump); }

void CQuilloManagerTask::RunMemoryDump()
{
    if (MemoryDump())
        MemoryDump()();
    else
        kest::CLog::GetSingletonPtr()->Error() << "DebugMemoryDump() - isnt' implemented in this build" << std::endl;
}

} // namespace quillo
