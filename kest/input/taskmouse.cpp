/*
 * Offers four console commands that change the system cursor and the input grab by calling the
 * event bridge. The commands keep no state; the task creates them together with a console in Init
 * and registers each under its name. A line given to ExecuteCommand runs on that console, which
 * calls the matching command. Stop, the destructor and a repeated Init share one clean-up,
 * Release.
 */
#include "kest/input/taskmouse.h"

#include "kest/application/application.h"
#include "kest/utils/console/console.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <cmath>

namespace kest {

namespace {

struct SCursorName
{
    const char* name;
    int type;
};

// A new cursor type needs a row here as well as its enum value, or its name ends up as
// CURSOR_NONE.
const SCursorName CURSOR_NAMES[] = {
    {"cursor_none", CURSOR_NONE},
    {"cursor_arrow", CURSOR_ARROW},
    {"cursor_cross", CURSOR_CROSS},
    {"cursor_text", CURSOR_TEXT},
    {"cursor_hand", CURSOR_HAND},
    {"cursor_busy", CURSOR_BUSY},
    {"cursor_resize_horizontal", CURSOR_RESIZE_HORIZONTAL},
    {"cursor_resize_vertical", CURSOR_RESIZE_VERTICAL},
    {"cursor_resize_diagonal1", CURSOR_RESIZE_DIAGONAL1},
    {"cursor_resize_diagonal2", CURSOR_RESIZE_DIAGONAL2},
};

CEventBridge* Bridge() { return CEventBridge::GetSingletonPtr(); }

} // namespace

int CursorNameToType(const std::string& name)
{
    for (const SCursorName& entry : CURSOR_NAMES)
        if (name == entry.name) return entry.type;
    // The caller cannot tell an unknown name from "cursor_none": "cursor_Hand" gives 0 too, as
    // case counts.
    return CURSOR_NONE;
}

// --- commands ---------------------------------------------------------------

const char* const CConsoleCommandCursorChangeTo::WRONG_TYPE =
    "[ERROR] Could not recognize your cursor type";
const char* const CConsoleCommandCursorChangeTo::NO_ARGUMENTS =
    "[ERROR] Needs a parameter to define to what we change our cursor( like arrow, cross, text... )";
const char* const CConsoleCommandCaptureInput::NOT_A_NUMBER = "[ERROR] Input need to be of number";

std::string CConsoleCommandCursorHide::Execute(CConsoleArgs*)
{
    // Arguments are ignored, so a line with some acts like one without.
    return ExecuteNoArgs();
}

std::string CConsoleCommandCursorHide::ExecuteNoArgs()
{
    Bridge()->HideCursor();
    return std::string();
}

std::string CConsoleCommandCursorShow::Execute(CConsoleArgs*)
{
    return ExecuteNoArgs();
}

std::string CConsoleCommandCursorShow::ExecuteNoArgs()
{
    Bridge()->ShowCursor();
    return std::string();
}

std::string CConsoleCommandCursorChangeTo::Execute(CConsoleArgs* args)
{
    // Only names are taken: the number 4 gets the error text, although it is the value of
    // CURSOR_HAND.
    if (!args || !args->IsType(0, CVariable::TYPE_STRING)) return WRONG_TYPE;
    Bridge()->SetCursor(CursorNameToType(args->GetString(0)));
    return std::string();
}

std::string CConsoleCommandCursorChangeTo::ExecuteNoArgs()
{
    return NO_ARGUMENTS;
}

std::string CConsoleCommandCaptureInput::Execute(CConsoleArgs* args)
{
    if (!args || !args->IsType(0, CVariable::TYPE_NUMBER)) return NOT_A_NUMBER;
    // Truncated toward zero: 0.5 releases the grab.
    const double value = std::trunc(args->GetNumber(0));
    // NaN compares unequal to 0.0, so without the isnan test it would turn the grab on. Negative
    // numbers grab as well: -1 does, -0.5 truncates to zero and releases.
    Bridge()->SetInputGrab(!std::isnan(value) && value != 0.0);
    return std::string();
}

std::string CConsoleCommandCaptureInput::ExecuteNoArgs()
{
    return NOT_A_NUMBER;
}

// --- task -------------------------------------------------------------------

CTaskMouse::~CTaskMouse()
{
    Release();
}

void CTaskMouse::Release()
{
    // The console goes first, as it was given pointers to the commands deleted below.
    delete myConsole;
    // Each pointer is cleared after its delete, which makes a second Release harmless, as when
    // Stop is followed by the destructor.
    myConsole = nullptr;
    delete myCmdHide;
    myCmdHide = nullptr;
    delete myCmdShow;
    myCmdShow = nullptr;
    delete myCmdChangeTo;
    myCmdChangeTo = nullptr;
    delete myCmdCapture;
    myCmdCapture = nullptr;
}

bool CTaskMouse::Init()
{
    Release();  // a restarted task gets a fresh console
    myConsole = CApplicationFactory::GetSingletonPtr()->CreateConsole();
    myCmdHide = new CConsoleCommandCursorHide;
    myCmdShow = new CConsoleCommandCursorShow;
    myCmdChangeTo = new CConsoleCommandCursorChangeTo;
    myCmdCapture = new CConsoleCommandCaptureInput;
    // Without a console the commands still exist but no line can reach them; Release frees them
    // all the same.
    if (myConsole)
    {
        myConsole->AddCommand("CursorHide", myCmdHide);
        myConsole->AddCommand("CursorShow", myCmdShow);
        myConsole->AddCommand("CursorChangeTo", myCmdChangeTo);
        myConsole->AddCommand("CaptureInput", myCmdCapture);
    }
    // False does not mean failure here: the console is ready for ExecuteCommand.
    return false;
}

void CTaskMouse::Stop()
{
    Release();
}

bool CTaskMouse::ExecuteCommand(const std::string& line)
{
    if (myConsole) ExecuteReportingErrors(*myConsole, line, "CTaskMouse::ExecuteCommand()");
    return true;
}

} // namespace kest
