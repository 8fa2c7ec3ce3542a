/*
 * Keeps the list of registered tests, runs them for the log report and compares numbers within
 * tolerances. Registration appends to one shared list; RunTests walks it by index, and a failed
 * test marks the run as failed without stopping it. The comparisons stand apart from the list: a
 * pair of values chooses between whole numbers, floats and doubles by the kinds it holds, while
 * AlmostEqualUlps measures distance in the bits of two floats.
 */
#include "kest/tester/tester.h"

#include "kest/utils/log/log.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kest {
namespace tester {

namespace {
// The shared registry is never deleted; registration objects going at exit
// clear the singleton's pointer, and this one keeps it reachable.
CTester* theRegistry = nullptr;
} // namespace

CTester::CTester(TestFunction function, const std::string& name, const std::string& file)
{
    theRegistry = GetSingletonPtr();
    // Nothing looks for duplicates: a name registered twice gives two entries and two report
    // lines.
    theRegistry->myTests.push_back(CTestEntry{function, name, file});
    *CLog::GetSingletonPtr() << "Registered test: " << name << std::endl;
}

std::string CTester::GetTestName(unsigned i) const { return i < myTests.size() ? myTests[i].myName : std::string(); }

std::string CTester::GetTestFile(unsigned i) const { return i < myTests.size() ? myTests[i].myFile : std::string(); }

int CTester::RunTest(unsigned i) const
{
    // A bad index or null function answers -1, which RunTests counts as a failure like any other
    // non-zero result.
    if (i >= myTests.size() || !myTests[i].myFunction) return -1;
    return myTests[i].myFunction();
}

bool RunTests()
{
    CLog& log = *CLog::GetSingletonPtr();
    const std::string dashes = std::string(66, '-') + " ";
    log << "Kest tester..." << std::endl;
    log << dashes << std::endl;
    log.Indent();
    CTester* tester = CTester::GetSingletonPtr();
    bool allPassed = true;
    for (unsigned i = 0; i < tester->GetNumberOfTests(); ++i) {
        const int result = tester->RunTest(i);
        if (result == 0) {
            log << tester->GetTestName(i) << " [OK]" << std::endl;
            continue;
        }
        allPassed = false;
        log.Error() << tester->GetTestName(i) << " FAILED!" << std::endl;
        log.Error() << " in the file " << tester->GetTestFile(i) << "." << std::endl;
        log << std::endl;
        log.Error() << " on the following test assert: " << tester->GetFailedAssert() << std::endl;
        log.Error() << tester->GetFailedAssertInfo() << std::endl;
    }
    // Pairs with the Indent above; the loop has no early return, so it is always reached.
    log.Unindent();
    log << dashes << std::endl;
    if (allPassed)
        log << "All tests OK" << std::endl;
    else
        log.Error() << "Some of the tests failed miserably" << std::endl;
    log << std::endl;
    return allPassed;
}

bool IsCloseEnough(double a, double b, double absolute, double relative)
{
    const double d = a - b;
    // The absolute limit is strict and the relative one inclusive. For 100 and 101 with limits 0
    // and 0.01, the difference is divided by the larger magnitude, and 1 / 101 is about 0.0099, so
    // they are close.
    if (std::fabs(d) < absolute) return true;
    const double m = std::fabs(a) < std::fabs(b) ? b : a;
    return std::fabs(d / m) <= relative;
}

bool IsCloseEnough(float a, float b, float absolute, double relative)
{
    const float d = a - b;
    if (std::fabs(d) < absolute) return true;
    const float m = std::fabs(a) < std::fabs(b) ? b : a;
    // Divided as floats and widened only for the comparison, so the rounding is that of float.
    const float q = d / m;
    return static_cast<double>(std::fabs(q)) <= relative;
}

// Adding 0.5 before the cut to int turns 2.5 and 2.6 into 3, and 2.4 into 2.
CTestValue::CTestValue(double x)
    : myKind(KIND_DOUBLE), myDouble(x), myFloat(static_cast<float>(x)), myInt(static_cast<int>(x + 0.5))
{
}

CTestValue::CTestValue(float x)
    : myKind(KIND_FLOAT), myDouble(x), myFloat(x), myInt(static_cast<int>(static_cast<double>(x) + 0.5))
{
}

bool CTestValuePair::IsClose(double absolute, double relative) const
{
    // An int on the left ignores both tolerances and compares rounded values; an int on the right
    // alone does not do this.
    if (myLeft.myKind == CTestValue::KIND_INT) return myLeft.myInt == myRight.myInt;
    if (myLeft.myKind == CTestValue::KIND_FLOAT || myRight.myKind == CTestValue::KIND_FLOAT)
        return IsCloseEnough(myLeft.myFloat, myRight.myFloat, static_cast<float>(absolute),
                             static_cast<double>(static_cast<float>(relative)));
    return IsCloseEnough(myLeft.myDouble, myRight.myDouble, absolute, relative);
}

CTestValue MakeDoubleValue(const CTestValue& value)
{
    // Zero keeps its int kind, so on the left of a pair it is still compared as a whole number.
    if (value.myKind == CTestValue::KIND_INT && value.myInt == 0) return value;
    return CTestValue(value.myDouble);
}

namespace {
uint32_t Bits(float x)
{
    uint32_t bits = 0;
    // Copying the bytes reads the bits without breaking the language's aliasing rules.
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
} // namespace

bool IsInfinite(float x) { return (Bits(x) & 0x7FFFFFFFu) == 0x7F800000u; }

bool IsNan(float x) { return (Bits(x) & 0x7F800000u) == 0x7F800000u && (Bits(x) & 0x007FFFFFu) != 0; }

// Answers zero or non-zero, not 0 or 1.
int SignBit(float x) { return static_cast<int>(Bits(x) & 0x80000000u); }

bool AlmostEqualUlps(float a, float b, int maxDistance)
{
    // Must come before the bit distance, where the largest finite float is just one step from
    // infinity.
    if (IsInfinite(a) || IsInfinite(b)) return a == b;
    if (IsNan(a) || IsNan(b)) return false;
    // Lets 0 and -0 be equal, while tiny values of opposite sign are not.
    if (SignBit(a) != SignBit(b)) return a == b;
    // Held in 64 bits so that the subtractions below cannot overflow.
    int64_t ia = static_cast<int32_t>(Bits(a));
    int64_t ib = static_cast<int32_t>(Bits(b));
    if (ia < 0) ia = static_cast<int64_t>(0x80000000LL) - ia;
    if (ib < 0) ib = static_cast<int64_t>(0x80000000LL) - ib;
    const int64_t distance = ia > ib ? ia - ib : ib - ia;
    return distance <= maxDistance;
}

} // namespace tester
} // namespace kest
