// What the game's console commands act on: the level in play, its world,
// timed events, the player's mouse controller and the solution recorder,
// and the presentation the owner adds (level end, tutorials, menu, movie
// bars). The gameplay object implements the world side; the game task
// implements all of it and forwards the world side to its gameplay object.
// Main thread only.
#ifndef QUILLO_GAMEPLAY_GAMEPLAYINTERFACE_H
#define QUILLO_GAMEPLAY_GAMEPLAYINTERFACE_H

#include <string>

namespace quillo {

class IPlayback;
class CLevelBackground;
class CMouseController;
class CPhysicsTask;
class CScriptedEvents;

class IQuilloGameplayInterface
{
public:
    virtual ~IQuilloGameplayInterface() {}
    // The level was completed: the owner ends it.
    virtual void FinishLevel() {}
    virtual void StartTutorial() {}
    virtual void StartTutorial(const std::string& tutorialFile) { (void)tutorialFile; }
    // The level's background; null while the level world keeps none.
    virtual CLevelBackground* GetBackground() { return nullptr; }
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
