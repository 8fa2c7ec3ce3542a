/*
 * Runs the developer console, an update-rate display and one mouse recording or playback device as
 * a single task. Init registers four file-level command objects with the console; three of them
 * reach the task through a pointer that Init sets and Stop clears, and have nothing to act on
 * without it. The record and playback commands only leave a request, which the next Update turns
 * into a device and starts stepping. Stop releases what Init, the commands and Update have built.
 */
#include "kest/devtools/debug/taskdebug.h"

#include "kest/application/application.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/gfx/sprites/text/textsprite.h"
#include "kest/devtools/debug/recording.h"
#include "kest/input/guielement.h"
#include "kest/ui/console/consolewindow.h"
#include "kest/ui/window.h"
#include "kest/utils/assert/assertion.h"
#include "kest/utils/console/console.h"
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/log/log.h"

#include <cmath>
#include <sstream>

namespace kest {

namespace {

// One command object each for the whole program.
CConsoleCmdToggleConsole theToggleConsole;
// Acts on the global assert ban, so Init gives it no task pointer.
CConsoleCmdBanAsserts theBanAsserts;
CConsoleCmdRecordInput theRecordInput;
CConsoleCmdPlaybackInput thePlaybackInput;

// Returns an empty string so that a command can log its usage text and finish in one return
// statement.
std::string LogError(const char* message)
{
    CLog::GetSingletonPtr()->Error() << message << std::endl;
    return std::string();
}

} // namespace

const char* const CConsoleCmdBanAsserts::USAGE =
    "BanAsserts - command, need atleast on parameter. 1 = ban assert dialog box, 0 = allow assert dialog box.";
const char* const CConsoleCmdRecordInput::USAGE =
    "RecordInput -command, requires atleast one parameter, the file recording is saved to.";
const char* const CConsoleCmdPlaybackInput::USAGE =
    "PlaybackInput -command, requires atleast one parameter, the file recording is saved to.";

std::string CConsoleCmdToggleConsole::Execute(CConsoleArgs*) { return ExecuteNoArgs(); }

std::string CConsoleCmdToggleConsole::ExecuteNoArgs()
{
    if (myTask) myTask->ToggleConsole();
    return std::string();
}

std::string CConsoleCmdBanAsserts::Execute(CConsoleArgs* args)
{
    if (!args) return LogError(USAGE);
    // An empty argument list is ignored silently, while a null one logs the usage text.
    if (args->Empty()) return std::string();
    // A first argument that is no number leaves the ban as it was.
    if (!args->IsType(0, CVariable::TYPE_NUMBER)) return LogError(USAGE);
    // The fraction is dropped before the test: 0.5 becomes 0 and lifts the ban, while 1.9 and -1
    // both set it.
    const double number = std::trunc(args->GetNumber(0));
    SetAssertBan(number != 0.0);
    return std::string();
}

std::string CConsoleCmdBanAsserts::ExecuteNoArgs() { return LogError(USAGE); }

std::string CConsoleCmdRecordInput::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty() || !args->IsType(0, CVariable::TYPE_STRING)) return LogError(USAGE);
    if (myTask) myTask->RequestDevice(CTaskDebug::DEVICE_RECORD, args->GetString(0));
    return std::string();
}

std::string CConsoleCmdRecordInput::ExecuteNoArgs() { return LogError(USAGE); }

std::string CConsoleCmdPlaybackInput::Execute(CConsoleArgs* args)
{
    if (!args || args->Empty() || !args->IsType(0, CVariable::TYPE_STRING)) return LogError(USAGE);
    if (myTask) myTask->RequestDevice(CTaskDebug::DEVICE_PLAYBACK, args->GetString(0));
    return std::string();
}

std::string CConsoleCmdPlaybackInput::ExecuteNoArgs() { return LogError(USAGE); }

CTaskDebug::CTaskDebug()
    : myConsole(nullptr), myConsoleWindow(nullptr), myFont(nullptr), myBackdrop(nullptr),
      myFpsText(nullptr), myFpsElement(nullptr), myLastDisplayTime(0), myUpdateCount(0),
      myDevice(nullptr), myRequest(DEVICE_NONE)
{
}

CTaskDebug::~CTaskDebug()
{
    if (theToggleConsole.myTask == this) Stop();
}

