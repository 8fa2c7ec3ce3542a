/*
 * Carries keyboard and mouse events from the event bridge to the desktop and runs a small console
 * of script commands. Init joins the bridge and the keyboard and fills the console; the destructor
 * undoes the joining, while Stop drops only the widgets and the desktop. The mouse handlers keep
 * position and held buttons in myMouse and pass it along with their events, so it has to be
 * updated before the desktop handles them. ExecuteCommand either replays the clipboard through the
 * same key handlers that real keys use, or runs a console command that calls back into the task.
 */
#include "kest/ui/task/uitask.h"
#include "kest/ui/task/widgetrecord.h"

#include "kest/application/application.h"
#include "kest/platform/clipboard/clipboard.h"
#include "kest/input/keyboard.h"
#include "kest/input/keynames.h"
#include "kest/ui/desktop.h"
#include "kest/utils/console/console.h"
#include "kest/utils/string/string.h"

namespace kest {

namespace {

ui::CDesktopWidget* Desktop() { return CStaticSingleton<ui::CDesktopWidget>::GetSingletonPtr(); }

// A command of the task's console that calls back into the task.
class CUiCommand : public CConsoleCommand
{
public:
    // A plain function pointer, so the lambdas in Init must capture nothing; the task reaches them
    // as an argument instead.
    typedef std::string (*Call)(CUiTask* task, CConsoleArgs* args);
    CUiCommand(CUiTask* task, Call call, const char* usage)
        : myTask(task), myCall(call), myUsage(usage)
    {
    }
    std::string Execute(CConsoleArgs* args) override { return myCall(myTask, args); }
    std::string ExecuteNoArgs() override { return myUsage; }

private:
    // Not owned. The task holds this command in myCommands, so the pointer lasts as long as the
    // command does.
    CUiTask* myTask;
    Call myCall;
    const char* myUsage;
};

} // namespace

void CKestToUiMouse::HideCursor() { CEventBridge::GetSingletonPtr()->HideCursor(); }
void CKestToUiMouse::ShowCursor() { CEventBridge::GetSingletonPtr()->ShowCursor(); }
void CKestToUiMouse::SetCursor(int cursor) { CEventBridge::GetSingletonPtr()->SetCursor(cursor); }

std::string FilterPastedText(const std::string& text)
{
    std::string kept;
    for (char c : text)
    {
        // As a signed char, a byte from 128 up turns negative and fails the lower bound on
        // platforms of either char signedness. Control characters fail it too: "a", a newline and
        // "b" give "ab", so a paste sends no Return.
        const signed char s = static_cast<signed char>(c);
        if (s >= 32 && s < 127) kept += c;
    }
    return kept;
}

CUiTask::CUiTask()
    : myMouse(new CKestToUiMouse), myKeyboard(new CKestToUiKeyboard), myConsole(), myCommands(),
      myWidgets(), myHook()
{
}

CUiTask::~CUiTask()
{
    // The keyboard must never call the hook of a task that is gone.
    if (CKeyboard::Exists()) CKeyboard::GetSingletonPtr()->RemoveKeyHook(&myHook);
    // Covers a task destroyed without Stop; after Stop the map is already empty.
    myWidgets.clear();
    myMouse.reset();
    myKeyboard.reset();
    if (!CEventBridge::Exists()) return;  // gone first at program exit
    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    bridge->RemoveWindowListener(this);
    bridge->RemoveMouseListener(this);
    bridge->RemoveKeyboardListener(this);
}

bool CUiTask::Init()
{
    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    bridge->AddKeyboardListener(this);
    bridge->AddMouseListener(this);
    bridge->AddWindowListener(this);
    CKeyboard* keyboard = CKeyboard::GetSingletonPtr();
    keyboard->RemoveKeyHook(&myHook);  // a restarted task hooks in once
    keyboard->AddGlobalKeyEvent(&myHook, HOOK_PRIORITY);
    Desktop()->Resize(1024, 768);

    // On a restart the old console goes before the commands it was given, because AddCommand
    // receives raw pointers to objects that myCommands owns.
    myConsole.reset(CApplicationFactory::GetSingletonPtr()->CreateConsole());
    myCommands.clear();
    // Without a console Init still succeeds: input reaches the widgets, but ExecuteCommand then
    // accepts just the paste line.
    if (myConsole)
    {
        const struct
        {
            const char* name;
            CUiCommand::Call call;
            const char* usage;
        } commands[] = {
            {"AddButton",
             [](CUiTask* t, CConsoleArgs* a) { return t->AddWidget("button", a); },
             "[ERROR] UI::AddButton( name, x, y, w, h, sprite file, line )\n"},
            {"AddCheckbox",
             [](CUiTask* t, CConsoleArgs* a) { return t->AddWidget("checkbox", a); },
             "[ERROR] UI::AddCheckbox( name, x, y, w, h, sprite file, checked, line )\n"},
            {"AddSlider",
             [](CUiTask* t, CConsoleArgs* a) { return t->AddWidget("slider", a); },
             "[ERROR] UI::AddSlider( name, x, y, w, h, sprite file, line )\n"},
            {"AddTextInput",
             [](CUiTask* t, CConsoleArgs* a) { return t->AddWidget("textinput", a); },
             "[ERROR] UI::AddTextInput( name, x, y, w, h, sprite file, cursor file, line )\n"},
            {"AddWindow",
             [](CUiTask* t, CConsoleArgs* a) { return t->AddWidget("window", a); },
             "[ERROR] UI::AddWindow( name, x, y, w, h, background file )\n"},
            {"Report",
             [](CUiTask* t, CConsoleArgs* a) { return t->ReportWidget(a->GetString(0)); },
             "[ERROR] UI::Report( name )\n"},
            {"Remove",
             [](CUiTask* t, CConsoleArgs* a) { return t->RemoveWidget(a->GetString(0)); },
             "[ERROR] UI::Remove( name )\n"},
        };
        for (const auto& c : commands)
        {
            std::unique_ptr<CConsoleCommand>& command = myCommands[c.name];
            command.reset(new CUiCommand(this, c.call, c.usage));
            myConsole->AddCommand(c.name, command.get());
        }
    }
    return true;
}

void CUiTask::Update()
{
    // Stop deletes the desktop, so a later pass must check for it before using it.
    if (ui::CDesktopWidget::Exists()) Desktop()->UpdateKeyRepeat();
}

void CUiTask::Stop()
{
    // The records go first, so that each deletes its own widget while the desktop is still there.
    myWidgets.clear();
    CStaticSingleton<ui::CDesktopWidget>::Delete();
}

// False means the line does not belong to this task and nothing was run. Once the command name is
// known the answer is true even if the command fails, as the error is reported separately.
bool CUiTask::ExecuteCommand(const std::string& line)
{
    if (line == PASTE_LINE)
    {
        PasteText();
        return true;
    }
    if (!myConsole) return false;
    const std::string name = myConsole->ParseCommandName(line);
    if (name.empty() || !myConsole->GetCommand(name)) return false;
    ExecuteReportingErrors(*myConsole, line, "CUiTask::ExecuteCommand()");
    return true;
}

void CUiTask::PasteText()
{
    const std::string text = FilterPastedText(GetClipboard()->GetText());
    for (char c : text)
    {
        // The key code comes from the lower-case name, while the character itself keeps its case:
        // "A" is sent as the key of "a" with the character "A".
        const int key = KeyNameToKeyCode(ToLower(std::string(1, c)));
        SetKeyChar(c);
        OnKeyDown(key);
        // Set again so that the release carries the same character, whatever handling the press
        // did to it.
        SetKeyChar(c);
        OnKeyUp(key);
    }
}

void CUiTask::OnKeyDown(int key)
{
    if (myKeyboard) myKeyboard->OnKeyDown(key);
    // The cast to unsigned char keeps a byte such as 0xE9 at 233 instead of a negative number.
    ui::CKeyboardEvent event(ui::EVENT_KEY_DOWN, key, static_cast<unsigned char>(GetKeyChar()));
    Desktop()->HandleEvent(event);
}

void CUiTask::OnKeyUp(int key)
{
    if (myKeyboard) myKeyboard->OnKeyUp(key);
    ui::CKeyboardEvent event(ui::EVENT_KEY_UP, key, static_cast<unsigned char>(GetKeyChar()));
    Desktop()->HandleEvent(event);
}

void CUiTask::OnMouseMove(int x, int y)
{
    if (!myMouse) return;
    // Comes before the event so that widgets asking the mouse see the new place. GetMovement gives
    // the old position minus the new one: from 10,10 to 15,10 it is -5,0.
    myMouse->MoveTo(x, y);
    ui::CMouseEvent event(ui::EVENT_MOUSE_MOVE, x, y, myMouse->GetButtons(), myMouse.get());
    Desktop()->HandleEvent(event);
}

void CUiTask::OnMouseButtonDown(int button)
{
    if (!myMouse) return;
    // A button event brings no coordinates, so the position of the last move is used.
    const CVector2<int> at = myMouse->GetPosition();
    ui::CMouseEvent event(ui::EVENT_MOUSE_DOWN, at.x, at.y, button, myMouse.get());
    // The event carries just the button that changed; the mouse keeps the mask of those held. With
    // 1 and 2 held the mask is 3, and releasing 1 leaves 2.
    myMouse->Press(button);
    Desktop()->HandleEvent(event);
}

void CUiTask::OnMouseButtonUp(int button)
{
    if (!myMouse) return;
    const CVector2<int> at = myMouse->GetPosition();
    ui::CMouseEvent event(ui::EVENT_MOUSE_UP, at.x, at.y, button, myMouse.get());
    myMouse->Release(button);
    Desktop()->HandleEvent(event);
}

} // namespace kest
