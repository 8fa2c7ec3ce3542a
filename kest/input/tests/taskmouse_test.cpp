// The mouse task: its commands' answers and what reaches the event bridge's
// mouse hardware, a stop and a restart, and the namespace of a started task.
#include "kest/input/taskmouse.h"

#include "kest/application/application.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/eventbridge/eventbridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kest::CConsoleCommandCaptureInput;
using kest::CConsoleCommandCursorChangeTo;
using kest::CTaskMouse;
typedef std::vector<std::string> Calls;

// Stands in for the window's mouse and writes down each call, so a test sees what a command did
// beyond its answer. SetInputGrab is recorded as "grab" or "release".
class CFakeHardware : public kest::IMouseHardware
{
public:
    void ShowCursor() override { calls.push_back("show"); }
    void HideCursor() override { calls.push_back("hide"); }
    void SetCursor(int cursor) override { calls.push_back("cursor " + std::to_string(cursor)); }
    void SetInputGrab(bool grab) override { calls.push_back(grab ? "grab" : "release"); }
    Calls calls;
};

class TaskMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bridge keeps using this object, a member of the fixture, so TearDown clears it
        // before the fixture is destroyed.
        kest::CEventBridge::GetSingletonPtr()->SetMouseHardware(&hardware);
        task.reset(new CTaskMouse);
        // False is no failure here: the console exists afterwards and takes commands.
        EXPECT_FALSE(task->Init());  // nothing to update: parked
        ASSERT_NE(task->GetConsole(), nullptr);
    }
    void TearDown() override { kest::CEventBridge::GetSingletonPtr()->ClearMouseHardware(); }

    CFakeHardware hardware;
    std::unique_ptr<CTaskMouse> task;
};

TEST_F(TaskMouseTest, CommandAnswersAndWhatTheyChange)
{
    struct SCase
    {
        const char* line;
        std::string result;
        Calls calls;
    };
    // The texts are written out instead of being taken from the constants, so the checks below fix
    // the exact wording users see.
    const std::string wrongType = "[ERROR] Could not recognize your cursor type";
    const std::string noArgs = "[ERROR] Needs a parameter to define to what we change our cursor"
                               "( like arrow, cross, text... )";
    const std::string notNumber = "[ERROR] Input need to be of number";
    EXPECT_EQ(CConsoleCommandCursorChangeTo::WRONG_TYPE, wrongType);
    EXPECT_EQ(CConsoleCommandCursorChangeTo::NO_ARGUMENTS, noArgs);
    EXPECT_EQ(CConsoleCommandCaptureInput::NOT_A_NUMBER, notNumber);
    // Command names ignore case but cursor names do not, and an unknown name is no error: it sets
    // cursor 0. Empty brackets count as an argument of the wrong type, no brackets as a missing
    // one. CaptureInput drops the fraction and grabs on anything but 0, so 0.5 and -0.9 release
    // while -1 grabs.
    const SCase cases[] = {
        {"CursorHide", "", {"hide"}},
        {"CursorHide(1, 2)", "", {"hide"}},
        {"CursorShow()", "", {"show"}},
        {"CursorChangeTo(cursor_hand)", "", {"cursor 4"}},
        {"CursorChangeTo(Cursor_Hand)", "", {"cursor 0"}},
        {"CursorChangeTo(hand)", "", {"cursor 0"}},
        {"cursorchangeto(cursor_resize_diagonal2)", "", {"cursor 9"}},
        {"CursorChangeTo(3)", wrongType, {}},
        {"CursorChangeTo()", wrongType, {}},
        {"CursorChangeTo", noArgs, {}},
        {"CaptureInput(1)", "", {"grab"}},
        {"CaptureInput(0.5)", "", {"release"}},
        {"CaptureInput(-1)", "", {"grab"}},
        {"CaptureInput(-0.9)", "", {"release"}},
        {"CaptureInput(99999999999999999999)", "", {"grab"}},
        {"CaptureInput(yes)", notNumber, {}},
        {"CaptureInput()", notNumber, {}},
        {"CaptureInput", notNumber, {}},
    };
    for (const SCase& c : cases)
    {
        // Each row lists only its own calls, and an empty list shows that a refused command never
        // reached the hardware.
        hardware.calls.clear();
        EXPECT_EQ(task->GetConsole()->Execute(c.line), c.result) << c.line;
        EXPECT_EQ(hardware.calls, c.calls) << c.line;
    }
}

