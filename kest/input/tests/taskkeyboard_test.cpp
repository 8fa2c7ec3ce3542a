// The keyboard task: its commands' answers, and bound lines running on the
// main console when synthetic key events reach the keyboard through the
// event bridge.
#include "kest/input/taskkeyboard.h"

#include "kest/input/keyboard.h"
#include "kest/input/tests/inputtestsupport.h"
#include "kest/tasks/taskfactory.h"
#include "kest/testing/temphome.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

using kest::CTaskKeyboard;
typedef std::vector<std::string> Lines;

// The keyboard singleton keeps every binding for good: each test binds keys
// of its own.
class TaskKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        task.reset(new CTaskKeyboard);
        ASSERT_TRUE(task->Init());
        ASSERT_NE(task->GetConsole(), nullptr);
        record.reset(new kest_input_test::CRecordCommand);
    }

    // Commands are given to the task's own console, while the lines they bind run on the main
    // console. A successful command answers with an empty text.
    std::string Run(const std::string& line) { return task->GetConsole()->Execute(line); }
    void Press(int key) { kest::CEventBridge::GetSingletonPtr()->KeyDown(key, 0); }
    void Release(int key) { kest::CEventBridge::GetSingletonPtr()->KeyUp(key, 0); }
    // Both events reach the keyboard before the one Update that handles them, so a binding to the
    // press still runs although the key is up again by then.
    void Tap(int key)
    {
        Press(key);
        Release(key);
        task->Update();
    }

    std::unique_ptr<CTaskKeyboard> task;
    std::unique_ptr<kest_input_test::CRecordCommand> record;
};

TEST_F(TaskKeyboardTest, CommandAnswers)
{
    const std::string error = CTaskKeyboard::BIND_ERROR;
    // The text is written out here as well, so a change to the constant does not pass unnoticed.
    EXPECT_EQ(error, "[ERROR] You cannot bind unless you give us something to bind to something\n");
    struct SCase
    {
        const char* line;
        bool ok;
    };
    // An unknown key name is accepted because it gives code 0, while a number outside the range of
    // keys is refused. A priority that is not a number, such as nine, does not make the command
    // fail.
    const SCase cases[] = {
        {"Bind", false},
        {"BindOnDown", false},
        {"BindOnUp", false},
        {"Bind()", false},
        {"Bind(f1)", false},
        {"Bind(f1, 5)", false},                     // the line must be a text
        {"Bind(\"\", \"Record(x)\")", false},       // no key
        {"Bind(323, \"Record(x)\")", false},        // one past the last key
        {"Bind(-1, \"Record(x)\")", false},
        {"Bind(99999999999999999999, \"Record(x)\")", false},
        {"BindOnUp(f1)", false},
        {"Bind(f1, \"Record(f1)\")", true},
        {"bind(f1, \"Record(f1)\", 3)", true},      // command names ignore case
        {"BindOnDown(f2, \"Record(f2)\", nine)", true},
        {"BindOnUp(f3, \"Record(f3)\")", true},
        {"Bind(322, \"Record(undo)\")", true},
        {"Bind(no_such_key, \"Record(x)\")", true}, // key code 0
        {"Bind(\"   \", \"Record(x)\")", true},     // a set of no keys
    };
    for (const SCase& c : cases) EXPECT_EQ(Run(c.line), c.ok ? "" : error) << c.line;
}

TEST_F(TaskKeyboardTest, LinesRunByPriorityNewestFirstAmongEquals)
{
    EXPECT_EQ(Run("Bind(escape, \"Record(ten)\")"), "");
    EXPECT_EQ(Run("Bind(escape, \"Record(three)\", 3)"), "");
    EXPECT_EQ(Run("Bind(escape, \"Record(ten newer)\")"), "");
    EXPECT_EQ(Run("Bind(escape, \"Record(minus)\", -2.7)"), "");  // truncated to -2
    Tap(27);
    // Lower numbers run first: -2, then 3, then the two lines without a priority, whose default
    // comes after 3. Of those two the one bound later runs first.
    EXPECT_EQ(record->Take(), (Lines{"minus", "three", "ten newer", "ten"}));
}

TEST_F(TaskKeyboardTest, KeyCodesDownAndUp)
{
    // A key given as a number loses its fraction and is not rounded, so 13.9 means 13 and not 14.
    EXPECT_EQ(Run("Bind(13.9, \"Record(return)\")"), "");  // 13: return
    EXPECT_EQ(Run("BindOnUp(space, \"Record(space up)\")"), "");
    EXPECT_EQ(Run("BindOnDown(space, \"Record(space down)\")"), "");
    Tap(13);
    EXPECT_EQ(record->Take(), (Lines{"return"}));
    Press(32);
    task->Update();
    // The line for the release was bound first but stays quiet here: the two directions are kept
    // apart, and it runs only when the key comes up.
    EXPECT_EQ(record->Take(), (Lines{"space down"}));
    Release(32);
    task->Update();
    EXPECT_EQ(record->Take(), (Lines{"space up"}));
}

