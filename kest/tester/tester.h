// The engine's built-in tester. Engine tests are plain functions registered,
// before main, with one process-wide registry, in the fixed order of
// registry.cpp; starting a task of type "unittest" runs them all once, in that
// order, and writes one report line per test and a summary to the log. A
// test passes by returning 0. The registry also offers number comparisons to
// the tests. Main thread only.
#ifndef KEST_TESTER_TESTER_H
#define KEST_TESTER_TESTER_H

#include "kest/designpatterns/singleton.h"

#include <string>
#include <vector>

namespace kest {
namespace tester {

typedef int (*TestFunction)();

struct CTestEntry
{
    TestFunction myFunction;
    std::string myName;
    std::string myFile;
};

// The shared registry is the static singleton; a global CTester made with the
// registering constructor adds one test to it (its own list stays empty).
class CTester : public CStaticSingleton<CTester>
{
public:
    CTester() {}
    // Adds the test to the shared registry and logs "Registered test: <name>".
    CTester(TestFunction function, const std::string& name, const std::string& file);
    ~CTester() override {}

    unsigned GetNumberOfTests() const { return static_cast<unsigned>(myTests.size()); }
    std::string GetTestName(unsigned i) const;
    std::string GetTestFile(unsigned i) const;
    int RunTest(unsigned i) const;
    // The tests record no assertions: always empty.
    std::string GetFailedAssert() const { return std::string(); }
    std::string GetFailedAssertInfo() const { return std::string(); }

private:
    std::vector<CTestEntry> myTests;
};

// Runs every registered test and writes the report; true when all passed.
bool RunTests();

// Comparisons --------------------------------------------------------------

bool IsCloseEnough(float a, float b, float absolute, double relative);
bool IsCloseEnough(double a, double b, double absolute, double relative);

struct CTestValue
{
    enum EKind { KIND_DOUBLE = 0, KIND_FLOAT = 1, KIND_INT = 2 };

    CTestValue() : myKind(KIND_INT), myDouble(0), myFloat(0), myInt(0) {}
    CTestValue(double x);
    CTestValue(float x);
    CTestValue(int n) : myKind(KIND_INT), myDouble(n), myFloat(static_cast<float>(n)), myInt(n) {}

    int myKind;
    double myDouble;
    float myFloat;
    int myInt;
};

struct CTestValuePair
{
    CTestValuePair() : myFlag(true) {}
    CTestValuePair(const CTestValue& left, const CTestValue& right, bool flag = true)
        : myLeft(left), myRight(right), myFlag(flag)
    {
    }

    bool IsClose(double absolute, double relative) const;

    CTestValue myLeft;
    CTestValue myRight;
    bool myFlag;
};

CTestValue MakeDoubleValue(const CTestValue& value);
bool IsInfinite(float x);
bool IsNan(float x);
int SignBit(float x);
bool AlmostEqualUlps(float a, float b, int maxDistance);

} // namespace tester
} // namespace kest

#endif
