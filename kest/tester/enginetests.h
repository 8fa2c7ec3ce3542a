// The engine's own tests, run by the "unittest" task in the order of
// registry.cpp. Each runs a fixed sequence of engine operations and answers 0
// when what it can check held, else a non-zero number naming the step.
#ifndef KEST_TESTER_ENGINETESTS_H
#define KEST_TESTER_ENGINETESTS_H

namespace kest {
namespace tester {

int CSingletonTest();
int CStaticSingletonTest();
int StringTest();
int CArray2DTest();
int CMapHelperTest();
int CMapHelperSortedTest();
int CAnyContainerTest();
int CWeightedVectorTest();
int CStaticArrayTester();
int CTimerTest();
int CColorTest();
int CProfilerTest();
int CXmlTest();
int CSmartPtrTest();
int CCalculatorTest();
int CInfixToPostfixTest();
int CPostfixTest();
int CPostfixAndInfixToPostfix();
int CPostfixSinCosinTest();
int CSSObjectTest();
int CSSObjectSerializeTest();
int SignalSlotTest();
int RandomTest();
int CAveragerTest();
int CStatisticsHelperTest();
int CVector2Test();
int CMathUtilsTest();
int CMathFunctionsTest();
int IsPointInsidePolygonTest();
int CFakeThreadTest();
int CTextSpriteTest();
int CTextureManagerTest();
int CWidgetTest();

// Registers the slot "TestSlot" of the CSSObject tests' class.
void RegisterCSSObjectTesterSlot();

} // namespace tester
} // namespace kest

#endif
