// CUiTask ("ui"): feeds the engine's input to the widgets. As a keyboard,
// mouse and window listener of the event bridge it turns every pointer move,
// button press and release and key press and release into a widget event
// for the desktop; once per pass it runs the desktop's key repeat; and its
// key hook (priority 5, on every key) swallows the keys of bindings of
// priority 5 and above while a widget holds the keyboard focus, so typing
// into a field does not fire them. "PasteText()" types the clipboard's
// printable characters into the focused field.
//
// Its console also builds small desktops from start-up scripts:
//
//   UI::AddButton( ok, 10, 10, 100, 30, "data/gui/button.xml", "quit" )
//   UI::AddCheckbox( sound, 10, 50, 24, 24, "data/gui/checkbox.xml", 1, "" )
//   UI::AddSlider( volume, 10, 90, 200, 24, "data/gui/slider.xml", "" )
//   UI::AddTextInput( name, 10, 130, 300, 24, "data/gui/text_input.xml",
//                     "data/gui/text_cursor.png", "" )
//   UI::AddWindow( tools, 500, 100, 400, 200, "data/gui/background.png" )
//   UI::Report( name )        // logs "UI: name = <value>"
//   UI::Remove( name )
//
// A button runs its line on the main console when clicked, a checkbox and a
// slider on every change, a text field when Return is pressed in it (a
// window reports "open" or "closed" and its rectangle); every
// change of a checkbox or a slider is logged as "UI: <name> = <value>".
//
// Stop deletes the desktop with every widget; the destructor leaves the
// event bridge and the keyboard. Main thread only.
#ifndef KEST_UI_TASK_UITASK_H
#define KEST_UI_TASK_UITASK_H

#include "kest/input/keyevent.h"
#include "kest/tasks/task.h"
#include "kest/ui/event.h"
#include "kest/utils/console/consolecommand.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <map>
#include <memory>
#include <string>

namespace kest {

class CConsole;

// The mouse as the widgets read it.
class CKestToUiMouse : public ui::IMouse
{
public:
    CVector2<int> GetPosition() const override { return CVector2<int>(myX, myY); }
    CVector2<int> GetMovement() const override
    {
        return CVector2<int>(myPreviousX - myX, myPreviousY - myY);
    }
    int GetButtons() const override { return myButtons; }
    void HideCursor() override;
    void ShowCursor() override;
    void SetCursor(int cursor) override;

    void MoveTo(int x, int y)
    {
        myPreviousX = myX;
        myPreviousY = myY;
        myX = x;
        myY = y;
    }
    void Press(int button) { myButtons |= button; }
    void Release(int button) { myButtons &= ~button; }

private:
    int myButtons = 0;
    int myX = 0;
    int myY = 0;
    int myPreviousX = 0;
    int myPreviousY = 0;
};

class CKestToUiKeyboard : public ui::IKeyboard
{
public:
    void OnKeyDown(int) override {}
    void OnKeyUp(int) override {}
};

// The printable characters (32 to 126) of a pasted text, in order.
std::string FilterPastedText(const std::string& text);

// The key hook: does nothing itself, swallows the key while a widget holds
// the keyboard. A part of its own, since a key event's OnKeyDown and a
// keyboard listener's would be one function in one class.
class CUiKeyHook : public IKeyEvent
{
public:
    void Execute(int) override {}
    bool RunsOnKeyUp() const override { return true; }
    bool RunsOnKeyDown() const override { return true; }
    bool ConsumesKey() const override { return !ui::HasKeyboardFocus(nullptr); }
};

class CUiTask : public CTask, public IKeyboardListener, public IMouseListener, public IWindowListener
{
public:
    static constexpr int HOOK_PRIORITY = 5;
    static constexpr const char* PASTE_LINE = "PasteText()";

    CUiTask();
    ~CUiTask() override;

    // Joins the bridge and the keyboard, sizes the desktop 1024 x 768.
    bool Init() override;
    void Update() override;
    // Deletes the desktop and every widget.
    void Stop() override;
    // "PasteText()" exactly, or a command of the task's console.
    bool ExecuteCommand(const std::string& line) override;

    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    void OnResize(int, int) override {}
    void OnFocusChange(bool) override {}

    void PasteText();
    CKestToUiMouse* GetMouseBridge() const { return myMouse.get(); }
    CConsole* GetConsole() const { return myConsole.get(); }
    CUiKeyHook* GetKeyHook() { return &myHook; }

    // The script-built widgets (uicommands.cpp).
    class CWidgetRecord;
    std::string AddWidget(const std::string& kind, CConsoleArgs* args);
    std::string ReportWidget(const std::string& name);
    std::string RemoveWidget(const std::string& name);

private:
    std::unique_ptr<CKestToUiMouse> myMouse;
    std::unique_ptr<CKestToUiKeyboard> myKeyboard;
    std::unique_ptr<CConsole> myConsole;
    std::map<std::string, std::unique_ptr<CConsoleCommand>> myCommands;
    std::map<std::string, std::unique_ptr<CWidgetRecord>> myWidgets;
    CUiKeyHook myHook;
};

} // namespace kest

#endif