TEST_F(TaskMouseTest, CursorNames)
{
    // The position in this array is the expected type, so the order matters: cursor_hand is at 4,
    // the number the hardware gets.
    const char* const names[] = {"cursor_none", "cursor_arrow", "cursor_cross",
                                 "cursor_text", "cursor_hand", "cursor_busy",
                                 "cursor_resize_horizontal", "cursor_resize_vertical",
                                 "cursor_resize_diagonal1", "cursor_resize_diagonal2"};
    for (int type = 0; type < 10; ++type) EXPECT_EQ(kest::CursorNameToType(names[type]), type);
    // 0 is also the type of cursor_none, so the result does not tell an unknown name from that
    // one. In lower case this name would give 1.
    EXPECT_EQ(kest::CursorNameToType("CURSOR_ARROW"), 0);
    EXPECT_EQ(kest::CursorNameToType(""), 0);
}

TEST_F(TaskMouseTest, WithoutHardwareTheCommandsStillSucceed)
{
    kest::CEventBridge::GetSingletonPtr()->ClearMouseHardware();
    EXPECT_EQ(task->GetConsole()->Execute("CursorHide"), "");
    EXPECT_EQ(task->GetConsole()->Execute("CaptureInput(1)"), "");
    EXPECT_TRUE(hardware.calls.empty());
}

TEST_F(TaskMouseTest, StopDropsTheConsoleAndARestartMakesAFreshOne)
{
    kest::CConsole* first = task->GetConsole();
    // The four are CursorHide, CursorShow, CursorChangeTo and CaptureInput. The pointer is not
    // used after Stop, which drops the console.
    EXPECT_EQ(first->GetCommands().size(), 4u);
    task->Stop();
    EXPECT_EQ(task->GetConsole(), nullptr);
    EXPECT_TRUE(task->ExecuteCommand("CursorHide"));  // dropped, still handled
    EXPECT_TRUE(hardware.calls.empty());

    EXPECT_FALSE(task->Init());
    ASSERT_NE(task->GetConsole(), nullptr);
    EXPECT_EQ(task->GetConsole()->GetCommands().size(), 4u);
    EXPECT_TRUE(task->ExecuteCommand("CursorShow"));
    // Only "show" arrives: the CursorHide given while stopped was not saved up for the restart.
    EXPECT_EQ(hardware.calls, (Calls{"show"}));
    EXPECT_FALSE(task->Init());  // a second Init replaces the console
    // Still four and not eight, so the second Init does not add its commands to the existing
    // console.
    EXPECT_EQ(task->GetConsole()->GetCommands().size(), 4u);
}

TEST_F(TaskMouseTest, StartedTaskAnswersItsNamespace)
{
    // This is a second mouse task beside the fixture's own. Both reach the same hardware through
    // the bridge, so its commands show up in the same list.
    ASSERT_TRUE(kest::CTaskFactory::GetSingletonPtr()->StartTask("mouse", "Mouse", 10));
    kest::CConsole* main = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    EXPECT_EQ(main->Execute("Mouse::CursorChangeTo(cursor_cross)"), "");
    EXPECT_EQ(main->Execute("Mouse::CaptureInput(0)"), "");
    EXPECT_EQ(hardware.calls, (Calls{"cursor 2", "release"}));
    kest::CTaskFactory::GetSingletonPtr()->StopTask("Mouse");
    EXPECT_EQ(main->Execute("Mouse::CursorHide"), "");  // stopped: the line is dropped
    // The list was not cleared in between, so being unchanged shows that the line after the stop
    // had no effect, although its answer is the same as for success.
    EXPECT_EQ(hardware.calls, (Calls{"cursor 2", "release"}));
}

} // namespace
