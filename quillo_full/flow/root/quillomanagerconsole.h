// The root task's own console: the "Game::" commands that act on the game as
// a whole (sub-task switches, pop-ups, dropped files, the game options, the
// developer commands) and the option variables a line may set
// ("Game::gameplay_ropeInUse = 0" changes the running game at once). A line
// it does not consume goes on to the sub-task; "EscPressed()" and
// "EnterPressed()" are consumed only while a pop-up is open.
//
// Developer commands (DevCreateThumbnails, DevUpdateLevelMap) run only with
// the debug option runningDebug on. ApplyGameOptions starts the update
// downloader only when the game option automaticUpdates is on (off in the
// shipped defaults).
//
// Main thread only.
#ifndef QUILLO_FLOW_QUILLOMANAGERCONSOLE_H
#define QUILLO_FLOW_QUILLOMANAGERCONSOLE_H

#include "kest/utils/console/console.h"
#include "quillo_full/flow/root/quillomanagertask.h"

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CQuilloManagerTask::CConsoleImpl
{
public:
    explicit CConsoleImpl(CQuilloManagerTask* owner);
    ~CConsoleImpl();

    // True when the line is consumed here.
    bool ExecuteCommand(const std::string& line);

    // The window size that ApplyGameOptions asks for: a height of 0 follows
    // from the width (4:3; 640, 800 and 1024 give 480, 600 and 768).
    static int HeightForWidth(int width, int height);
    // The lines ApplyGameOptions runs, in order; the first one sizes the
    // window, which the root task's start also runs.
    static std::vector<std::string> GameOptionLines();
    static std::string WindowSizeLine();

    kest::CConsole* GetConsole() { return myConsole.get(); }

private:
    void RegisterCommands(CQuilloManagerTask* owner);

    CQuilloManagerTask* myOwner;
    std::vector<std::unique_ptr<kest::CConsoleCommand>> myCommands;
    std::unique_ptr<kest::CConsole> myConsole;
};

} // namespace quillo

#endif
