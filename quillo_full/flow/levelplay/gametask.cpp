#include "quillo_full/flow/levelplay/gametask.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/input/mouse.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/base/gameutils/gameutils.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/flow/root/flowservices.h"
#include "quillo_full/flow/root/quillomanagertask.h"
#include "quillo_full/flow/levelplay/gametaskimpl.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <ctime>

namespace quillo {

const char* const CQuilloTask::OPEN_MAP = "?open_map?";
const char* const CQuilloTask::PLAYBACK = "?playback?";
const char* const CQuilloTask::DEBUG_LEVEL_FILE = "temp/temp_crap.xml";

namespace {

const unsigned FADE_OUT_MS = 1000;
const unsigned FADE_IN_MS = 3000;
// The level-end timer must read more than this before the next level.
const unsigned LEVEL_END_MS = 1000;
const unsigned LEVEL_SCRIPT_RESET_MS = 1000;
const unsigned DRAWING_ANIMATION_OFF_MS = 2000;
const char* const BACKGROUND_SPRITE = "data/gfx/black_hole.xml";
// The fade from black as the map opens after "end level".
const unsigned MENU_END_FADE_IN_MS = 1000;

LevelPlayMaker& Maker()
{
    static LevelPlayMaker maker;
    return maker;
}

GameMapMaker& MapMaker()
{
    static GameMapMaker maker;
    return maker;
}

GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }
DebugOptions& Debug() { return *CGlobalOptions::GetSingletonPtr()->myDebug; }

// Mouse buttons come as bits (1 left, 4 right, 8 and 16 the wheel).
unsigned ButtonBit(int button) { return button > 0 && button < (1 << 16) ? static_cast<unsigned>(button) : 0u; }

unsigned AppTime() { return kest::CGlobalAppTimer::GetSingletonPtr()->GetTime(); }

void DrawingAnimationAsOptions()
{
    const unsigned duration = Gameplay().drawingAnimationDuration;
    SetDrawingAnimation(duration != 0, duration);
}

// A level file from the start line: "", the name, or "?..." words.
std::string TextArgument(kest::CConsoleArgs* args, int index)
{
    if (!args || args->Size() <= index || !args->IsType(index, kest::CVariable::TYPE_STRING)) return std::string();
    return args->GetString(index);
}

} // namespace

void SetLevelPlayMaker(LevelPlayMaker maker) { Maker() = std::move(maker); }

void SetGameMapMaker(GameMapMaker maker)
{
    SetLevelMapInstalled(static_cast<bool>(maker));
    MapMaker() = std::move(maker);
}

IGameMap* MakeGameMap(IGameMapCallback* callback) { return MapMaker() ? MapMaker()(callback) : nullptr; }

ILevelPlay* MakeLevelPlay(ILevelPlayOwner* owner)
{
    if (Maker()) return Maker()(owner);
    kest::CLog::GetSingletonPtr()->Error() << "CQuilloTask - no gameplay in this build" << std::endl;
    return nullptr;
}

//-----------------------------------------------------------------------------

CQuilloTask::CQuilloTask() {}

CQuilloTask::~CQuilloTask() {}

bool CQuilloTask::Init() { return InitWithParameters(nullptr); }

bool CQuilloTask::InitWithParameters(kest::CConsoleArgs* args)
{
    const std::string level = TextArgument(args, 0);
    const std::string mode = TextArgument(args, 1);
    if (mode == "playback")
    {
        myImpl.reset(new CQuilloTaskImpl(PLAYBACK));
        myImpl->LoadPlayback(level, std::string());
    }
    else
        myImpl.reset(new CQuilloTaskImpl(level, level == myArrivedFile ? myArrivedDocument : LevelDocument()));
    myArrivedFile.clear();
    myArrivedDocument.reset();
    return true;
}

void CQuilloTask::TakeLevelDocument(const std::string& file, LevelDocument document)
{
    myArrivedFile = file;
    myArrivedDocument = std::move(document);
}

void CQuilloTask::Update()
{
    if (!myImpl) return;
    myImpl->Update();
    if (myImpl->myReturnToMenu)
    {
        myImpl.reset();
        // This task is deleted inside the call.
        SwitchSubTask(SUBTASK_MENU, nullptr);
        return;
    }
    if (myImpl->myOpenInEditor)
    {
        kest::CConsoleArgs args;
        args.AddString(myImpl->GetLevelName());
        args.AddNumber(1);
        myImpl.reset();
        SwitchSubTask(SUBTASK_EDITOR, &args);
    }
}

