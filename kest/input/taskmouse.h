// CTaskMouse ("mouse"): console control of the system cursor and the input
// grab. It does no per-frame work (after Init the kernel keeps it paused);
// its console holds "CursorHide", "CursorShow", "CursorChangeTo" and
// "CaptureInput", reached as namespace lines:
//
//   Mouse::CursorChangeTo( cursor_hand )
//   Mouse::CaptureInput( 1 )
//
// The commands go through the event bridge to the running event task's
// mouse hardware; without one they change nothing and still succeed. The
// task owns its console and commands from Init to Stop. Main thread only.
#ifndef KEST_INPUT_TASKMOUSE_H
#define KEST_INPUT_TASKMOUSE_H

#include "kest/tasks/task.h"
#include "kest/utils/console/consolecommand.h"

#include <string>

namespace kest {

class CConsole;

// Cursor types as the event task's mouse hardware takes them.
enum ECursorType : int
{
    CURSOR_NONE = 0,
    CURSOR_ARROW = 1,
    CURSOR_CROSS = 2,
    CURSOR_TEXT = 3,
    CURSOR_HAND = 4,
    CURSOR_BUSY = 5,
    CURSOR_RESIZE_HORIZONTAL = 6,
    CURSOR_RESIZE_VERTICAL = 7,
    CURSOR_RESIZE_DIAGONAL1 = 8,
    CURSOR_RESIZE_DIAGONAL2 = 9
};

// "cursor_none" .. "cursor_resize_diagonal2", exact; any other text gives 0.
int CursorNameToType(const std::string& name);

class CConsoleCommandCursorHide : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCommandCursorShow : public CConsoleCommand
{
public:
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCommandCursorChangeTo : public CConsoleCommand
{
public:
    static const char* const WRONG_TYPE;
    static const char* const NO_ARGUMENTS;
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CConsoleCommandCaptureInput : public CConsoleCommand
{
public:
    static const char* const NOT_A_NUMBER;
    std::string Execute(CConsoleArgs* args) override;
    std::string ExecuteNoArgs() override;
};

class CTaskMouse : public CTask
{
public:
    CTaskMouse() {}
    ~CTaskMouse() override;

    // Makes the console and the four commands; false (nothing to update).
    bool Init() override;
    void Update() override {}
    // Deletes the console and the commands.
    void Stop() override;
    // Runs the line on the task's console, drops the result; true, also
    // after Stop (the line is then dropped).
    bool ExecuteCommand(const std::string& line) override;

    CConsole* GetConsole() const { return myConsole; }

private:
    void Release();

    CConsole* myConsole = nullptr;
    CConsoleCommandCursorHide* myCmdHide = nullptr;
    CConsoleCommandCursorShow* myCmdShow = nullptr;
    CConsoleCommandCursorChangeTo* myCmdChangeTo = nullptr;
    CConsoleCommandCaptureInput* myCmdCapture = nullptr;
};

} // namespace kest

#endif
