/*
 * Turns console lines into key bindings that later run other console lines. The three commands
 * differ in the down and up flags they pass to BindKeyCommand, which checks the arguments, wraps
 * the line in an event object and hands it to the keyboard singleton. Update lets the keyboard run
 * its queued keys, and a bound event then sends its line to the application's main console, not to
 * the console of the task. Init has to run first, since it makes the console through which the
 * commands are reached.
 */
#include "kest/input/taskkeyboard.h"

#include "kest/application/application.h"
#include "kest/input/keyboard.h"
#include "kest/input/keynames.h"
#include "kest/utils/console/console.h"
#include "kest/utils/string/string.h"

#include <cmath>
#include <climits>
#include <vector>

namespace kest {

namespace {

// The console is looked up on each run, so a binding keeps no console pointer. Without a main
// console the line is dropped.
void RunOnMainConsole(const std::string& line)
{
    if (CConsole* console = CApplicationFactory::GetSingletonPtr()->GetConsole())
        console->Execute(line, false);
}

// A binding of one key.
class CKeyEventCommand : public IKeyEvent
{
public:
    CKeyEventCommand(const std::string& line, bool onDown, bool onUp)
        : myRunsOnUp(onUp), myRunsOnDown(onDown), myLine(line)
    {
    }
    void Execute(int /*key*/) override { RunOnMainConsole(myLine); }
    bool RunsOnKeyUp() const override { return myRunsOnUp; }
    bool RunsOnKeyDown() const override { return myRunsOnDown; }

private:
    bool myRunsOnUp;
    bool myRunsOnDown;
    std::string myLine;
};

// A binding of keys held together: runs only when all of them are down.
class CMultiKeyEventCommand : public CMultiKeyEvent
{
public:
    CMultiKeyEventCommand(const std::vector<int>& keys, const std::string& line, bool onDown,
                          bool onUp)
        : CMultiKeyEvent(keys), myRunsOnUp(onUp), myRunsOnDown(onDown), myLine(line)
    {
    }
    void Execute(int /*key*/) override
    {
        // The call comes for a change of one key, so the whole set is tested here. With "left_ctrl
        // s", pressing s alone gets this far but runs nothing.
        if (AreAllKeysDown()) RunOnMainConsole(myLine);
    }
    bool RunsOnKeyUp() const override { return myRunsOnUp; }
    bool RunsOnKeyDown() const override { return myRunsOnDown; }

private:
    bool myRunsOnUp;
    bool myRunsOnDown;
    std::string myLine;
};

// Truncated toward zero; false for what no int holds.
bool TruncateToInt(double number, int& value)
{
    // NaN would pass the range test below, because its comparisons are both false, and converting
    // it to int is undefined.
    if (!std::isfinite(number)) return false;
    const double truncated = std::trunc(number);
    // Both int limits are exact as doubles. Truncating before comparing lets 2147483647.9 through
    // as 2147483647, while 2147483648 is refused.
    if (truncated < static_cast<double>(INT_MIN) || truncated > static_cast<double>(INT_MAX))
        return false;
    value = static_cast<int>(truncated);
    return true;
}

} // namespace

const char* const CTaskKeyboard::BIND_ERROR =
    "[ERROR] You cannot bind unless you give us something to bind to something\n";

std::string BindKeyCommand(CConsoleArgs* args, bool onDown, bool onUp)
{
    // The size is tested before the type, so argument 1 exists when it is asked for. A number in
    // its place binds nothing.
    if (!args || args->Size() < 2 || !args->IsType(1, CVariable::TYPE_STRING))
        return CTaskKeyboard::BIND_ERROR;
    const std::string line = args->GetString(1);

    int priority = IKeyEvent::DEFAULT_PRIORITY;
    // A priority that is missing, not a number or too large for an int is no error: the default
    // stays. 5.9 counts as 5.
    if (args->Size() > 2 && args->IsType(2, CVariable::TYPE_NUMBER))
    {
        int given = 0;
        if (TruncateToInt(args->GetNumber(2), given)) priority = given;
    }

    CKeyboard* keyboard = CKeyboard::GetSingletonPtr();
    if (!keyboard) return CTaskKeyboard::BIND_ERROR;

    if (args->IsType(0, CVariable::TYPE_NUMBER))
    {
        // A key code; one that no key has (323 is one past the last) binds nothing.
        int key = 0;
        // The range is tested after truncation: 322.9 becomes 322 and binds, -0.5 becomes 0 and
        // binds, -1 is refused.
        if (!TruncateToInt(args->GetNumber(0), key) || key < 0 || key >= KEY_CODE_COUNT)
            return CTaskKeyboard::BIND_ERROR;
        keyboard->AddKeyEvent(key, CKeyEventPtr(new CKeyEventCommand(line, onDown, onUp)), priority);
        return std::string();
    }

    const std::string keyText = args->GetString(0);
    if (keyText.empty()) return CTaskKeyboard::BIND_ERROR;

    // A space anywhere in the text makes it a key set; "escape" takes this branch, "left_ctrl s"
    // the one below.
    if (keyText.find(' ') == std::string::npos)
    {
        keyboard->AddKeyEvent(KeyNameToKeyCode(keyText),
                              CKeyEventPtr(new CKeyEventCommand(line, onDown, onUp)), priority);
        return std::string();
    }

    // Keys held together.
    std::vector<int> keys;
    for (const std::string& name : SplitOutsideQuotes(keyText, " "))
        keys.push_back(KeyNameToKeyCode(name));
    // The keys are passed twice: the event tests them in Execute, and the keyboard needs them to
    // know which key changes call the event.
    keyboard->AddMultiKeyEvent(keys, CKeyEventPtr(new CMultiKeyEventCommand(keys, line, onDown, onUp)),
                               priority);
    return std::string();
}

std::string CTaskKeyboard::CCommandBind::Execute(CConsoleArgs* args)
{
    // Same flags as BindOnDown, so the two commands bind alike.
    return BindKeyCommand(args, true, false);
}

std::string CTaskKeyboard::CCommandBind::ExecuteNoArgs()
{
    return BIND_ERROR;
}

std::string CTaskKeyboard::CCommandBindOnDown::Execute(CConsoleArgs* args)
{
    return BindKeyCommand(args, true, false);
}

std::string CTaskKeyboard::CCommandBindOnDown::ExecuteNoArgs()
{
    return BIND_ERROR;
}

std::string CTaskKeyboard::CCommandBindOnUp::Execute(CConsoleArgs* args)
{
    return BindKeyCommand(args, false, true);
}

std::string CTaskKeyboard::CCommandBindOnUp::ExecuteNoArgs()
{
    return BIND_ERROR;
}

CTaskKeyboard::~CTaskKeyboard()
{
    // Deleted in the body because the commands are members and are destroyed after it; the console
    // is gone before the commands it points to.
    delete myConsole;
}

bool CTaskKeyboard::Init()
{
    // A restarted task gets a fresh console.
    delete myConsole;
    // Replaces the deleted pointer at once, even with null, so the destructor cannot delete the
    // old console again.
    myConsole = CApplicationFactory::GetSingletonPtr()->CreateConsole();
    if (myConsole)
    {
        myConsole->AddCommand("Bind", &myCmdBind);
        myConsole->AddCommand("BindOnDown", &myCmdBindOnDown);
        myConsole->AddCommand("BindOnUp", &myCmdBindOnUp);
    }
    return true;
}

void CTaskKeyboard::Update()
{
    if (CKeyboard* keyboard = CKeyboard::GetSingletonPtr()) keyboard->Update();
}

void CTaskKeyboard::Stop() {}

bool CTaskKeyboard::ExecuteCommand(const std::string& line)
{
    // Before Init there is no console: the line is dropped and the answer is still true.
    if (myConsole) ExecuteReportingErrors(*myConsole, line, "CTaskKeyboard::ExecuteCommand()");
    return true;
}

} // namespace kest
