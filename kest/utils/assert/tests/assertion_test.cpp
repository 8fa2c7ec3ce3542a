/*
 * Follows a failed assertion from AssertFailed to the log and the installed handler. AssertFailed
 * returns a scope, chained Watch calls add variables to its record, and the handler runs once when
 * the first scope on that record ends. Handlers are plain functions, so those in these tests leave
 * what they saw in globals, which the tests read afterwards. The installed handler outlives a
 * test, so the fixture puts the default back.
 */
#include "kest/utils/assert/assertion.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace kest;

namespace {

// The log writes into the per-user folder: keep it in a fresh temporary one.
const kest_test::CTempHome* const gEnvironment = kest_test::TempHome();

using kest_test::CLogCapture;

class AssertTest : public ::testing::Test
{
protected:
    void SetUp() override { SetAssertBan(false); }
    void TearDown() override
    {
        // TheDefaultHandlerOnlyLogs expects LogAssertOnly without installing it, so a handler left
        // over from another test would make it fail.
        SetAssertHandler(&LogAssertOnly);
        SetAssertBan(false);
    }

    // gtest builds a new fixture object for each test, so each test has its own capture.
    CLogCapture log;
};

// Below the platform layer nobody is asked: the report stays in the log.
TEST_F(AssertTest, TheDefaultHandlerOnlyLogs)
{
    EXPECT_EQ(GetAssertHandler(), &LogAssertOnly);
    int value = 7;
    AssertFailed("value == 0", "table.cpp", 5).Watch("value", value);
    EXPECT_TRUE(log.Has("[ERROR] Assertion failed in file: table.cpp at line: 5"));
    EXPECT_TRUE(log.Has("Values: value = 7"));
    EXPECT_TRUE(log.Has("Handled"));
    EXPECT_EQ(value, 7);
}

// What the test handler saw of the record.
struct SSeen
{
    int calls = 0;
    std::string report, file, expression;
    int line = 0;
    std::vector<std::string> watches;  // "const? type name=value"
};
// Tests that install RecordingHandler assign a fresh SSeen first, because calls only counts up.
SSeen gSeen;

// Copies the watches to text before writing "5" into the first one, so gSeen keeps the old value
// while the variable changes. A test must therefore watch a non-constant variable first.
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
    // The returned scope is a temporary that ends at the semicolon, so the handler has run before
    // the next line. It records count as -3 and then sets it to 5.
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

    // The log shows -3, not the 5 set by the handler. Names after the first are indented by eight
    // blanks, the width of "Values: ".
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

// A failure inside the handler gets a record of its own.
std::vector<std::string> gHandled;
// The file name test lets only the outer failure raise another. The inner scope ends inside the if
// block, so "nested.cpp" is stored before "outer.cpp", and each record still counts one watch.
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
        // The copy shares the record of first, so "late" becomes its second watch. Locals are
        // destroyed in reverse order, which makes second the one that ends first.
        CAssertScope second = first;
        second.Watch("late", value);  // the report is still waiting: joins it
    }  // second ends first and runs the handler; first finds nothing left
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.watches.size(), 2u);
}

template <typename T, typename = void>
struct CanWatch : std::false_type {};
// Chosen only when Watch accepts a T. declval gives an lvalue for int& and an rvalue for plain
// int, so the latter stands for a temporary.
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

} // namespace
