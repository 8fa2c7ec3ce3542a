// What the game's console commands act on: the level in play, its world,
// timed events, the player's mouse controller and the solution recorder,
// and the presentation the owner adds (level end, tutorials, menu, movie
// bars). The gameplay object implements the world side; the game task
// implements all of it and forwards the world side to its gameplay object.
// IPlayback is a solution recorder or player the gameplay object ticks once
// a fixed step. Main thread only.
#ifndef QUILLO_GAMEPLAY_GAMEPLAYINTERFACE_H
#define QUILLO_GAMEPLAY_GAMEPLAYINTERFACE_H

#include <string>

namespace kest {
class CXmlNode;
}

namespace quillo {

class CMouseController;
class CPhysicsTask;
class CScriptedEvents;

class IPlayback
{
public:
    virtual ~IPlayback() {}
    virtual bool IsRecorder() const = 0;
    virtual std::string GetRecordingName() const { return std::string(); }
    // A player: a new level tree (the caller owns it) of the level stored
    // with the recording; null by default.
    virtual kest::CXmlNode* Load() { return nullptr; }
    // The level file in play; a recorder starts a new temporary recording.
    virtual void SetFileName(const std::string& levelFile) = 0;
    // The controller recorded or driven (not owned).
    virtual void SetMouseController(CMouseController* controller) = 0;
    // One fixed step: counts the frame; a player replays what is due.
    virtual void Tick() = 0;
    // Frame count 0.
    virtual void Reset() = 0;
    // A recorder writes the solution file; others do nothing.
    virtual void SaveSolution(CPhysicsTask* task) { (void)task; }
};

class IQuilloGameplayInterface
{
public:
    virtual ~IQuilloGameplayInterface() {}
    // The level was completed: the owner ends it.
    virtual void FinishLevel() {}
    virtual void StartTutorial() {}
    virtual void StartTutorial(const std::string& tutorialFile) { (void)tutorialFile; }
    virtual CPhysicsTask* GetPhysicsTask() = 0;
    virtual CScriptedEvents* GetTimedEvents() = 0;
    virtual CMouseController* GetMouseController() = 0;
    virtual void MenuOpen() {}
    virtual void MovieBarsOpen() {}
    virtual void MovieBarsClose() {}
    // Takes ownership of a recorder or player; null drops the one held.
    virtual void SetPlaybackRecorder(IPlayback* playback) = 0;
};

} // namespace quillo

#endif
