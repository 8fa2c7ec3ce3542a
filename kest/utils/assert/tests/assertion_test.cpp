#include "kest/utils/assert/assertion.h"

#include "kest/platform/dialogs/dialogs.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace kest;

namespace {

// The log writes into the per-user folder: keep it in a fresh temporary one.
const kest_test::CTempHome* const gEnvironment = kest_test::TempHome();

using kest_test::CLogCapture;

// Answers the dialog layer with a button label and keeps what it was shown.
class CAnswerDialog : public IDialogHandler
{
public:
    int Choose(const CChoiceBox& box) override
    {
        boxes.push_back(box);
        for (size_t i = 0; i < box.myButtons.size(); ++i)
            if (box.myButtons[i] == answer) return static_cast<int>(i);
        return box.myNeutral;
    }
    std::string answer = "Continue";
    std::vector<CChoiceBox> boxes;
};

int gAborts = 0;
void CountAbort()
{
    ++gAborts;
}

class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        myPreviousDialog = SetDialogHandler(&dialog);
        myPreviousAbort = SetAssertAbortHook(&CountAbort);
        SetAssertHandler(&ShowAssertDialog);
        SetAssertBan(false);
        gAborts = 0;
    }
    void TearDown() override
    {
        SetDialogHandler(myPreviousDialog);
        SetAssertAbortHook(myPreviousAbort);
        SetAssertHandler(&ShowAssertDialog);
        SetAssertBan(false);
    }

    // One failure at file "table.cpp" and the given line.
    void Fail(int line)
    {
        int value = line;
        AssertFailed("value == 0", "table.cpp", line).Watch("value", value);
    }

    CAnswerDialog dialog;
    CLogCapture log;

private:
    IDialogHandler* myPreviousDialog = nullptr;
    AssertAbortHook myPreviousAbort = nullptr;
};

// What the test handler saw of the record.
struct SSeen
{
    int calls = 0;
    std::string report, file, expression;
    int line = 0;
    std::vector<std::string> watches;  // "const? type name=value"
};
SSeen gSeen;

void RecordingHandler(CAssertRecord* record)
{
    ++gSeen.calls;
    gSeen.report = record->GetReport();
    gSeen.file = record->GetFileName();
    gSeen.expression = record->GetExpression();
    gSeen.line = record->GetLine();
    gSeen.watches.clear();
    for (const CAssertWatch* watch : record->GetWatches())
        gSeen.watches.push_back(std::string(watch->IsConst() ? "const " : "") + watch->GetTypeName() +
                                " " + watch->GetName() + "=" + watch->GetReference()->ToString());
    // The handler may change a non-constant watched variable through it.
    if (!record->GetWatches().empty()) record->GetWatches()[0]->GetReference()->SetFromString("5");
}

TEST_F(AssertTest, RecordAndLogCarryTheWatchedValues)
{
    gSeen = SSeen();
    SetAssertHandler(&RecordingHandler);
    int count = -3;
    const int limit = 10;
    std::string name = "a b";
    AssertFailed("count > 0", "game.cpp", 12).Watch("count", count).Watch("limit", limit).Watch("name", name);

    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(gSeen.file, "game.cpp");
    EXPECT_EQ(gSeen.line, 12);
    EXPECT_EQ(gSeen.expression, "count > 0");
    EXPECT_EQ(gSeen.report,
              "[ERROR] Assertion failed in file: game.cpp at line: 12\n\nExpression: 'count > 0'\n\n");
    const std::vector<std::string> watches = {
        std::string(typeid(int).name()) + " count=-3", std::string("const ") + typeid(int).name() + " limit=10",
        std::string(typeid(std::string).name()) + " name=a b"};
    EXPECT_EQ(gSeen.watches, watches);

    const std::vector<std::string> lines = {
        "[ERROR] Assertion failed in file: game.cpp at line: 12\n", "\n", "Expression: 'count > 0'\n", "\n",
        "Values: count = -3\n", "        limit = 10\n", "        name = a b\n", "        Handled\n"};
    EXPECT_EQ(log.Texts(), lines);

    // No watches: "Handled" closes the "Values: " line.
    log.Clear();
    AssertFailed("false", "game.cpp", 13);
    EXPECT_EQ(gSeen.calls, 2);
    EXPECT_EQ(gSeen.watches.size(), 0u);
    ASSERT_FALSE(log.Texts().empty());
    EXPECT_EQ(log.Texts().back(), "Values: Handled\n");
}

TEST_F(AssertTest, DialogShowsReportAndValues)
{
    int count = -3;
    const float scale = 0.5f;
    AssertFailed("count > 0 && a < b", "game.cpp", 20).Watch("count", count).Watch("scale", scale);

    ASSERT_EQ(dialog.boxes.size(), 1u);
    const CChoiceBox& box = dialog.boxes[0];
    EXPECT_EQ(box.myTitle, "CAssert error");
    const std::vector<std::string> buttons = {"Continue", "Debug", "Abort", "Ignore", "Ignore All", "Send mail"};
    EXPECT_EQ(box.myButtons, buttons);
    EXPECT_EQ(box.myButtons[box.myNeutral], "Continue");
    EXPECT_EQ(box.myMessage,
              "[ERROR] Assertion failed in file: game.cpp at line: 20\n\n"
              "Expression: 'count > 0 && a < b'\n\n"
              "int count = -3\n"
              "const float scale = 0.5\n");
}

