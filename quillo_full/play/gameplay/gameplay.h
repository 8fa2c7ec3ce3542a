// One level in play: the level world, the player's mouse controller, the
// private "Game::" console and the optional solution recorder or player,
// advanced by a fixed-step loop. The loop runs one step per 17 ms read from a
// timer on the global application timer (whatever stops or drives that timer
// stops or drives the game), at most 4 steps a frame; each step gives the
// world 0.016 s. A frame that would need more drops the rest of its backlog.
// The game task embeds one gameplay object, the editor makes one around its
// own level world; both call Update once a frame. Main thread only.
#ifndef QUILLO_GAMEPLAY_GAMEPLAY_H
#define QUILLO_GAMEPLAY_GAMEPLAY_H

#include "kest/utils/timer/timer.h"
#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/play/gameplay/gameplaycommands.h"
#include "quillo_full/play/gameplay/gameplayinterface.h"
#include "quillo_full/play/playback/playback.h"
#include "quillo_full/base/utils/leveltext.h"

#include <memory>
#include <string>

namespace kest {
class CXmlNode;
}

namespace quillo {

class CQuilloGameplay : public IQuilloGameplayInterface
{
public:
    static constexpr unsigned FIXED_STEP_MS = 17;
    static constexpr int MAX_STEPS = 4;
    static constexpr float STEP_SECONDS = 0.016f;
    static constexpr const char* COLOR_SCHEME_FILE = "data/gfx/game_colors.xml";
    // Both random generators start from it when a replay is attached.
    static constexpr unsigned REPLAY_RANDOM_SEED = 20090401;

    CQuilloGameplay();
    ~CQuilloGameplay() override;
    CQuilloGameplay(const CQuilloGameplay&) = delete;
    CQuilloGameplay& operator=(const CQuilloGameplay&) = delete;

    // One frame: the level's start-up scripts when a level was just loaded,
    // then the fixed steps that are due. The number of steps run.
    int Update();
    // A line without "Game::" on the private console; its answer.
    std::string ExecuteCommand(const std::string& line);

    void MouseButtonDown(int button) { myMouseController.OnMouseButtonDown(button); }
    void MouseButtonUp(int button) { myMouseController.OnMouseButtonUp(button); }
    // Screen pixels, through the camera's view to world pixels.
    void MouseMove(int x, int y);
    void MouseMoveTo(const CVector2<float>& worldPixels) { myMouseController.MouseMoveTo(worldPixels); }

    void LoadLevel(const std::string& fileName);
    // Takes ownership of the level tree.
    void LoadLevelFromNode(kest::CXmlNode* level);
    // A level file's document as read where it arrived: kept for the
    // reloads, the file is not read.
    void LoadLevelDocument(LevelDocument level, const std::string& fileName);
    void ReloadLevel();
    void PrepareLevelStart();
    // The editor's world (not owned); the one owned so far is deleted.
    void SetPhysicsTask(CPhysicsTask* task);
    void SaveSolution();
    // The commands act on target from now on (the game task's interface).
    void SetCommandTarget(IQuilloGameplayInterface* target);

    CPhysicsTask* GetPhysicsTask() override { return myPhysicsTask; }
    CScriptedEvents* GetTimedEvents() override;
    CLevelBackground* GetBackground() override;
    CMouseController* GetMouseController() override { return &myMouseController; }
    // A player (a replay) seeds the random generators with REPLAY_RANDOM_SEED
    // and loads the level it carries.
    void SetPlaybackRecorder(IPlayback* playback) override;
    IPlayback* GetPlaybackRecorder() const { return myPlaybackRecorder.get(); }

    bool OwnsPhysicsTask() const { return myOwnsPhysicsTask; }
    bool IsLevelStartPending() const { return myLevelStartPending; }
    const std::string& GetLevelFileName() const { return myLevelFileName; }
    kest::CTimer& GetTimer() { return myTimer; }
    CGameplayCommands& GetCommands() { return *myCommands; }

private:
    bool myOwnsPhysicsTask;
    CPhysicsTask* myPhysicsTask;
    std::unique_ptr<CGameplayCommands> myCommands;
    CMouseController myMouseController;
    kest::CTimer myTimer;
    unsigned myFixedStep = FIXED_STEP_MS;
    bool myLevelStartPending = false;
    std::string myLevelFileName;
    LevelDocument myLevelNode;
    std::unique_ptr<IPlayback> myPlaybackRecorder;
};

} // namespace quillo

#endif
