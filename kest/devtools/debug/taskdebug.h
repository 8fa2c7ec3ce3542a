// CTaskDebug ("debug"): the developer's task. It shows a frames-per-second
// counter at the top left (the main-loop passes of the last second) and
// offers, on a console of its own, "ToggleConsole" (the console window),
// "BanAsserts" (1 bans the assertion dialog, 0 allows it) and "RecordInput"
// / "PlaybackInput" (a file name: record the mouse to it or play it back).
//
//   debug::ToggleConsole()
//   debug::RecordInput( "clicks.txt" )
//
// A new recording device replaces the old one at the task's next update, not
// while the line runs: such a line may come from a replayed click, inside
// the player's own step. Main thread only.
#ifndef KEST_DEVTOOLS_DEBUG_TASKDEBUG_H
#define KEST_DEVTOOLS_DEBUG_TASKDEBUG_H

#include "kest/tasks/task.h"
#include "kest/utils/console/consolecommand.h"
#include "kest/utils/timer/timer.h"

#include <string>

namespace kest {

class CConsole;
class CConsoleWindow;
class CTextSprite;
class CSprite;
class CFont;
namespace zelgui {
class CGuiElement;
}
class ITaskRecordingDeviceImpl;
class CTaskDebug;

class CConsoleCmdToggleConsole : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
    CTaskDebug* myTask = nullptr;
};

class CConsoleCmdBanAsserts : public CConsoleCommand
{
public:
    static const char* const USAGE;
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCmdRecordInput : public CConsoleCommand
{
public:
    static const char* const USAGE;
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
    CTaskDebug* myTask = nullptr;
};

class CConsoleCmdPlaybackInput : public CConsoleCommand
{
public:
    static const char* const USAGE;
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
    CTaskDebug* myTask = nullptr;
};

class CTaskDebug : public CTask
{
public:
    enum EDeviceRequest : int
    {
        DEVICE_NONE = 0,
        DEVICE_RECORD = 1,
        DEVICE_PLAYBACK = 2
    };

    CTaskDebug();
    ~CTaskDebug() override;

    bool Init() override;
    void Update() override;
    void Stop() override;
    bool ExecuteCommand(const std::string& line) override;

    void ToggleConsole();
    // The device is made at the next update (the old one deleted first).
    void RequestDevice(int kind, const std::string& fileName);

    CConsole* GetConsole() const { return myConsole; }
    CConsoleWindow* GetConsoleWindow() const { return myConsoleWindow; }
    CTextSprite* GetFpsText() const { return myFpsText; }
    ITaskRecordingDeviceImpl* GetRecordingDevice() const { return myDevice; }

private:
    void SwapDevice();

    CConsole* myConsole;
    CConsoleWindow* myConsoleWindow;
    CFont* myFont;
    CSprite* myBackdrop;
    CTextSprite* myFpsText;
    zelgui::CGuiElement* myFpsElement;
    int myLastDisplayTime;
    unsigned int myUpdateCount;
    ITaskRecordingDeviceImpl* myDevice;
    int myRequest;
    std::string myRequestFile;
    CTimer myTimer;
};

} // namespace kest

#endif
