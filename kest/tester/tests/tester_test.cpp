/*
 * Checks the tester from outside: the exact report of a run with a failure in it, the tolerance
 * rules of the comparisons, and the engine tests themselves. The report test goes through the
 * shared registry, which offers no way to remove an entry, so its three tests stay registered for
 * the rest of the process. The last test does without the registry and calls the functions from
 * its own table, after preparing the folder they write to.
 */
#include "kest/tester/enginetests.h"
#include "kest/tester/tester.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace kest::tester;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

int Passes() { return 0; }
// Negative, to show that every non-zero answer is a failure, not just a positive one.
int FailsNegative() { return -3; }

} // namespace

TEST(TesterTest, ReportListsEveryTestWithFailuresAndTheSummary)
{
    // Made before the registrations, so that their log lines are caught as well.
    kest_test::CLogCapture log;
    // Registration objects live as long as the program's do.
    static CTester a(&Passes, "Alpha", "kest/a_test");
    // Local statics are made once, in the order control reaches them, so the entries follow this
    // order and running the test again in the same process adds none.
    static CTester b(&FailsNegative, "Beta", "kest/b_test");
    // Repeats the first name on purpose: the report must list both.
    static CTester c(&Passes, "Alpha", "kest/c_test");
    EXPECT_TRUE(log.HasLine("Registered test: Beta\n"));
    EXPECT_FALSE(RunTests());
    const std::vector<std::string> lines = log.Texts();
    // Skips the registration lines, which come before the report.
    const auto start = std::find(lines.begin(), lines.end(), "Kest tester...\n");
    ASSERT_NE(start, lines.end());
    const std::vector<std::string> report(start, lines.end());
    const std::string dashes = std::string(66, '-') + " \n";
    // Compared as a whole, so any other test registered in this program would add a line and break
    // it. The lines about the failed assert end empty because the registry answers empty strings
    // there.
    const std::vector<std::string> expected = {
        "Kest tester...\n", dashes, "Alpha [OK]\n", "Beta FAILED!\n", " in the file kest/b_test.\n", "\n",
        " on the following test assert: \n", "\n", "Alpha [OK]\n", dashes,
        "Some of the tests failed miserably\n", "\n"};
    EXPECT_EQ(report, expected);
    // The list above holds text alone; these check that failures are also logged at error level.
    EXPECT_TRUE(log.Has("Beta FAILED!", kest::LOG_ERROR));
    EXPECT_TRUE(log.Has("failed miserably", kest::LOG_ERROR));
}

TEST(TesterTest, ComparisonsFollowTheirToleranceRules)
{
    // With an int on the left, 2.6 is rounded to 3 and matches even with no tolerance.
    EXPECT_TRUE(CTestValuePair(CTestValue(3), CTestValue(2.6)).IsClose(0, 0));
    // With the double on the left, 0.4 is neither below 0.1 nor, at 0.4 / 3 or about 0.13, within
    // 0.01.
    EXPECT_FALSE(CTestValuePair(CTestValue(2.6), CTestValue(3)).IsClose(0.1, 0.01));
    EXPECT_TRUE(CTestValuePair(CTestValue(2.6), CTestValue(3)).IsClose(0.5, 0));
    EXPECT_TRUE(CTestValuePair(CTestValue(1.0f), CTestValue(1.05)).IsClose(0, 0.1));
    // 0 is not less than 0, and 0 / 0 is not a number, which fails the second comparison too.
    EXPECT_FALSE(IsCloseEnough(0.0, 0.0, 0.0, 0.0));
    EXPECT_TRUE(IsCloseEnough(100.0, 101.0, 0.0, 0.01));
    // 2 / 102 is about 0.0196, above the limit.
    EXPECT_FALSE(IsCloseEnough(100.0f, 102.0f, 0.0f, 0.01));
    EXPECT_EQ(CTestValue(2.5).myInt, 3);
    EXPECT_EQ(MakeDoubleValue(CTestValue(0)).myKind, CTestValue::KIND_INT);
    EXPECT_EQ(MakeDoubleValue(CTestValue(4)).myKind, CTestValue::KIND_DOUBLE);

    // The float directly above 1, so exactly one step away.
    const float next = std::nextafter(1.0f, 2.0f);
    EXPECT_TRUE(AlmostEqualUlps(1.0f, next, 1));
    EXPECT_FALSE(AlmostEqualUlps(1.0f, next, 0));
    EXPECT_TRUE(AlmostEqualUlps(0.0f, -0.0f, 0));
    // Opposite signs are settled before any distance is counted, so a large limit does not help.
    EXPECT_FALSE(AlmostEqualUlps(1e-30f, -1e-30f, 1000000));
    EXPECT_FALSE(AlmostEqualUlps(std::nanf(""), std::nanf(""), 10));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(AlmostEqualUlps(inf, inf, 0));
    EXPECT_FALSE(AlmostEqualUlps(inf, FLT_MAX, 100));
    EXPECT_TRUE(IsInfinite(-inf));
    EXPECT_TRUE(IsNan(std::nanf("")));
    EXPECT_FALSE(IsNan(inf));
    EXPECT_NE(SignBit(-1.0f), 0);
    EXPECT_EQ(SignBit(1.0f), 0);
}

