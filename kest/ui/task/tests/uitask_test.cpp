// The UI task: input from the event bridge as widget events, the key hook
// that keeps bindings quiet while a widget holds the keyboard, pasting
// through a fake clipboard, and the widgets a script builds.
#include "kest/ui/task/uitask.h"

#include "kest/platform/clipboard/clipboard.h"
#include "kest/input/keyboard.h"
#include "kest/input/tests/inputtestsupport.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/ui/tests/uitestsupport.h"
#include "kest/ui/textinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Initialised at namespace scope rather than in SetUp, so the call is made before the first test
// creates a task.
kest_test::CTempHome* const theHome = kest_test::TempHome();

using namespace kest;
using namespace kest_ui_test;

// Returns whatever the public member holds, so a test chooses the next paste by assigning to text.
class CFakeClipboard : public IClipboard
{
public:
    std::string GetText() override { return text; }
    std::string text;
};

// Records mouse events with their buttons, and key events with key and character.
class CInputRecorder : public ui::CWidget
{
public:
    // Covers the whole 1024 x 768 desktop, so the pointer positions used in these tests fall on
    // it. The parent owns it, which is why the tests do not delete it.
    explicit CInputRecorder(ui::CWidget* parent) : CWidget(parent, ui::Rect(0, 0, 1024, 768), false, "r", "")
    {
        SetIgnoreEvent(ui::EVENT_FOCUS_GAINED, false);
    }
    void OnMouseEvent(const ui::CMouseEvent& event) override
    {
        // The widget tree makes this event itself when the pointer enters, so it is left out to
        // keep the lists to what the bridge sent.
        if (event.GetType() == ui::EVENT_MOUSE_OVER) return;
        // The event type comes first, then the buttons: "m4 1" is EVENT_MOUSE_DOWN with
        // BUTTON_LEFT.
        seen.push_back("m" + std::to_string(event.GetType()) + " " + std::to_string(event.GetButtons()));
    }
    void OnKeyboardEvent(const ui::CKeyboardEvent& event) override
    {
        // Type, key and character: "k6 97 65" is EVENT_KEY_DOWN of key 97 with the character 'A'.
        seen.push_back("k" + std::to_string(event.GetType()) + " " + std::to_string(event.GetKey()) +
                       " " + std::to_string(event.GetChar()));
    }
    std::vector<std::string> seen;
};

// A binding that counts its runs.
class CCount : public IKeyEvent
{
public:
    void Execute(int) override { ++runs; }
    int runs = 0;
};

// Runs each test against an initialised task whose input comes through the real event bridge,
// while the clipboard is a fake and Record lines are collected in record.
class UiTaskTest : public CUiTest
{
protected:
    void SetUp() override
    {
        CUiTest::SetUp();
        task.reset(new CUiTask);
        ASSERT_TRUE(task->Init());
        SetClipboard(&clipboard);
        record.reset(new kest_input_test::CRecordCommand);
    }
    void TearDown() override
    {
        // The fake belongs to the fixture, so it is taken out before the fixture is destroyed.
        SetClipboard(nullptr);
        // The task may be gone already, as the priority test stops and resets it itself.
        if (task) task->Stop();
        task.reset();
        CUiTest::TearDown();
    }

    ui::CDesktopWidget* TheDesktop() { return CStaticSingleton<ui::CDesktopWidget>::GetSingletonPtr(); }
    std::string Run(const std::string& line) { return task->GetConsole()->Execute(line); }
    void Move(int x, int y) { CEventBridge::GetSingletonPtr()->MouseMove(x, y, 0, 0); }
    void Down(int button) { CEventBridge::GetSingletonPtr()->MouseButtonDown(button); }
    void Up(int button) { CEventBridge::GetSingletonPtr()->MouseButtonUp(button); }
    void ClickAt(int x, int y)
    {
        // Button events carry no position of their own, so the pointer has to be moved first.
        Move(x, y);
        Down(MOUSE_BUTTON_LEFT);
        Up(MOUSE_BUTTON_LEFT);
    }

    std::unique_ptr<CUiTask> task;
    CFakeClipboard clipboard;
    std::unique_ptr<kest_input_test::CRecordCommand> record;
};

