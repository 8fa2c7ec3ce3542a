// What the game task asks of the level in play: the gameplay object (its
// world, fixed-step loop, mouse controller, recorder and script console)
// behind one narrow face, so that what lies around a level (its end, the
// fades, the level list, playbacks) stands on its own. The game module's
// registrar installs the maker of the real one; tests install their own.
//
// Main thread only.
#ifndef QUILLO_GAME_LEVELPLAY_H
#define QUILLO_GAME_LEVELPLAY_H

#include "quillo_full/base/utils/leveltext.h"

#include <functional>
#include <memory>
#include <string>

namespace quillo {

class ITutorialEvents;

// What the level in play calls back: the level scripts' and the stop
// button's requests.
class ILevelPlayOwner
{
public:
    virtual ~ILevelPlayOwner() {}
    virtual void FinishLevel() = 0;
    virtual void MenuOpen() = 0;
    virtual void StartTutorial(const std::string& tutorialFile) = 0;
    virtual void MovieBarsOpen() = 0;
    virtual void MovieBarsClose() = 0;
    // A playback read in the background turned out to hold no level.
    virtual void PlaybackUnplayable(const std::string& solutionFile) { (void)solutionFile; }
};

class ILevelPlay
{
public:
    virtual ~ILevelPlay() {}
    // The level of levelFile as read when it arrived (never null).
    virtual void LoadLevel(const std::string& levelFile, const LevelDocument& level) = 0;
    // The fixed-step loop for the time since the last call.
    virtual void Update() = 0;
    // All stars taken, or a level script ended the level.
    virtual bool IsLevelFinished() = 0;
    // Empties the world (nothing of the level stays on screen).
    virtual void ClearLevel() = 0;
    // The attached recorder writes the solution; nothing without one.
    virtual void SaveSolution() = 0;
    // The attached recorder or player hears that the level starts again.
    virtual void OnLevelReset() = 0;
    // A player for the solution file takes over and loads its level; false
    // when the file holds no level (unreadable, or no solution of ours). A
    // large file is read in the background: the level stands still until it
    // is read, and a file without a level is then reported to the owner
    // (PlaybackUnplayable).
    virtual bool StartPlayback(const std::string& solutionFile) = 0;
    // A recorder for the levels played from now on.
    virtual void StartRecorder() = 0;
    // A line of the gameplay console (the level scripts' "Game::" commands).
    virtual void ExecuteCommand(const std::string& line) = 0;
    virtual void MouseButtonDown(int button) = 0;
    virtual void MouseButtonUp(int button) = 0;
    virtual void MouseMove(int x, int y) = 0;
    // A user pin where the mouse is, if the world allows one there.
    virtual void AddPinAtMouse() = 0;
    // The level as it is now, to a level file and back (developers only).
    virtual void SaveLevelFile(const std::string& path) = 0;
    virtual void LoadLevelFile(const std::string& path) = 0;
    // The level's scripted events tell the running tutorial of the player's
    // drawing (null: of nothing).
    virtual void SetTutorialEvents(std::shared_ptr<ITutorialEvents> tutorial) { (void)tutorial; }
    // A stroke is being drawn: the on-screen buttons do not light up.
    virtual bool IsMouseBusy() { return false; }
};

// The caller owns what a maker returns; an empty maker means none.
typedef std::function<ILevelPlay*(ILevelPlayOwner* owner)> LevelPlayMaker;
void SetLevelPlayMaker(LevelPlayMaker maker);
// Null, with an error line, while no maker is installed.
ILevelPlay* MakeLevelPlay(ILevelPlayOwner* owner);

} // namespace quillo

#endif
