// The game task's implementation: the level in play and what lies around
// it (which level, the playback, the level end, the pause count, the mouse,
// the text commands, and the overlays: pause menu, movie bars, tutorial,
// on-screen buttons). See gametask.h.
#ifndef QUILLO_GAME_GAMETASKIMPL_H
#define QUILLO_GAME_GAMETASKIMPL_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/input/mouseable.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/flow/levelplay/gamemap.h"
#include "quillo_full/flow/levelplay/gametask.h"
#include "quillo_full/flow/levelplay/levelplay.h"
#include "quillo_full/flow/overlays/gamemenu.h"
#include "quillo_full/flow/overlays/menubuttons.h"
#include "quillo_full/flow/overlays/moviebars.h"
#include "quillo_full/flow/overlays/tutorials.h"

#include <memory>
#include <string>

namespace quillo {

class CQuilloTask::CQuilloTaskImpl : public kest::CMouseableImpl, public ILevelPlayOwner, public IGameMapCallback
{
public:
    // t: a level file, OPEN_MAP, PLAYBACK or empty (the current level counts
    // as done and the next one loads).
    // A document given for the level file t is played as it was read.
    explicit CQuilloTaskImpl(const std::string& t, LevelDocument document = LevelDocument());
    ~CQuilloTaskImpl() override;

    void Update();
    // Pauses are counted: the kernel (focus loss), a hard pop-up (through
    // the root task) and the pause menu each add one and take it away
    // again. The level steps, ends and takes the mouse only at 0; a soft
    // pop-up pauses nothing.
    void Pause();
    void Resume();
    bool IsPaused() const { return myPauseCount != 0; }
    // A level file that cannot be read is not loaded (an error line): the
    // level list stays as it was; LoadLevel then returns to the main menu,
    // ReloadLevel answers false and leaves the level in play as it is.
    // ReloadLevel reads the file again: a level changed or gone on disk
    // plays (or stays) as it is there now.
    void LoadLevel(const std::string& name, LevelDocument document = LevelDocument());
    bool ReloadLevel();
    void LoadPlayback(const std::string& solutionFile, const std::string& levelName);
    // With a level map: the map shows (the game pauses until a level or a
    // solution is picked there). Without one the level it would open on
    // plays.
    void OpenMap(const std::string& name, int flag);
    // From the map: the picked level, or a solution played back.
    void StartLevelFromMap(const std::string& levelFile) override;
    void StartPlaybackFromMap(const std::string& playbackFile, const std::string& levelFile) override;
    void LevelDone();
    // What LevelDone keeps of a level whose end is under way, when the game
    // stops before it comes.
    void CompleteEndingLevel();
    // The solved level's solution saved and the level completed; the next
    // level of the list (empty after the last).
    std::string KeepSolvedLevel();
    // The text commands ("Reset()", "LoadNextLevel()", ...); true: consumed.
    bool ExecuteTextCommand(const std::string& line);
    void ExecuteCommand(const std::string& line);

    void FinishLevel() override;
    // A menu already open is replaced; the count rises only for the first.
    void MenuOpen() override;
    // "EscPressed()": closes the open pause menu, or opens one.
    void ToggleGameMenu();
    // What the closing menu's button asked for.
    void ApplyMenuChoice();
    // Empty: the draw-a-box tutorial, unless a tutorial runs; a file: a
    // generic tutorial in place of a running one. None during a playback.
    void StartTutorial(const std::string& tutorialFile) override;
    void MovieBarsOpen() override;
    void MovieBarsClose() override;
    void PlaybackUnplayable(const std::string& solutionFile) override;

    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    ILevelPlay* GetLevelPlay() const { return myPlay.get(); }
    const std::string& GetLevelName() const { return myLevelName; }
    bool IsLevelFinished() const { return myLevelFinished; }
    bool IsPlayback() const { return myPlayback; }
    CGameMenu* GetGameMenu() const { return myGameMenu.get(); }
    const TutorialRunnerPtr& GetTutorialRunner() const { return myTutorialRunner; }
    const CMovieBars& GetMovieBars() const { return myMovieBars; }
    COpenMenuButton* GetOpenMenuButton() const { return myOpenMenuButton.get(); }
    CStopMenuButton* GetStopButton() const { return myStopButton.get(); }
    IGameMap* GetLevelMap() const { return myLevelMap.get(); }
    bool IsMapOpen() const { return myLevelMap && myLevelMap->IsMapViewOpen(); }

    int myPauseCount;
    bool myReturnToMenu;
    bool myOpenInEditor;

private:
    void CheckLevelEnd(bool finished);
    void PlayLevel(const LevelDocument& document);
    void LoadBackground();
    void UpdateMenu();
    void UpdateTutorial();
    void UpdateButtons();
    void SetTutorial(TutorialRunnerPtr runner);
    // The tutorial of a level that ends goes with its page.
    void EndTutorial();

    std::unique_ptr<ILevelPlay> myPlay;
    // The paper behind every level, in screen coordinates.
    kest::CSpritePtr myBlackHole;
    bool myLevelFinished;
    unsigned myLevelEndTime;   // application time; 0: not set
    kest::CTimer myLevelEndTimer;
    // Since the level in play was loaded: a level's own script may not
    // reset it sooner (a level resetting itself at its start would reload
    // without end).
    kest::CTimer myLevelStartTimer;
    std::string myLevelName;
    // Buttons whose press reached the level and whose release has not yet.
    unsigned myHeldButtons;
    // Released for the level when the game paused: their own release is not
    // passed on a second time.
    unsigned myReleasedByPause;
    // The last position the mouse moved to while paused.
    bool myMovedWhilePaused;
    CVector2<int> myPausedMouse;
    bool myPlayback;
    std::string myPlaybackLevelName;
    std::string myPlaybackFile;
    bool myPlaybackEnded;
    std::unique_ptr<CGameMenu> myGameMenu;
    CMovieBars myMovieBars;
    TutorialRunnerPtr myTutorialRunner;
    std::unique_ptr<COpenMenuButton> myOpenMenuButton;
    std::unique_ptr<CStopMenuButton> myStopButton;
    std::unique_ptr<IGameMap> myLevelMap;
};

} // namespace quillo

#endif