TEST_F(UiTaskTest, BridgeEventsBecomeWidgetEvents)
{
    EXPECT_EQ(TheDesktop()->GetRect().w, 1024);
    CInputRecorder* recorder = new CInputRecorder(TheDesktop());
    Move(10, 10);
    Down(MOUSE_BUTTON_LEFT);
    Down(MOUSE_BUTTON_RIGHT);
    Move(13, 8);
    // Previous minus current position: 10 - 13 = -3 across and 10 - 8 = 2 down.
    EXPECT_EQ(task->GetMouseBridge()->GetMovement().x, -3);
    EXPECT_EQ(task->GetMouseBridge()->GetMovement().y, 2);
    Up(MOUSE_BUTTON_RIGHT);
    Up(MOUSE_BUTTON_LEFT);
    Move(14, 8);
    // A press or release names only the button that changed, whereas a move carries all the held
    // ones: left 1 and right 4 give "m1 5".
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"m1 0", "m4 1", "m4 4", "m1 5", "m5 4",
                                                        "m5 1", "m1 0"}));
    recorder->seen.clear();
    // Key events go to the keyboard target and not down the tree, so the recorder has to be made
    // the target.
    ui::SetKeyboardTarget(recorder);
    CEventBridge::GetSingletonPtr()->KeyDown(97, 'a');
    CEventBridge::GetSingletonPtr()->KeyUp(97, 'a');
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"k6 97 97", "k7 97 97"}));
}

TEST_F(UiTaskTest, PasteTypesThePrintableCharacters)
{
    CInputRecorder* recorder = new CInputRecorder(TheDesktop());
    ui::SetKeyboardTarget(recorder);
    clipboard.text = "Ab 1\t\r\n\x7f\xc3\xa9~";
    EXPECT_TRUE(task->ExecuteCommand("PasteText()"));
    // Each character that passes becomes a press and a release. 'A' arrives as key 97, the code of
    // 'a', with character 65, and '~' arrives with key 0. The tab, the line ends, 0x7f and the two
    // bytes above ASCII are dropped.
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"k6 97 65", "k7 97 65", "k6 98 98", "k7 98 98",
                                                        "k6 32 32", "k7 32 32", "k6 49 49", "k7 49 49",
                                                        "k6 0 126", "k7 0 126"}));
    // The length is given because a string built from the bare literal would stop at the zero
    // byte.
    EXPECT_EQ(FilterPastedText(std::string("a\0b", 3)), "ab");

    // Only the exact line; an empty clipboard is still handled.
    recorder->seen.clear();
    EXPECT_FALSE(task->ExecuteCommand("PasteText( )"));
    EXPECT_FALSE(task->ExecuteCommand("pastetext()"));
    clipboard.text.clear();
    EXPECT_TRUE(task->ExecuteCommand("PasteText()"));
    EXPECT_TRUE(recorder->seen.empty());
}

TEST_F(UiTaskTest, PastedTextReachesTheFocusedField)
{
    ui::CTextInputWidget* field = new ui::CTextInputWidget(
        TheDesktop(), ui::Rect(10, 10, 200, 20), false, "f", "", "", true);
    // Goes through the focus, which makes the field the keyboard target as well, unlike the
    // recorder tests that set the target directly.
    TheDesktop()->SetFocus(field);
    clipboard.text = "Hello, World!\n";
    task->PasteText();
    // The newline at the end of the clipboard text was filtered out.
    EXPECT_EQ(field->GetText(), "Hello, World!");
}

TEST_F(UiTaskTest, BindingsFromPriorityFiveAreQuietWhileAWidgetHasTheKeyboard)
{
    CKeyboard* keyboard = CKeyboard::GetSingletonPtr();
    CSmartPtr<IKeyEvent> high(new CCount);
    CSmartPtr<IKeyEvent> five(new CCount);
    CSmartPtr<IKeyEvent> low(new CCount);
    const int key = 290;  // f9, bound by this test only
    keyboard->AddKeyEvent(key, high, 10);
    keyboard->AddKeyEvent(key, five, 5);
    keyboard->AddKeyEvent(key, low, 3);
    // The cast holds because the three bindings passed in are all CCount objects.
    auto runs = [](const CSmartPtr<IKeyEvent>& e) { return static_cast<CCount*>(e.Get())->runs; };
    auto tap = [&]() {
        CEventBridge::GetSingletonPtr()->KeyDown(key, 0);
        CEventBridge::GetSingletonPtr()->KeyUp(key, 0);
        // The counts are read only after the keyboard has had its update.
        keyboard->Update();
    };

    // No widget has the keyboard yet, so this tap runs all three bindings once.
    tap();
    EXPECT_EQ(runs(high), 1);
    EXPECT_EQ(runs(five), 1);

    ui::CTextInputWidget* field = new ui::CTextInputWidget(
        TheDesktop(), ui::Rect(10, 10, 200, 20), false, "f", "", "", true);
    TheDesktop()->SetFocus(field);
    tap();
    EXPECT_EQ(runs(high), 1);
    EXPECT_EQ(runs(five), 1);
    // The low binding has run on both taps, which shows that the second one did reach the keyboard
    // and that the other two were held back by their priority.
    EXPECT_EQ(runs(low), 2);

    // The task gone, its hook is gone: nothing is swallowed any more.
    task->Stop();
    task.reset();
    // Stopping the task deleted the desktop and this field with it, so the pointer is only stored
    // to make the target non-null and must not be dereferenced.
    ui::SetKeyboardTarget(field);  // a stale target: only the hook would ask
    tap();
    EXPECT_EQ(runs(high), 2);
    // Cleared so that no later key event is sent to the deleted field.
    ui::SetKeyboardTarget(nullptr);
}