bool CTaskDebug::Init()
{
    // The task initialised last receives the commands; Stop therefore checks each pointer before
    // clearing it.
    theToggleConsole.myTask = this;
    theRecordInput.myTask = this;
    thePlaybackInput.myTask = this;

    // A repeated Init builds a fresh console but keeps the existing display, which is guarded by
    // its own test below.
    delete myConsole;
    myConsole = CApplicationFactory::GetSingletonPtr()->CreateConsole();
    // The factory's result may be null; the task then runs without a console, and ExecuteCommand
    // does nothing.
    if (myConsole)
    {
        myConsole->AddCommand("ToggleConsole", &theToggleConsole);
        myConsole->AddCommand("BanAsserts", &theBanAsserts);
        myConsole->AddCommand("RecordInput", &theRecordInput);
        myConsole->AddCommand("PlaybackInput", &thePlaybackInput);
    }

    if (!myFpsElement)
    {
        myFont = new CFont;
        CSystemFontLoader loader(myFont, std::string());
        myBackdrop = new CSprite(Gfx::NewBuffer(125, 25, CColor<unsigned char>(255, 0, 255, 255)));
        myBackdrop->SetAlpha(128);
        myBackdrop->SetLayer(-5);
        // The text sprite owns font and backdrop from here.
        myFpsText = new CTextSprite(myFont, 75, 20, myBackdrop);
        myFpsText->SetLayer(-6);
        myFpsText->SetParent(CScreenLayer::GetSingletonPtr());
        myFpsElement = new zelgui::CGuiElement(myFpsText);
    }
    // Starts the first counting interval at Init, not at time 0.
    myLastDisplayTime = static_cast<int>(myTimer.GetTime());
    myUpdateCount = 0;
    return true;
}

void CTaskDebug::ToggleConsole()
{
    // The window is built on first use and kept until Stop; later calls only toggle it.
    if (!myConsoleWindow) myConsoleWindow = new CConsoleWindow;
    myConsoleWindow->Toggle();
}

// Only notes the request, because a command may be run by a replayed click, inside the Update of
// the very device that SwapDevice deletes. A second request before the next update replaces the
// first.
void CTaskDebug::RequestDevice(int kind, const std::string& fileName)
{
    myRequest = kind;
    myRequestFile = fileName;
}

void CTaskDebug::SwapDevice()
{
    const int request = myRequest;
    myRequest = DEVICE_NONE;
    // The old device goes before the new one is built, so a player has given the global time back
    // before its successor starts, and two devices never run side by side.
    delete myDevice;
    myDevice = nullptr;
    if (request == DEVICE_RECORD) myDevice = new CRecordMouse(myRequestFile);
    else if (request == DEVICE_PLAYBACK) myDevice = new CPlaybackMouse(myRequestFile);
}

void CTaskDebug::Update()
{
    // Brings the console back in step when its window was closed without going through
    // ToggleConsole().
    if (myConsoleWindow && myConsoleWindow->IsOpen() && myConsoleWindow->GetWindow()->IsClosed())
        myConsoleWindow->Toggle();

    ++myUpdateCount;
    const unsigned now = myTimer.GetTime();
    // The text shows the updates counted since the last display, not divided by the elapsed time:
    // 60 updates within 1000 ms give "Fps: 60".
    if (TimeDiff(now, static_cast<unsigned>(myLastDisplayTime)) >= 1000)
    {
        if (myFpsText)
        {
            std::ostringstream text;
            text << "Fps: " << myUpdateCount;
            myFpsText->SetText(text.str());
        }
        myUpdateCount = 0;
        myLastDisplayTime = static_cast<int>(now);
    }

    // No device is being stepped at this point, so the old one can be deleted; the new one gets
    // its first step right below.
    if (myRequest != DEVICE_NONE) SwapDevice();
    if (myDevice) myDevice->Update();
}

void CTaskDebug::Stop()
{
    // Detaches the commands first, so they no longer reach a task that is being taken apart. The
    // members are nulled as they go, which lets Stop run twice or Init follow it.
    if (theToggleConsole.myTask == this) theToggleConsole.myTask = nullptr;
    if (theRecordInput.myTask == this) theRecordInput.myTask = nullptr;
    if (thePlaybackInput.myTask == this) thePlaybackInput.myTask = nullptr;
    delete myConsoleWindow;
    myConsoleWindow = nullptr;
    // The element holds the text sprite, which owns its font and backdrop.
    delete myFpsElement;
    myFpsElement = nullptr;
    myFpsText = nullptr;
    myBackdrop = nullptr;
    myFont = nullptr;
    delete myConsole;
    myConsole = nullptr;
    // Deleting a player here also puts real time back if its clock is still installed.
    delete myDevice;
    myDevice = nullptr;
    // Drops a request that no update has picked up, so it cannot start a device after a later
    // Init.
    myRequest = DEVICE_NONE;
}

bool CTaskDebug::ExecuteCommand(const std::string& line)
{
    // The outcome of the line is not passed on: the result is true even when there is no console.
    if (myConsole) ExecuteReportingErrors(*myConsole, line, "CTaskDebug::ExecuteCommand()");
    return true;
}

} // namespace kest