// Each engine test, run here under the sanitizers: they pass, leave their
// object counts where they were and may run twice.
TEST(TesterTest, EngineTestsPassAndCanRunAgain)
{
    kest_test::CTempFolder work;
    ASSERT_TRUE(work.Make());
    // Declared after the temporary folder and so destroyed before it; keep this order.
    kest_test::CWorkingFolder cwd(work.GetPath());
    std::filesystem::create_directories("temp");
    // Done by hand because the functions are called directly here and do not rely on the
    // registration list having made the slot.
    RegisterCSSObjectTesterSlot();
    // Written out by hand, so a new engine test has to be added here as well to be covered.
    const struct { const char* name; TestFunction function; } tests[] = {
        {"CSingletonTest", &CSingletonTest}, {"CStaticSingletonTest", &CStaticSingletonTest},
        {"StringTest", &StringTest}, {"CArray2DTest", &CArray2DTest}, {"CMapHelperTest", &CMapHelperTest},
        {"CMapHelperSortedTest", &CMapHelperSortedTest}, {"CAnyContainerTest", &CAnyContainerTest},
        {"CWeightedVectorTest", &CWeightedVectorTest}, {"CStaticArrayTester", &CStaticArrayTester},
        {"CTimerTest", &CTimerTest}, {"CProfilerTest", &CProfilerTest}, {"CXmlTest", &CXmlTest},
        {"CSmartPtrTest", &CSmartPtrTest}, {"CCalculatorTest", &CCalculatorTest},
        {"CInfixToPostfixTest", &CInfixToPostfixTest}, {"CPostfixTest", &CPostfixTest},
        {"CPostfixAndInfixToPostfix", &CPostfixAndInfixToPostfix},
        {"CPostfixSinCosinTest", &CPostfixSinCosinTest}, {"CSSObjectTest", &CSSObjectTest},
        {"CSSObjectSerializeTest", &CSSObjectSerializeTest}, {"SignalSlotTest", &SignalSlotTest},
        {"RandomTest", &RandomTest}, {"CAveragerTest", &CAveragerTest},
        {"CStatisticsHelperTest", &CStatisticsHelperTest}, {"CMathFunctionsTest", &CMathFunctionsTest},
        {"IsPointInsidePolygonTest", &IsPointInsidePolygonTest}, {"CFakeThreadTest", &CFakeThreadTest},
        {"CTextSpriteTest", &CTextSpriteTest}, {"CWidgetTest", &CWidgetTest},
    };
    // The second round shows up state left behind by the first, such as a changed setting or a
    // widget still alive.
    for (int round = 0; round < 2; ++round) {
        for (const auto& t : tests) {
            // Puts the test's name into a failure message, since all failures come from the same
            // line.
            SCOPED_TRACE(t.name);
            EXPECT_EQ(t.function(), 0);
        }
    }
    EXPECT_TRUE(std::filesystem::exists("temp/test_xml.xml"));
    EXPECT_TRUE(std::filesystem::exists("temp/signal_test.xml"));
    // CTextSpriteTest answers 0 whatever happens to its file, so this is what shows that the file
    // was written.
    EXPECT_TRUE(std::filesystem::exists("temp/textsprite.xml"));
}
