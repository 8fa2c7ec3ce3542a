// The engine tests in their registration order, which is the order of the
// report. One file, so that the order is the same with every compiler and
// linker: within a file, static objects are made in order of definition.
#include "kest/tasks/taskfactory.h"
#include "kest/tester/enginetests.h"
#include "kest/tester/tester.h"
#include "kest/tester/testertask.h"

namespace kest {
namespace tester {
namespace {

// Each of these objects exists for the effect of its constructor, which appends an entry and
// writes a log line, so both the registry and the log are used before main. The arguments are the
// function to call, the name shown in the report and the file named when the test fails. The last
// two are plain text: nothing opens the file, and renaming a function does not change its report
// name. Moving a definition moves its line in the report.
CTester theSingletonTest(&CSingletonTest, "CSingletonTest", "kest/designpatterns/singleton/tests/csingleton_test");
// Names the same file as the entry above. Entries are told apart by position alone, so repeated
// files do no harm.
CTester theStaticSingletonTest(&CStaticSingletonTest, "CStaticSingletonTest",
                               "kest/designpatterns/singleton/tests/csingleton_test");
CTester theStringTest(&StringTest, "StringTest", "kest/utils/string/tests/string_test");
CTester theArray2DTest(&CArray2DTest, "CArray2DTest", "kest/utils/containers/array2d/tests/carray2d_test");
CTester theMapHelperTest(&CMapHelperTest, "CMapHelperTest", "kest/utils/containers/map/tests/cmaphelper_test");
CTester theMapHelperSortedTest(&CMapHelperSortedTest, "CMapHelperSortedTest",
                               "kest/utils/containers/map/tests/cmaphelpersorted_test");
CTester theAnyContainerTest(&CAnyContainerTest, "CAnyContainerTest",
                            "kest/utils/containers/anycontainer/tests/canycontainer_test");
CTester theWeightedVectorTest(&CWeightedVectorTest, "CWeightedVectorTest",
                              "kest/utils/containers/weightedvector/tests/cweightedvectortest");
CTester theStaticArrayTester(&CStaticArrayTester, "CStaticArrayTester",
                             "kest/utils/containers/staticarray/tests/cstaticarray_test");
CTester theTimerTest(&CTimerTest, "CTimerTest", "kest/utils/timer/tests/ctimer_test");
CTester theColorTest(&CColorTest, "CColorTest", "kest/utils/color/tests/ccolor_test");
CTester theProfilerTest(&CProfilerTest, "CProfilerTest", "kest/utils/profiler/tests/cprofiler_test");
CTester theXmlTest(&CXmlTest, "CXmlTest", "kest/utils/xml/tests/xml_tester");
CTester theSmartPtrTest(&CSmartPtrTest, "CSmartPtrTest", "kest/utils/smartptr/tests/csmartptr_test");
CTester theCalculatorTest(&CCalculatorTest, "CCalculatorTest", "kest/utils/calculator/tests/ccalculator_test");
CTester theInfixToPostfixTest(&CInfixToPostfixTest, "CInfixToPostfixTest",
                              "kest/utils/calculator/tests/cinfixtopostfix_test");
// This test and the next two name one file, so when one of them fails it is the test name in the
// report that tells which.
CTester thePostfixTest(&CPostfixTest, "CPostfixTest", "kest/utils/calculator/tests/cpostfix_test");
CTester thePostfixAndInfixToPostfix(&CPostfixAndInfixToPostfix, "CPostfixAndInfixToPostfix",
                                    "kest/utils/calculator/tests/cpostfix_test");
CTester thePostfixSinCosinTest(&CPostfixSinCosinTest, "CPostfixSinCosinTest",
                               "kest/utils/calculator/tests/cpostfix_test");
// The comma operator runs the void function for its effect and then yields true, which gives a
// constant to initialise and so a way to make the call among these definitions. The slot is
// registered while static objects are made, before the "unittest" task can start a test.
const bool theSlotRegistered = (RegisterCSSObjectTesterSlot(), true);
CTester theSSObjectTest(&CSSObjectTest, "CSSObjectTest", "kest/utils/signalslot/tests/cssobject_test");
CTester theSSObjectSerializeTest(&CSSObjectSerializeTest, "CSSObjectSerializeTest",
                                 "kest/utils/signalslot/tests/cssobject_test");
CTester theSignalSlotTest(&SignalSlotTest, "SignalSlotTest", "kest/utils/signalslot/tests/signalslot_test");
CTester theRandomTest(&RandomTest, "RandomTest", "kest/utils/random/tests/random_test");
CTester theAveragerTest(&CAveragerTest, "CAveragerTest", "kest/utils/math/tests/caverager_test");
CTester theStatisticsHelperTest(&CStatisticsHelperTest, "CStatisticsHelperTest",
                                "kest/utils/math/tests/cstatisticshelper_test");
CTester theVector2Test(&CVector2Test, "CVector2Test", "kest/utils/math/tests/cvector2_test");
CTester theMathUtilsTest(&CMathUtilsTest, "CMathUtilsTest", "kest/utils/math/tests/math_utils_test");
// Shares its file text with the entry above, but is a separate function with its own report line.
CTester theMathFunctionsTest(&CMathFunctionsTest, "CMathFunctionsTest", "kest/utils/math/tests/math_utils_test");
CTester thePointInsideTest(&IsPointInsidePolygonTest, "IsPointInsidePolygonTest",
                           "kest/utils/math/tests/point_inside_test");
CTester theFakeThreadTest(&CFakeThreadTest, "CFakeThreadTest", "kest/tasks/tests/cfakethread_test");
CTester theTextSpriteTest(&CTextSpriteTest, "CTextSpriteTest", "kest/gfx/tests/ctextsprite_tester");
CTester theTextureManagerTest(&CTextureManagerTest, "CTextureManagerTest", "kest/gfx/tests/ctexturemanager_tester");
// Ties the task name to CTesterTask and adds no test, so it takes no place in the report. The test
// defined after it is still run, because the list is read when the task starts, not here.
CTaskRegistrar<CTesterTask> theTesterTask("unittest");
// The last of this list; a new test put below it would be reported after it.
CTester theWidgetTest(&CWidgetTest, "CWidgetTest", "kest/ui/tests/cwidget_test");

} // namespace
} // namespace tester
} // namespace kest