void CQuilloTask::Stop()
{
    if (myImpl) myImpl->CompleteEndingLevel();
    myImpl.reset();
}

void CQuilloTask::Pause()
{
    if (myImpl) myImpl->Pause();
}

void CQuilloTask::Resume()
{
    if (myImpl) myImpl->Resume();
}

bool CQuilloTask::ExecuteCommand(const std::string& line)
{
    if (!myImpl) return true;
    if (line == "Reset()" && myImpl->IsPlayback()) return true;
    if (!myImpl->ExecuteTextCommand(line)) myImpl->ExecuteCommand(line);
    return true;
}

//-----------------------------------------------------------------------------

CQuilloTask::CQuilloTaskImpl::CQuilloTaskImpl(const std::string& t, LevelDocument document)
    : myPauseCount(0), myReturnToMenu(false), myOpenInEditor(false), myLevelFinished(false),
      myLevelEndTime(0), myLevelEndTimer(*kest::CGlobalAppTimer::GetSingletonPtr()),
      myLevelStartTimer(*kest::CGlobalAppTimer::GetSingletonPtr()), myHeldButtons(0),
      myReleasedByPause(0), myMovedWhilePaused(false), myPausedMouse(0, 0), myPlayback(false), myPlaybackEnded(false)
{
    myPlay.reset(MakeLevelPlay(this));
    kest::SetRandomSeed(static_cast<double>(std::time(nullptr)));
    kest::CMouse::GetSingletonPtr()->AddCapture(this);
    // Set later through its console variable it waits for the next game.
    if (Gameplay().mouseOnlyMenu != 0) myOpenMenuButton.reset(new COpenMenuButton);
    myLevelMap.reset(MakeGameMap(this));
    if (t == OPEN_MAP)
        OpenMap(std::string(), 0);
    else if (t == PLAYBACK)
    {
        myPlayback = true;
        myPlaybackEnded = false;
    }
    else if (!t.empty())
        LoadLevel(t, std::move(document));
    else
        LevelDone();
    LoadBackground();
}

void CQuilloTask::CQuilloTaskImpl::LoadBackground()
{
    if (myBlackHole.IsValid()) return;
    myBlackHole = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(BACKGROUND_SPRITE);
    if (myBlackHole.IsNull()) return;
    myBlackHole->SetSize(1024, 768);
    myBlackHole->SetUseCamera(false);
}

CQuilloTask::CQuilloTaskImpl::~CQuilloTaskImpl()
{
    // The map's drawings reach their files here; the world goes before the
    // mouse target leaves (the base's destructor).
    myLevelMap.reset();
    myPlay.reset();
}

void CQuilloTask::CQuilloTaskImpl::Update()
{
    UpdateMenu();
    if (!myGameMenu && myLevelMap)
    {
        myLevelMap->Update();
        // The level behind the map stands still.
        if (myLevelMap->IsMapViewOpen()) return;
    }
    CCameraAnimator::GetSingletonPtr()->Update();
    UpdateTutorial();
    if (myPauseCount == 0 && myPlay)
    {
        myPlay->Update();
        const bool finished = myPlay->IsLevelFinished();
        // A level skipped ("LoadNextLevel()") ends as a solved one, stars or not.
        if (finished || myPlaybackEnded || myLevelFinished) CheckLevelEnd(finished);
    }
    // A click would act on a game that is ending.
    if (!myReturnToMenu) UpdateButtons();
}

void CQuilloTask::CQuilloTaskImpl::UpdateMenu()
{
    if (!myGameMenu) return;
    myGameMenu->Update();
    if (!myGameMenu->IsClosing()) return;
    ApplyMenuChoice();
    if (!myGameMenu || myGameMenu->GetClosingTime() <= CGameMenu::DELETE_MS) return;
    if (myOpenMenuButton) myOpenMenuButton->Show();
    if (myStopButton) myStopButton->Show();
    if (IsMapOpen()) myLevelMap->SetDrawingEnabled(true);
    myGameMenu.reset();
    Resume();
}

