#include "quillo_full/play/gameplay/gameplay.h"

#include "quillo_full/play/sfx/gamesounds.h"

#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/play/playback/playbackrecorder.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/core/physicstask.h"

namespace quillo {

CQuilloGameplay::CQuilloGameplay()
    : myOwnsPhysicsTask(true), myPhysicsTask(new CPhysicsTask), myCommands(new CGameplayCommands(this)),
      myMouseController(GameStrokeSettings()), myTimer(*kest::CSingleton<kest::CGlobalAppTimer>::GetSingletonPtr())
{
    myMouseController.SetWorld(myPhysicsTask);
    // The level in play sounds its hits; a world given by the editor keeps its own.
    myPhysicsTask->SetHitSounds(new CHitSounds);
    if (CGlobalOptions::GetSingletonPtr()->myDebug->automaticRecording) SetPlaybackRecorder(new CPlaybackRecorder);
}

CQuilloGameplay::~CQuilloGameplay()
{
    myPlaybackRecorder.reset();
    // The controller keeps pointing at the world until it goes with us.
    myMouseController.SetWorld(nullptr);
    if (myOwnsPhysicsTask) delete myPhysicsTask;
    myPhysicsTask = nullptr;
    myLevelNode.reset();
    myCommands.reset();
}

int CQuilloGameplay::Update()
{
    if (myLevelStartPending) {
        myLevelStartPending = false;
        if (CScriptedEvents* events = GetTimedEvents()) events->OnLevelStart();
    }
    if (myTimer.GetTime() <= myFixedStep) return 0;
    int steps = 0;
    while (steps < MAX_STEPS) {
        myTimer -= myFixedStep;
        if (myPhysicsTask) myPhysicsTask->Update(STEP_SECONDS);
        myMouseController.Update();
        if (myPlaybackRecorder) myPlaybackRecorder->Tick();
        ++steps;
        if (myTimer.GetTime() <= myFixedStep) break;
    }
    if (steps > 1 && CGlobalOptions::GetSingletonPtr()->myDebug->logSkippingFrames)
        kest::CLog::GetSingletonPtr()->Warning() << "Skipping frames: " << steps << std::endl;
    // Whatever is left of a long frame is dropped.
    if (steps == MAX_STEPS) myTimer.Reset();
    return steps;
}

std::string CQuilloGameplay::ExecuteCommand(const std::string& line) { return myCommands->ExecuteCommand(line); }

void CQuilloGameplay::MouseMove(int x, int y)
{
    MouseMoveTo(CCamera::GetSingletonPtr()->ScreenToWorld(CVector2<int>(x, y)));
}

CLevelBackground* CQuilloGameplay::GetBackground()
{
    return myPhysicsTask ? &myPhysicsTask->GetBackground() : nullptr;
}

CScriptedEvents* CQuilloGameplay::GetTimedEvents()
{
    return myPhysicsTask ? &myPhysicsTask->GetScriptedEvents() : nullptr;
}

void CQuilloGameplay::LoadLevel(const std::string& fileName)
{
    myLevelFileName = fileName;
    myLevelNode.reset();
    ReloadLevel();
}

void CQuilloGameplay::LoadLevelFromNode(kest::CXmlNode* level)
{
    if (level != myLevelNode.get()) myLevelNode = AdoptLevelDocument(level);
    myLevelFileName.clear();
    ReloadLevel();
}

void CQuilloGameplay::LoadLevelDocument(LevelDocument level, const std::string& fileName)
{
    myLevelNode = std::move(level);
    myLevelFileName = fileName;
    ReloadLevel();
}

void CQuilloGameplay::ReloadLevel()
{
    if (myPlaybackRecorder) {
        myPlaybackRecorder->Reset();
        myPlaybackRecorder->SetFileName(myLevelFileName);
    }
    PrepareLevelStart();
    if (!myPhysicsTask) return;
    if (myLevelNode)
        myPhysicsTask->LoadFromXml(myLevelNode.get());
    else
        myPhysicsTask->LoadLevel(myLevelFileName);
}

void CQuilloGameplay::PrepareLevelStart()
{
    myCommands->GetCommandSet().PopPushedCursors();
    // A stroke held over from the old level would become a body in this one.
    myMouseController.DropStroke();
    if (myMouseController.LoadColorScheme(COLOR_SCHEME_FILE)) myMouseController.RandomDrawingColor();
    // Each finished stroke picks its colour at random from then on.
    myMouseController.myColorSchemeLoaded = true;
    myLevelStartPending = true;
    // The controller's own hover cursors, which a pushed cursor switched off.
    myMouseController.myCustomCursor = true;
}

void CQuilloGameplay::SetPhysicsTask(CPhysicsTask* task)
{
    if (task != myPhysicsTask) {
        if (myOwnsPhysicsTask) {
            myMouseController.SetWorld(nullptr);
            delete myPhysicsTask;
        }
        myOwnsPhysicsTask = false;
        myPhysicsTask = task;
    }
    myMouseController.SetWorld(myPhysicsTask);
    PrepareLevelStart();
}

void CQuilloGameplay::SetPlaybackRecorder(IPlayback* playback)
{
    myPlaybackRecorder.reset(playback);
    if (!playback) return;
    playback->SetMouseController(GetMouseController());
    playback->SetFileName(myLevelFileName);
    if (playback->IsRecorder()) return;
    // The grain of the strokes and every picture chosen at random come out
    // the same in every replay (normal play keeps its seed from the time).
    kest::SetRandomSeed(REPLAY_RANDOM_SEED);
    kest::SetRuntimeRandomSeed(REPLAY_RANDOM_SEED);
    LoadLevelFromNode(playback->Load());
}

void CQuilloGameplay::SaveSolution()
{
    if (myPlaybackRecorder) myPlaybackRecorder->SaveSolution(myPhysicsTask);
}

void CQuilloGameplay::SetCommandTarget(IQuilloGameplayInterface* target)
{
    std::unique_ptr<CGameplayCommands> commands(new CGameplayCommands(target));
    myCommands.swap(commands);
}

} // namespace quillo
