// The built-in tester in the real programs: "unittest" started from a
// start-up script, with a window open, writes its report into the log.
#include "kest/testing/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kest_test::Strings;

// The names stand in the order in which the programs log their registration. The first test
// compares both the registration lines and the report lines with this list entry by entry, so
// adding, renaming or moving an engine test means changing it here too. Its 33 entries are also
// the number the failing-report test counts.
const Strings ENGINE_TESTS = {
    "CSingletonTest", "CStaticSingletonTest", "StringTest", "CArray2DTest", "CMapHelperTest",
    "CMapHelperSortedTest", "CAnyContainerTest", "CWeightedVectorTest", "CStaticArrayTester", "CTimerTest",
    "CColorTest", "CProfilerTest", "CXmlTest", "CSmartPtrTest", "CCalculatorTest", "CInfixToPostfixTest",
    "CPostfixTest", "CPostfixAndInfixToPostfix", "CPostfixSinCosinTest", "CSSObjectTest",
    "CSSObjectSerializeTest", "SignalSlotTest", "RandomTest", "CAveragerTest", "CStatisticsHelperTest",
    "CVector2Test", "CMathUtilsTest", "CMathFunctionsTest", "IsPointInsidePolygonTest", "CFakeThreadTest",
    "CTextSpriteTest", "CTextureManagerTest", "CWidgetTest"};

// Two unittest starts give two reports per run, which both tests below rely on.
const std::string SCRIPT =
    "taskload( opengl )\n"
    "starttask( window, Window, 1000, 1024, 768, 0, 0, 1, \"Quillotopia\" )\n"
    "starttask( event, Event, 5 )\n"
    "starttask( gfx, Gfx, 50 )\n"
    "starttask( unittest )\n"
    "starttask( unittest, Again, 10, CXmlTest, CWidgetTest )\n"
    "quit\n";

// The log lines from "Kest tester..." to the empty line after the summary,
// for each report, without the kind marks, "[ERROR] " and indentation, and
// without what the tests' own operations log.
std::vector<Strings> Reports(const Strings& log)
{
    // Works as a small state machine over the log: inside holds from a header line to the empty
    // line that closes its report, and summary tells whether the line handled just before was a
    // summary line.
    std::vector<Strings> reports;
    bool inside = false;
    bool summary = false;
    for (const std::string& line : log) {
        // The kind mark takes four characters, as in "( ) " or "(d) ". A line no longer than that
        // becomes empty text.
        std::string text = line.size() > 4 ? line.substr(4) : std::string();
        // Cut before the indentation, so that blanks behind the mark still count as indentation:
        // "[ERROR]   x" ends up as "x".
        if (text.rfind("[ERROR] ", 0) == 0) text = text.substr(8);
        // The test lines are indented one level (two blanks).
        if (text.rfind("  ", 0) == 0) text.erase(0, 2);
        if (text == "Kest tester...") {
            reports.emplace_back();
            inside = true;
            summary = false;
        }
        // Lines before the first header are dropped here, which also guarantees that
        // reports.back() has an entry to work on.
        if (!inside || text.find("Unable to open xml-file") != std::string::npos) continue;
        reports.back().push_back(text);
        // Uses summary as the previous line left it, so this check has to stay ahead of the
        // assignment below. The empty line after "All tests OK" is kept and closes the report,
        // while the empty line inside a failure block does not.
        if (summary && text.empty()) inside = false;
        summary = text == "All tests OK" || text == "Some of the tests failed miserably";
    }
    return reports;
}

Strings Registrations(const Strings& log)
{
    Strings names;
    const std::string mark = "( ) Registered test: ";
    for (const std::string& line : log)
        if (line.rfind(mark, 0) == 0) names.push_back(line.substr(mark.size()));
    return names;
}

} // namespace

TEST(UnittestProgramTest, EachStartWritesTheFullReportInRegistrationOrder)
{
    // A failed ASSERT leaves the whole test function, so the second program is not run if the
    // first one exits badly.
    for (const char* program : {QUILLO_OPENGL_PATH, QUILLO_FULL_PATH}) {
        SCOPED_TRACE(program);
        kest_test::CProgramRun run("quillo_unittest_test");
        ASSERT_TRUE(run.Make());
        // The folder has to exist before the program starts, because the files checked at the end
        // are written into it.
        std::filesystem::create_directories(run.Path("temp"));
        run.Write("temp/test_sprite.xml", "<Sprite><integer>3</integer><vector>1</vector><list>a</list></Sprite>\n");
        const kest_test::SProgramResult result = run.RunScriptWithWindow(program, SCRIPT);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(Registrations(result.log), ENGINE_TESTS);
        EXPECT_TRUE(result.Has("(d) Registered task: unittest"));

        // With 33 names this makes 38 entries. The rule lines keep their trailing blank because
        // Reports trims only the front of a line.
        Strings expected = {"Kest tester...", std::string(66, '-') + " "};
        for (const std::string& name : ENGINE_TESTS) expected.push_back(name + " [OK]");
        expected.push_back(std::string(66, '-') + " ");
        expected.push_back("All tests OK");
        expected.push_back("");
        // The second start (with arguments, which change nothing) reports again.
        EXPECT_EQ(Reports(result.log), (std::vector<Strings>{expected, expected}));

        const std::string xml = kest_test::ReadText(run.Path("temp/test_xml.xml"));
        EXPECT_NE(xml.find("<Sprite>"), std::string::npos);
        EXPECT_NE(xml.find("attribute4"), std::string::npos);
        EXPECT_NE(kest_test::ReadText(run.Path("temp/signal_test.xml")).find("target=\"test1\""),
                  std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(run.Path("temp/textsprite.xml")));
    }
}

TEST(UnittestProgramTest, AFailingTestGivesTheFailureLinesAndTheSummary)
{
    kest_test::CProgramRun run("quillo_unittest_test");
    ASSERT_TRUE(run.Make());
    // No "temp/" folder: the file tests only log, and still pass.
    const kest_test::SProgramResult result = run.RunScriptWithWindow(QUILLO_TESTTASKS_PATH, SCRIPT);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::vector<Strings> reports = Reports(result.log);
    ASSERT_EQ(reports.size(), 2u);
    const Strings& report = reports[0];
    const auto failed = std::find(report.begin(), report.end(), "CFailingTest FAILED!");
    ASSERT_NE(failed, report.end());
    // Makes sure the three lines read after the failure line exist before they are dereferenced.
    ASSERT_LT(failed + 4, report.end());
    EXPECT_EQ(*(failed + 1), " in the file quillo_full/programs/tests/testtasks.");
    EXPECT_EQ(*(failed + 2), "");
    EXPECT_EQ(*(failed + 3), " on the following test assert: ");
    // The last entry is the empty line that closed the report, so the summary is the one before
    // it.
    EXPECT_EQ(report[report.size() - 2], "Some of the tests failed miserably");
    // The engine tests still pass beside the failing one. The size check keeps l.size() - 5 from
    // wrapping around on short lines.
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& l) { return l.size() > 5 && l.substr(l.size() - 5) == " [OK]"; }),
              33);
    EXPECT_FALSE(result.With("Unable to open xml-file: temp/test_sprite.xml").empty());
}