void CQuilloTask::CQuilloTaskImpl::ApplyMenuChoice()
{
    CGameMenu& menu = *myGameMenu;
    if (menu.myRestartChosen)
    {
        menu.myRestartChosen = false;
        ReloadLevel();
        return;
    }
    const bool late = menu.GetClosingTime() > CGameMenu::CHOICE_MS;
    if (menu.myEndChosen && late)
    {
        menu.myEndChosen = false;
        OpenMap(myLevelName, 0);
        CallFlowService(GetFlowServices().fadeFromBlack, MENU_END_FADE_IN_MS);
    }
    else if (menu.myQuitChosen && late)
    {
        menu.myQuitChosen = false;
        myReturnToMenu = true;
    }
}

void CQuilloTask::CQuilloTaskImpl::UpdateTutorial()
{
    if (!myTutorialRunner) return;
    myTutorialRunner->Update();
    if (myTutorialRunner->IsFinished()) SetTutorial(TutorialRunnerPtr());
}

void CQuilloTask::CQuilloTaskImpl::SetTutorial(TutorialRunnerPtr runner)
{
    myTutorialRunner = std::move(runner);
    if (myPlay) myPlay->SetTutorialEvents(myTutorialRunner);
}

void CQuilloTask::CQuilloTaskImpl::EndTutorial()
{
    if (myTutorialRunner) SetTutorial(TutorialRunnerPtr());
}

void CQuilloTask::CQuilloTaskImpl::UpdateButtons()
{
    if (myOpenMenuButton)
    {
        myOpenMenuButton->Update();
        if (myOpenMenuButton->WasClicked()) quillo::ExecuteCommand(Gameplay().mouseOnlyMenuExecute);
    }
    // The open-menu button's line may have ended the game.
    if (myReturnToMenu || !myStopButton) return;
    myStopButton->Update();
    if (myStopButton->WasClicked()) FinishLevel();
}

void CQuilloTask::CQuilloTaskImpl::CheckLevelEnd(bool finished)
{
    if (myLevelEndTime == 0 && finished) myLevelEndTime = AppTime() + Gameplay().waitBeforeLoadingNextLevel;
    // The star counter's animation holds the level end.
    const bool starShow = myLevelMap && myLevelMap->IsStarAnimationPlaying();
    if (!myLevelFinished && !starShow && kest::TimeReached(AppTime(), myLevelEndTime)) FinishLevel();
    if (myLevelFinished && myLevelEndTimer.GetTime() > LEVEL_END_MS)
    {
        LevelDone();
        CallFlowService(GetFlowServices().fadeFromBlack, FADE_IN_MS);
    }
}

void CQuilloTask::CQuilloTaskImpl::FinishLevel()
{
    if (myLevelFinished) return;
    myLevelFinished = true;
    kest::CLog::GetSingletonPtr()->Debug() << "Level end: " << (myPlayback ? "playback of " + myPlaybackFile : myLevelName)
                                           << std::endl;
    myLevelEndTimer.Reset();
    myLevelEndTimer.Resume();
    if (myPlayback) myPlaybackEnded = true;
    CallFlowService(GetFlowServices().fadeToBlack, FADE_OUT_MS);
}

void CQuilloTask::CQuilloTaskImpl::LevelDone()
{
    // Its page would go on over the next level.
    EndTutorial();
    if (myPlayback)
    {
        if (myPlaybackLevelName.empty())
        {
            myReturnToMenu = true;
            return;
        }
        if (myPlay) myPlay->ClearLevel();
        SetDrawingAnimation(false, DRAWING_ANIMATION_OFF_MS);
        OpenMap(myPlaybackLevelName, 1);
        return;
    }
    DrawingAnimationAsOptions();
    const std::string old = myLevelName;
    myLevelName = KeepSolvedLevel();
    if (myLevelName.empty() && !(myLevelMap && Gameplay().showMapAfterLevelFinish))
    {
        // After the last level; without a map the main menu comes next.
        SetDrawingAnimation(false, DRAWING_ANIMATION_OFF_MS);
        myReturnToMenu = true;
        return;
    }
    const bool map = Gameplay().showMapAfterLevelFinish;
    if (!map)
    {
        // The level just solved must not play on as the next one.
        if (!ReloadLevel()) myReturnToMenu = true;
    }
    else if (myPlay)
        myPlay->ClearLevel();
    SetDrawingAnimation(false, DRAWING_ANIMATION_OFF_MS);
    if (map) OpenMap(old, 1);
}