TEST_F(TaskKeyboardTest, KeySetRunsWhileItsKeysAreHeldAndHoldsBackLaterBindings)
{
    EXPECT_EQ(Run("Bind(\"left_ctrl s\", \"Record(save)\")"), "");
    EXPECT_EQ(Run("Bind(s, \"Record(s)\", 20)"), "");
    // Without left_ctrl the set is incomplete and holds nothing back, so the binding of s alone
    // runs.
    Tap('s');
    EXPECT_EQ(record->Take(), (Lines{"s"}));

    Press(306);
    Press('s');
    task->Update();
    // The set has the default priority, which comes before 20. Once it has run for this press, the
    // later line for s is skipped.
    EXPECT_EQ(record->Take(), (Lines{"save"}));
    Release('s');
    Release(306);
    task->Update();

    Press('s');
    Press(306);
    task->Update();
    // Events are handled one by one in their order. When s goes down, left_ctrl is not held yet
    // and the single binding runs; the press of left_ctrl then completes the set. One Update gives
    // both lines.
    EXPECT_EQ(record->Take(), (Lines{"s", "save"}));
    Release('s');
    Release(306);
    task->Update();
    EXPECT_TRUE(record->Take().empty());

    // Released keys are not down any more: a set bound to the release never runs.
    EXPECT_EQ(Run("BindOnUp(\"left_alt x\", \"Record(never)\")"), "");
    Press(308);
    Press('x');
    task->Update();
    Release('x');
    Release(308);
    task->Update();
    EXPECT_TRUE(record->Take().empty());
}

TEST_F(TaskKeyboardTest, BindingsOutliveTheTaskAndKeysWaitForAnUpdate)
{
    EXPECT_EQ(Run("Bind(f5, \"Record(f5)\")"), "");
    task->Stop();
    task.reset();
    Press(286);  // f5, with no keyboard task running
    EXPECT_TRUE(record->Take().empty());

    task.reset(new CTaskKeyboard);
    ASSERT_TRUE(task->Init());
    // The press was kept by the keyboard while no task existed. The first Update of the new task
    // picks it up and finds the binding made through the old one.
    task->Update();
    EXPECT_EQ(record->Take(), (Lines{"f5"}));
    Release(286);
    EXPECT_TRUE(task->ExecuteCommand("Bind(f6, \"Record(f6)\")"));
    // f1 is 282, so f6 is 287.
    Tap(287);
    EXPECT_EQ(record->Take(), (Lines{"f6"}));
}

TEST_F(TaskKeyboardTest, BoundLineThatBindsMoreOfTheSameKey)
{
    // The new binding joins from the next press; nothing runs twice meanwhile.
    EXPECT_EQ(Run("Bind(f7, \"Record(first)\")"), "");
    // Bound lines run on the main console, which reaches a keyboard task by its namespace. The
    // fixture's task was made directly and not started under a name, so a second one is started
    // for the line to address.
    EXPECT_EQ(kest::CTaskFactory::GetSingletonPtr()->StartTask("keyboard", "KeyboardB", 10), true);
    // The bound line binds "Record" (which records "(no arguments)") at priority 1.
    EXPECT_EQ(Run("Bind(f7, \"KeyboardB::Bind(f7, Record, 1)\", 20)"), "");
    Tap(288);
    // The line at priority 20 runs after "first" and adds a binding at priority 1, which sorts
    // ahead of both but has to wait for the next press.
    EXPECT_EQ(record->Take(), (Lines{"first"}));
    Tap(288);
    // The added binding now runs first. The line at priority 20 runs again as well and adds
    // another one, which this press does not run either.
    EXPECT_EQ(record->Take(), (Lines{"(no arguments)", "first"}));
}

TEST(TaskKeyboardRegistrationTest, KeyboardAndMouseAreRegisteredAndReachedByNamespace)
{
    const std::vector<std::string> types = kest::CTaskFactory::GetSingletonPtr()->GetTaskTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), "keyboard"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), "mouse"), types.end());

    kest_input_test::CRecordCommand record;
    ASSERT_TRUE(kest::CTaskFactory::GetSingletonPtr()->StartTask("keyboard", "Keyboard", 10));
    kest::CConsole* main = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    EXPECT_EQ(main->Execute("Keyboard::Bind(f9, \"Record(f9)\")"), "");
    kest::CEventBridge::GetSingletonPtr()->KeyDown(290, 0);
    // The test itself calls Update on the started task, since the bound line does not run until a
    // keyboard task is updated.
    kest::CTaskFactory::GetSingletonPtr()->FindTask("Keyboard")->Update();
    EXPECT_EQ(record.Take(), (Lines{"f9"}));
}

} // namespace