TEST_F(AssertTest, ButtonsDecideWhatHappensNext)
{
    struct Case
    {
        const char* answer;
        int aborts;
        bool sameLineAsksAgain;
        bool otherLineAsks;
        const char* logged;
    };
    const Case cases[] = {
        {"Continue", 0, true, true, nullptr},
        {"Debug", 0, true, true, "CAssertDialog::OnButton() - no debugger attached, continuing"},
        {"Abort", 1, true, true, nullptr},
        {"Send mail", 0, true, true, "CAssertDialog::OnButton() - sending mail is not available"},
        {"Ignore", 0, false, true, nullptr},
        {"Ignore All", 0, false, false, nullptr},
    };
    int line = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        SetAssertBan(false);
        gAborts = 0;
        line += 10;
        log.Clear();
        dialog.boxes.clear();
        dialog.answer = c.answer;

        Fail(line);
        ASSERT_EQ(dialog.boxes.size(), 1u);
        EXPECT_EQ(gAborts, c.aborts);
        EXPECT_TRUE(log.Has("Handled"));
        if (c.logged)
        {
            EXPECT_TRUE(log.Has(c.logged));
        }

        dialog.answer = "Continue";
        Fail(line);
        EXPECT_EQ(dialog.boxes.size(), c.sameLineAsksAgain ? 2u : 1u);
        const size_t before = dialog.boxes.size();
        Fail(line + 1);
        EXPECT_EQ(dialog.boxes.size(), before + (c.otherLineAsks ? 1u : 0u));
    }
    EXPECT_TRUE(IsAssertBanned());
}

TEST_F(AssertTest, BanKeepsTheDialogClosedButNotTheLog)
{
    SetAssertBan(true);
    Fail(300);
    EXPECT_TRUE(dialog.boxes.empty());
    EXPECT_TRUE(log.Has("[ERROR] Assertion failed in file: table.cpp at line: 300"));
    EXPECT_TRUE(log.Has("Values: value = 300"));
    EXPECT_TRUE(log.Has("Handled"));

    SetAssertBan(false);
    Fail(300);
    EXPECT_EQ(dialog.boxes.size(), 1u);
}

// The value boxes and "Change" buttons of the watches.
std::vector<std::string> gShown;
void ChangingHandler(CAssertRecord* record)
{
    CAssertDialog dialog(record);
    gShown = {dialog.ChangeValue(0, "42"),        // value box of watch 0
              dialog.ChangeValue(1, " 43xyz"),    // its "Change" button
              dialog.ChangeValue(0, "oops"),      // not a number: unchanged
              dialog.ChangeValue(3, "7"),         // constant: unchanged
              dialog.ChangeValue(4, std::string(300, 'x')),
              dialog.ChangeValue(6, "no such watch"),
              dialog.ChangeValue(-1, "negative")};
    EXPECT_FALSE(dialog.OnButton(7));
}

TEST_F(AssertTest, ChangeSetsTheVariableAndShowsItsValue)
{
    SetAssertHandler(&ChangingHandler);
    int count = 1;
    const int limit = 10;
    std::string text;
    AssertFailed("count == 0", "game.cpp", 40).Watch("count", count).Watch("limit", limit).Watch("text", text);

    EXPECT_EQ(count, 43);
    EXPECT_EQ(text, std::string(255, 'x'));
    const std::vector<std::string> shown = {"42", "43", "43", "10", std::string(255, 'x'),
                                            "no such watch", "negative"};
    EXPECT_EQ(gShown, shown);
}

// A failure inside the handler gets a record of its own.
std::vector<std::string> gHandled;
void NestingHandler(CAssertRecord* record)
{
    if (gHandled.empty() && record->GetFileName() == "outer.cpp")
    {
        int inner = 2;
        AssertFailed("inner", "nested.cpp", 2).Watch("inner", inner);
    }
    gHandled.push_back(record->GetFileName() + ":" + std::to_string(record->GetWatches().size()));
}

TEST_F(AssertTest, FailureInsideTheHandler)
{
    SetAssertHandler(&NestingHandler);
    int outer = 1;
    AssertFailed("outer", "outer.cpp", 1).Watch("outer", outer);
    EXPECT_EQ(gHandled, (std::vector<std::string>{"nested.cpp:1", "outer.cpp:1"}));
    EXPECT_EQ(log.Count("Handled"), 2);
}

TEST_F(AssertTest, OnlyTheFirstScopeRunsTheHandler)
{
    gSeen = SSeen();
    SetAssertHandler(&RecordingHandler);
    int value = 0;
    {
        CAssertScope first = AssertFailed("x", "scopes.cpp", 1);
        first.Watch("value", value);
        CAssertScope second = first;
        second.Watch("late", value);  // the report is still waiting: joins it
    }  // second ends first and runs the handler; first finds nothing left
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.watches.size(), 2u);
}

template <typename T, typename = void>
struct CanWatch : std::false_type {};
template <typename T>
struct CanWatch<T, std::void_t<decltype(std::declval<CAssertScope&>().Watch("v", std::declval<T>()))>>
    : std::true_type {};

TEST(AssertWatch, TemporariesCannotBeWatched)
{
    static_assert(CanWatch<int&>::value, "variables can be watched");
    static_assert(CanWatch<const int&>::value, "constants can be watched");
    static_assert(!CanWatch<int>::value, "a temporary is gone before the handler runs");
    static_assert(!CanWatch<std::string&&>::value, "a temporary is gone before the handler runs");
}

TEST(AssertDeathTest, AbortEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CAnswerDialog dialog;
            dialog.answer = "Abort";
            SetDialogHandler(&dialog);
            SetAssertAbortHook(nullptr);
            int value = 1;
            AssertFailed("value == 0", "abort.cpp", 1).Watch("value", value);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