void CQuilloTask::CQuilloTaskImpl::CompleteEndingLevel()
{
    // The game stops (the window closed) during the fade of a level end:
    // the level was solved all the same, and counts.
    if (!myLevelFinished || myPlayback || myReturnToMenu || myOpenInEditor) return;
    KeepSolvedLevel();
}

std::string CQuilloTask::CQuilloTaskImpl::KeepSolvedLevel()
{
    if (myPlay) myPlay->SaveSolution();
    return CQuilloLevelList::GetSingletonPtr()->AdvanceToNextLevel();
}

void CQuilloTask::CQuilloTaskImpl::LoadLevel(const std::string& name, LevelDocument document)
{
    // Nothing of an unreadable level is kept, the level list included; with
    // no level to play the main menu chooses one.
    if (!document) document = ReadLevelDocument(name, "CQuilloTask::LoadLevel()");
    if (!document)
    {
        myReturnToMenu = true;
        return;
    }
    myLevelName = name;
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    list->SetCurrentLevel(name);
    list->myLastPlayedLevel = name;
    DrawingAnimationAsOptions();
    SetSlowDrawingAllowed(false);
    PlayLevel(document);
    SetDrawingAnimation(false, DRAWING_ANIMATION_OFF_MS);
    SetSlowDrawingAllowed(true);
}

bool CQuilloTask::CQuilloTaskImpl::ReloadLevel()
{
    if (IsMapOpen()) return false;
    // The level in play, if any, stays as it is.
    const LevelDocument document = ReadLevelDocument(myLevelName, "CQuilloTask::ReloadLevel()");
    if (!document) return false;
    PlayLevel(document);
    return true;
}

void CQuilloTask::CQuilloTaskImpl::PlayLevel(const LevelDocument& document)
{
    CGlobalOptions::GetSingletonPtr()->RestoreGameplayOptions();
    if (myLevelMap)
    {
        CQuilloLevelList::GetSingletonPtr()->SetCurrentLevel(myLevelName);
        myLevelMap->SetCurrentLevel(myLevelName);
        myLevelMap->ShowStarCounter();
    }
    LoadBackground();
    myMovieBars.Drop();
    myStopButton.reset();
    kest::CLog::GetSingletonPtr()->Debug() << "Loaded level: " << myLevelName << std::endl;
    myLevelStartTimer.Reset();
    if (myPlay)
    {
        myPlay->OnLevelReset();
        myPlay->LoadLevel(myLevelName, document);
    }
    myLevelFinished = false;
    myLevelEndTime = 0;
    myLevelEndTimer.Reset();
    myLevelEndTimer.Pause();
    myPlayback = false;
    myPlaybackEnded = false;
    CCameraAnimator::GetSingletonPtr()->Reset();
}

void CQuilloTask::CQuilloTaskImpl::LoadPlayback(const std::string& solutionFile, const std::string& levelName)
{
    myLevelName = levelName;
    CQuilloLevelList* list = CQuilloLevelList::GetSingletonPtr();
    list->SetCurrentLevel(levelName);
    list->myLastPlayedLevel = levelName;
    if (myLevelMap) myLevelMap->SetCurrentLevel(PLAYBACK);
    myPlayback = true;
    myPlaybackEnded = false;
    myPlaybackFile = solutionFile;
    myStopButton.reset();
    myStopButton.reset(new CStopMenuButton);
    // Without a level the playback would show an empty world that never ends.
    if (myPlay && !myPlay->StartPlayback(solutionFile)) PlaybackUnplayable(solutionFile);
    myPlaybackLevelName = levelName;
    myLevelFinished = false;
    myLevelEndTime = 0;
    myLevelEndTimer.Reset();
    myLevelEndTimer.Pause();
}

void CQuilloTask::CQuilloTaskImpl::PlaybackUnplayable(const std::string& solutionFile)
{
    kest::CLog::GetSingletonPtr()->Error() << "CQuilloTask - no level in the solution: " << solutionFile
                                           << std::endl;
    myReturnToMenu = true;
}

