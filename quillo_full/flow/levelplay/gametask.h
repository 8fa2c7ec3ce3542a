// CQuilloTask ("game", and the root task's sub-task "Game"): plays levels.
// It is started with a level file, "?open_map?" or a solution file and the
// mode "playback":
//   Game::StartSubTask( Game, "data/levels/first_roll.xml" )
// It loads the level, steps it while nothing pauses the game, takes the
// player's mouse, and when the level is solved (all stars, or a level
// script) runs the level end: the wait of the gameplay option
// waitBeforeLoadingNextLevel, a 1000 ms fade to black, and after more than
// 1000 ms the level counts as completed in the player's level list (saved)
// and the next level loads with a 3000 ms fade from black. There is no level
// map yet: where the map would open, the next level (or the one played back)
// loads; after the last level the game goes back to the main menu.
//
// Pauses are counted: focus loss and a hard pop-up (the root task calls
// Pause and Resume, once each), and the pause menu, which "Game::EscPressed()"
// opens and closes (its buttons restart the level, end it, or quit to the
// main menu); a soft pop-up pauses nothing. The level steps, ends and takes
// mouse input only at 0. A playback ends with the main menu when its
// solution was dropped or named by file. Level scripts start tutorials
// ("Game::TutorialStart()", or with a tutorial file) and movie bars; the
// overlays are in quillo_full/flow/overlays.
//
// Main thread only.
#ifndef QUILLO_GAME_GAMETASK_H
#define QUILLO_GAME_GAMETASK_H

#include "kest/tasks/task.h"
#include "quillo_full/flow/root/quillomanagertask.h"

#include <memory>
#include <string>

namespace quillo {

class CQuilloTask : public kest::CTask, public ILevelDocumentTaker
{
public:
    class CQuilloTaskImpl;

    // The level texts of the start line with a meaning of their own.
    static const char* const OPEN_MAP;   // "?open_map?"
    static const char* const PLAYBACK;   // "?playback?"
    static const char* const DEBUG_LEVEL_FILE;  // "temp/temp_crap.xml", per user

    CQuilloTask();
    ~CQuilloTask() override;

    bool InitWithParameters(kest::CConsoleArgs* args) override;
    bool Init() override;
    void Update() override;
    // Deletes the implementation; a second stop does nothing.
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool ExecuteCommand(const std::string& line) override;
    bool PauseOnFocusLoss() const override { return true; }
    // The level file of the start comes read: it is not read again.
    void TakeLevelDocument(const std::string& file, LevelDocument document) override;

    CQuilloTaskImpl* GetImpl() const { return myImpl.get(); }

private:
    std::unique_ptr<CQuilloTaskImpl> myImpl;
    std::string myArrivedFile;
    LevelDocument myArrivedDocument;
};

} // namespace quillo

#endif