TEST_F(UiTaskTest, ScriptBuiltWidgetsRunTheirLines)
{
    kest_test::CLogCapture log;
    EXPECT_EQ(Run("AddButton( ok, 10, 10, 100, 30, \"\", \"Record(clicked)\" )"), "");
    EXPECT_EQ(Run("AddCheckbox( sound, 10, 50, 24, 24, \"\", 0, \"Record(toggled)\" )"), "");
    EXPECT_EQ(Run("AddSlider( volume, 100, 100, 200, 20, \"\", \"\" )"), "");
    EXPECT_EQ(Run("AddTextInput( name, 10, 200, 300, 24, \"\", \"\", \"Record(typed)\" )"), "");
    EXPECT_NE(Run("AddButton( broken, 1, 2 )"), "");
    EXPECT_NE(Run("AddButton"), "");

    ClickAt(20, 20);
    ClickAt(15, 55);
    // The slider spans x 100 to 300, so the press at 150 gives (150 - 100) / 200 = 0.25. The move
    // to 400 lies beyond its end and gives 1.
    Move(150, 110);
    Down(MOUSE_BUTTON_LEFT);
    Move(400, 110);
    Up(MOUSE_BUTTON_LEFT);
    // This click gives the field the keyboard; the two letters then fill it and key 13 runs its
    // line.
    ClickAt(20, 210);
    CEventBridge::GetSingletonPtr()->KeyDown(104, 'h');
    CEventBridge::GetSingletonPtr()->KeyDown(105, 'i');
    CEventBridge::GetSingletonPtr()->KeyDown(13, 13);
    // The recorded words follow the order of the clicks and keys above.
    EXPECT_EQ(record->Take(), (std::vector<std::string>{"clicked", "toggled", "typed"}));
    EXPECT_TRUE(log.Has("UI: sound = true\n"));
    EXPECT_TRUE(log.Has("UI: volume = 0.25\n"));
    EXPECT_TRUE(log.Has("UI: volume = 1\n"));
    EXPECT_TRUE(log.Has("UI: name = hi\n"));

    // A password field's text stays out of the log.
    static_cast<ui::CTextInputWidget*>(TheDesktop()->FindByName("name"))->SetPassword(true);
    EXPECT_EQ(Run("Report( name )"), "");
    EXPECT_TRUE(log.Has("UI: name = **\n"));

    EXPECT_EQ(Run("Report( sound )"), "");
    // One line came from the click that ticked the box, the other from this report.
    EXPECT_EQ(log.Count("UI: sound = true\n"), 2);
    EXPECT_EQ(Run("Remove( sound )"), "");
    EXPECT_EQ(TheDesktop()->FindByName("sound"), nullptr);
    EXPECT_NE(Run("Report( sound )"), "");

    // A button whose line removes it.
    struct CRemoveOnce : CConsoleCommand
    {
        std::string ExecuteNoArgs() override { return task->GetConsole()->Execute("Remove( once )"); }
        CUiTask* task = nullptr;
    } removeOnce;
    // A local struct cannot use the members of the enclosing test, so the task is handed in by
    // pointer.
    removeOnce.task = task.get();
    CConsole* main = CApplicationFactory::GetSingletonPtr()->GetConsole();
    main->AddCommand("RemoveOnce", &removeOnce);
    EXPECT_EQ(Run("AddButton( once, 500, 500, 50, 50, \"\", \"RemoveOnce\" )"), "");
    // The button's line deletes the button while its own click is still being handled, so the
    // widget code must not touch it afterwards.
    ClickAt(510, 510);
    // The command lives on this function's stack and has to leave the console before the function
    // returns.
    main->RemoveCommand("RemoveOnce");
    EXPECT_EQ(TheDesktop()->FindByName("once"), nullptr);

    // Lines that are no command of the task are not handled.
    EXPECT_FALSE(task->ExecuteCommand("NoSuchCommand()"));
    EXPECT_TRUE(task->ExecuteCommand("Report( ok )"));
}

// Uses no fixture: the type must be in the factory without this test creating a task.
TEST(UiTaskRegistrationTest, RegisteredAsUi)
{
    const std::vector<std::string> types = CTaskFactory::GetSingletonPtr()->GetTaskTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), "ui"), types.end());
}

} // namespace