void CQuilloTask::CQuilloTaskImpl::OpenMap(const std::string& name, int flag)
{
    (void)flag;
    myStopButton.reset();
    // Behind the map the tutorial would no longer be stepped, and its page
    // would stay over the map.
    EndTutorial();
    if (myPlayback)
    {
        myPlaybackLevelName.clear();
        if (Debug().automaticRecording && myPlay) myPlay->StartRecorder();
    }
    if (myLevelMap)
    {
        if (myPlay) myPlay->ClearLevel();
        myLevelMap->SetLevelName(name.empty() ? CQuilloLevelList::GetSingletonPtr()->GetCurrentLevel() : name);
        myLevelMap->OpenMap(flag != 0);
        // Until a level or a solution is picked on the map.
        Pause();
        return;
    }
    // No level map in this build: the level it would open on is played.
    std::string level = myLevelName;
    if (level.empty()) level = name;
    if (level.empty()) level = CQuilloLevelList::GetSingletonPtr()->GetCurrentLevel();
    if (level.empty()) level = NextLevelToPlay();
    if (level.empty())
    {
        myReturnToMenu = true;
        return;
    }
    LoadLevel(level);
}

void CQuilloTask::CQuilloTaskImpl::StartLevelFromMap(const std::string& file)
{
    // The map's text goes with the map.
    const std::string levelFile = file;
    if (myLevelMap)
    {
        Resume();
        // This deletes the map view that calls.
        myLevelMap->CloseMapView();
    }
    LoadLevel(levelFile);
    if (myLevelMap) CallFlowService(GetFlowServices().fadeFromBlack, FADE_IN_MS);
}

void CQuilloTask::CQuilloTaskImpl::StartPlaybackFromMap(const std::string& playback, const std::string& level)
{
    const std::string playbackFile = playback, levelFile = level;
    if (!myLevelMap) return;
    Resume();
    myLevelMap->CloseMapView();
    LoadPlayback(playbackFile, levelFile);
    CallFlowService(GetFlowServices().fadeFromBlack, FADE_IN_MS);
    myLevelFinished = false;
}

bool CQuilloTask::CQuilloTaskImpl::ExecuteTextCommand(const std::string& line)
{
    kest::CLog* log = kest::CLog::GetSingletonPtr();
    if (line == "Reset()")
    {
        // Once its stars are taken (or it is skipped) the level is solved and
        // its end under way: starting it again would take that back and
        // leave the level list without it.
        if (myLevelFinished || myLevelEndTime != 0)
            log->Debug() << "CQuilloTask - the level is ending, Reset() is not run" << std::endl;
        else if (IsLevelScriptRunning() && myLevelStartTimer.GetTime() < LEVEL_SCRIPT_RESET_MS)
            log->Warning() << "CQuilloTask - a level's script may not reset the level within "
                           << LEVEL_SCRIPT_RESET_MS << " ms of its start: Reset() is not run" << std::endl;
        else if (ReloadLevel() && myTutorialRunner)
            myTutorialRunner->OnResetLevel();
    }
    else if (line == "LoadNextLevel()")
        FinishLevel();
    else if (line == "SaveLevel()" || line == "LoadLevel()")
    {
        // Writes and reads a fixed file: for developers.
        if (!Debug().runningDebug)
            log->Warning() << "CQuilloTask - " << line << " only with the debug option runningDebug" << std::endl;
        else if (myPlay)
        {
            const std::string path = kest::GetUserDataPath(DEBUG_LEVEL_FILE);
            if (line == "SaveLevel()")
                myPlay->SaveLevelFile(path);
            else
                myPlay->LoadLevelFile(path);
        }
    }
    else if (line == "EscPressed()")
    {
        ToggleGameMenu();
        if (myTutorialRunner) myTutorialRunner->OnAccessMenu();
    }
    else if (line == "CheatAllStars()")
        CQuilloLevelList::GetSingletonPtr()->CompleteAllLevels();
    else if (line == "TogglePhysicsCollisions()")
        Debug().physicsShowWireframeCollisions = !Debug().physicsShowWireframeCollisions;
    else if (line == "AddAGamePin()")
    {
        if (myPlay) myPlay->AddPinAtMouse();
    }
    else if (line == "SwapToBetweenEditorAndGame()")
        myOpenInEditor = true;
    else if (line == "ClearUserDrawnMaps()")
    {
        if (myLevelMap) myLevelMap->ReloadMapDrawings();
    }
    // Return is bound for the pop-ups, which take it before the game does;
    // in play it means nothing.
    else if (line != "DebugExplosion()" && line != "EnterPressed()")
        return false;
    return true;
}

void CQuilloTask::CQuilloTaskImpl::ExecuteCommand(const std::string& line)
{
    if (myPlay) myPlay->ExecuteCommand(line);
}

