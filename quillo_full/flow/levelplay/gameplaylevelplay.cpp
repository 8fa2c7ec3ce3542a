// The level in play of the real game: the gameplay object (gameplay.h)
// behind the game task's narrow face. Its script commands that belong to
// the game task (the level end, the menu, tutorials, movie bars) go to the
// owner; the rest stays with the gameplay object.
#include "kest/gfx/sprites/spritefactory.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/flow/levelplay/levelplay.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/play/playback/playbackloader.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/play/playback/playbackrecorder.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/scripts/scriptedevents.h"

#include <memory>

namespace quillo {

namespace {

const char* const GAME_PIN_SPRITE = "data/gfx/game_pin_01.xml";

class CGameplayLevelPlay : public ILevelPlay, public IQuilloGameplayInterface
{
public:
    explicit CGameplayLevelPlay(ILevelPlayOwner* owner) : myOwner(owner) { myGameplay.SetCommandTarget(this); }

    // ILevelPlay
    void LoadLevel(const std::string& levelFile, const LevelDocument& level) override
    {
        myGameplay.LoadLevelDocument(level, levelFile);
    }
    void Update() override
    {
        if (myPlaybackLoader && !FinishPlaybackLoad()) return;
        myGameplay.Update();
    }
    bool IsLevelFinished() override { return !myPlaybackLoader && World() && World()->IsLevelFinished(); }
    void ClearLevel() override
    {
        if (World()) World()->Clear();
    }
    void SaveSolution() override { myGameplay.SaveSolution(); }
    void OnLevelReset() override
    {
        if (IPlayback* playback = myGameplay.GetPlaybackRecorder()) playback->OnLevelReset();
    }
    bool StartPlayback(const std::string& solutionFile) override
    {
        myPlaybackLoader.reset(new CPlaybackLoader(solutionFile));
        if (!myPlaybackLoader->IsDone()) return true;
        std::unique_ptr<CPlaybackPlayer> player = myPlaybackLoader->TakePlayer();
        myPlaybackLoader.reset();
        return TakeOverPlayback(std::move(player));
    }
    void StartRecorder() override { myGameplay.SetPlaybackRecorder(new CPlaybackRecorder); }
    void ExecuteCommand(const std::string& line) override { myGameplay.ExecuteCommand(line); }
    void MouseButtonDown(int button) override { myGameplay.MouseButtonDown(button); }
    void MouseButtonUp(int button) override { myGameplay.MouseButtonUp(button); }
    void MouseMove(int x, int y) override { myGameplay.MouseMove(x, y); }
    void AddPinAtMouse() override
    {
        if (!World()) return;
        const CVector2<float> at = myGameplay.GetMouseController()->GetPosition();
        const CVector2<int> pixels(static_cast<int>(at.x), static_cast<int>(at.y));
        World()->AddUserPin(CCamera::GetSingletonPtr()->WorldToPhysics(pixels),
                            kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(GAME_PIN_SPRITE), false);
    }
    void SaveLevelFile(const std::string& path) override
    {
        if (World()) World()->SaveLevel(path);
    }
    void LoadLevelFile(const std::string& path) override
    {
        myGameplay.GetMouseController()->DropStroke();
        if (World()) World()->LoadLevel(path);
    }
    void SetTutorialEvents(std::shared_ptr<ITutorialEvents> tutorial) override
    {
        if (World()) World()->GetScriptedEvents().SetTutorialRunner(std::move(tutorial));
    }
    bool IsMouseBusy() override { return myGameplay.GetMouseController()->IsBusy(); }

    // IQuilloGameplayInterface: the game task's share goes to the owner.
    void FinishLevel() override { myOwner->FinishLevel(); }
    void StartTutorial() override { myOwner->StartTutorial(std::string()); }
    void StartTutorial(const std::string& tutorialFile) override { myOwner->StartTutorial(tutorialFile); }
    void MenuOpen() override { myOwner->MenuOpen(); }
    void MovieBarsOpen() override { myOwner->MovieBarsOpen(); }
    void MovieBarsClose() override { myOwner->MovieBarsClose(); }
    CPhysicsTask* GetPhysicsTask() override { return myGameplay.GetPhysicsTask(); }
    CScriptedEvents* GetTimedEvents() override { return myGameplay.GetTimedEvents(); }
    CLevelBackground* GetBackground() override { return myGameplay.GetBackground(); }
    CMouseController* GetMouseController() override { return myGameplay.GetMouseController(); }
    void SetPlaybackRecorder(IPlayback* playback) override { myGameplay.SetPlaybackRecorder(playback); }

private:
    CPhysicsTask* World() { return myGameplay.GetPhysicsTask(); }

    bool TakeOverPlayback(std::unique_ptr<CPlaybackPlayer> player)
    {
        // A level cut off in the file would play as a level nobody can finish:
        // the world is left as it is.
        if (!player || !IsCompleteLevelText(player->GetLevelText())) return false;
        myGameplay.SetPlaybackRecorder(player.release());
        return true;
    }

    // Whether the playback read in the background has taken over (or was
    // given up); until then the level stands still.
    bool FinishPlaybackLoad()
    {
        if (!myPlaybackLoader->IsDone()) return false;
        const std::string file = myPlaybackLoader->GetPath();
        std::unique_ptr<CPlaybackPlayer> player = myPlaybackLoader->TakePlayer();
        myPlaybackLoader.reset();
        if (!TakeOverPlayback(std::move(player))) {
            myOwner->PlaybackUnplayable(file);
            return false;
        }
        // The time spent waiting is not made up in steps.
        myGameplay.GetTimer().Reset();
        return true;
    }

    ILevelPlayOwner* myOwner;
    CQuilloGameplay myGameplay;
    // A playback still being read; it goes before the gameplay.
    std::unique_ptr<CPlaybackLoader> myPlaybackLoader;
};

struct SInstall
{
    SInstall()
    {
        SetLevelPlayMaker([](ILevelPlayOwner* owner) { return new CGameplayLevelPlay(owner); });
    }
} theInstall;

} // namespace

} // namespace quillo