void CQuilloTask::CQuilloTaskImpl::MenuOpen()
{
    // A level script can ask again with a menu open: the new menu takes the
    // old one's place and its pause.
    if (!myGameMenu) Pause();
    int kind = CGameMenu::KIND_LEVEL;
    if (IsMapOpen())
    {
        myLevelMap->SetDrawingEnabled(false);
        kind = CGameMenu::KIND_MAP;
    }
    if (myPlayback) kind = CGameMenu::KIND_PLAYBACK;
    myGameMenu.reset();
    myGameMenu.reset(new CGameMenu(kind));
    if (myOpenMenuButton) myOpenMenuButton->Hide();
    if (myStopButton) myStopButton->Hide();
    kest::CLog::GetSingletonPtr()->Debug() << "CQuilloTask - pause menu open, kind " << kind << std::endl;
}

void CQuilloTask::CQuilloTaskImpl::ToggleGameMenu()
{
    if (!myGameMenu)
        MenuOpen();
    else
        myGameMenu->Close();
}

void CQuilloTask::CQuilloTaskImpl::StartTutorial(const std::string& tutorialFile)
{
    if (myPlayback) return;
    if (tutorialFile.empty())
    {
        if (!myTutorialRunner) SetTutorial(CreateTutorialRunner(0));
        return;
    }
    TutorialRunnerPtr runner = CreateTutorialRunner(1);
    runner->Load(tutorialFile);
    SetTutorial(std::move(runner));
}

void CQuilloTask::CQuilloTaskImpl::MovieBarsOpen() { myMovieBars.Open(); }

void CQuilloTask::CQuilloTaskImpl::MovieBarsClose() { myMovieBars.Close(); }

void CQuilloTask::CQuilloTaskImpl::OnMouseMove(int x, int y)
{
    if (myPauseCount != 0)
    {
        myMovedWhilePaused = true;
        myPausedMouse = CVector2<int>(x, y);
        return;
    }
    if (!myPlayback && myPlay) myPlay->MouseMove(x, y);
    if (!myPlayback && myLevelMap && myHeldButtons == 0) myLevelMap->UpdateStarCounterHover(x, y);
    // A stroke being drawn does not light the buttons up.
    if (myPlay && myPlay->IsMouseBusy()) return;
    if (myOpenMenuButton) myOpenMenuButton->OnMouseMove(x, y);
    if (myStopButton) myStopButton->OnMouseMove(x, y);
}

void CQuilloTask::CQuilloTaskImpl::OnMouseButtonDown(int button)
{
    if (myPauseCount != 0 || myPlayback) return;
    if (myPlay) myPlay->MouseButtonDown(button);
    myHeldButtons |= ButtonBit(button);
    myReleasedByPause &= ~ButtonBit(button);
}

void CQuilloTask::CQuilloTaskImpl::OnMouseButtonUp(int button)
{
    const unsigned bit = ButtonBit(button);
    const bool releasedByPause = (myReleasedByPause & bit) != 0;
    myReleasedByPause &= ~bit;
    if (myPauseCount != 0 || myPlayback) return;
    myHeldButtons &= ~bit;
    if (!releasedByPause && myPlay) myPlay->MouseButtonUp(button);
}

void CQuilloTask::CQuilloTaskImpl::Pause()
{
    if (myPauseCount++ != 0) return;
    // A release while paused never reaches the level, and one that comes
    // after the pause may never come at all (the window lost the focus): a
    // stroke being drawn would go on after the pause with no button held.
    // What is held ends here, as if let go.
    const unsigned held = myHeldButtons;
    myHeldButtons = 0;
    myReleasedByPause |= held;
    for (unsigned bit = 1; bit != 0 && held >= bit; bit <<= 1)
        if ((held & bit) && myPlay) myPlay->MouseButtonUp(static_cast<int>(bit));
}

void CQuilloTask::CQuilloTaskImpl::Resume()
{
    if (--myPauseCount != 0 || !myMovedWhilePaused) return;
    // The pen went on moving while paused (the window had no focus): the
    // level learns where it is now, or the next press (the click that
    // brings the focus back) would start a stroke where the pen was before.
    myMovedWhilePaused = false;
    OnMouseMove(myPausedMouse.x, myPausedMouse.y);
}

} // namespace quillo
