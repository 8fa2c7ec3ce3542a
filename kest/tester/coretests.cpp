// Engine tests of design patterns, containers, strings, timers, the profiler,
// smart pointers, the calculator, random numbers, statistics, math and fake
// threads.
#include "kest/tester/enginetests.h"

#include "kest/designpatterns/singleton.h"
#include "kest/tasks/fakethread.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/calculator/calculator.h"
#include "kest/utils/calculator/infixtopostfix.h"
#include "kest/utils/calculator/postfix.h"
#include "kest/utils/containers/array2d.h"
#include "kest/utils/containers/maphelper.h"
#include "kest/utils/containers/staticarray.h"
#include "kest/utils/containers/weightedvector.h"
#include "kest/utils/math/geometry.h"
#include "kest/utils/math/statistics.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/profiler/profiler.h"
#include "kest/utils/random/random.h"
#include "kest/utils/smartptr/smartptr.h"
#include "kest/utils/string/string.h"
#include "kest/utils/timer/timer.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kest {
namespace test {

// The counter starts at 1, and the test raises it before Delete(), so reading 1 afterwards proves
// that a new object was built.
class CSingletonTest : public CSingleton<CSingletonTest>
{
public:
    int myCounter = 1;
};

// The same probe for the static variant, whose test expects Delete() to bring back the starting
// value too.
class CStaticSingletonTest : public CStaticSingleton<CStaticSingletonTest>
{
public:
    int myCounter = 1;
};

// Counts its living objects: both constructors add one and the destructor takes one off, while
// assignment replaces a value without changing the count. A container that loses or doubles an
// element shows up as a difference in theLive.
class CStaticArrayTestObject
{
public:
    CStaticArrayTestObject() { ++theLive; }
    CStaticArrayTestObject(const CStaticArrayTestObject& other) : myValue(other.myValue) { ++theLive; }
    CStaticArrayTestObject& operator=(const CStaticArrayTestObject& other) = default;
    ~CStaticArrayTestObject() { --theLive; }

    int myValue = 0;
    static inline int theLive = 0;
};

class CProfileTestHandler : public IProfileHandler
{
public:
    // The old handler is read before this one is installed, and the destructor puts it back.
    // Handlers of this kind must therefore be destroyed in the reverse order of their creation.
    CProfileTestHandler() : myPrevious(GetProfileHandler()) { SetProfileHandler(this); }
    ~CProfileTestHandler() override { SetProfileHandler(myPrevious); }

    // The line number doubles as the returned handle, so no table of open sections is needed.
    int Begin(const std::string&, int number, const std::string&, const std::string&) override
    {
        myLastBegunLine = number;
        return number;
    }
    void End(int, int, unsigned elapsedMs) override { myLastReportedTime = static_cast<int>(elapsedMs); }

    std::string myFile;
    int myLine = 0;
    std::string myFunction;
    std::string myText;
    int myLastBegunLine = 0;
    int myLastReportedTime = 0;
    int myTotal = 0;

private:
    IProfileHandler* myPrevious;
};

// Shows through theLive whether a smart pointer freed its object. The implicit copy constructor
// does not count, so these objects are made with new and shared by pointer rather than copied.
class PointerTest
{
public:
    explicit PointerTest(int value) : myValue(value) { ++theLive; }
    ~PointerTest() { --theLive; }

    int myValue;
    static inline int theLive = 0;
};

} // namespace test

namespace tester {

namespace {

// A failed check answers the number of its step.
#define KEST_CHECK(step, condition) \
    do {                            \
        if (!(condition)) return step; \
    } while (false)

// Has a resolution of one second, so two seedings within the same second start the same random
// sequence.
unsigned Now() { return static_cast<unsigned>(std::time(nullptr)); }

// Decoding gives the numbers back followed by one extra 0.
bool RoundTrips(const std::vector<unsigned>& numbers)
{
    // For example {94, 94} has to come back as {94, 94, 0}; the size and the last element are
    // tested before the extra 0 is dropped for the comparison.
    std::vector<unsigned> back = CompactStringToIntegers(IntegersToCompactString(numbers));
    if (back.size() != numbers.size() + 1 || back.back() != 0) return false;
    back.pop_back();
    return back == numbers;
}

} // namespace

int CSingletonTest()
{
    test::CSingletonTest::GetSingletonPtr()->myCounter += 1;
    // Deleting first makes the test repeatable: an earlier run leaves an instance with counter 2,
    // which goes here before the fresh one is read.
    test::CSingletonTest::Delete();
    test::CSingletonTest* fresh = test::CSingletonTest::GetSingletonPtr();
    KEST_CHECK(1, fresh && fresh->myCounter == 1);
    fresh->myCounter += 1;
    return 0;
}

int CStaticSingletonTest()
{
    test::CStaticSingletonTest::GetSingletonPtr()->myCounter += 1;
    test::CStaticSingletonTest::Delete();
    test::CStaticSingletonTest* fresh = test::CStaticSingletonTest::GetSingletonPtr();
    KEST_CHECK(1, fresh && fresh->myCounter == 1);
    fresh->myCounter += 1;
    return 0;
}

// Answers 0 on success or the step number of the first failed check, as the other tests here do;
// the numbered sections below group several such steps.
int StringTest()
{
    // 1. compact integer texts
    std::string printable;
    // Covers the 95 characters from space to tilde. The text is decoded and encoded again to
    // exercise both directions on arbitrary input, without comparing the result.
    for (char c = ' '; c <= '~'; ++c) printable += c;
    const std::vector<unsigned> fromText = CompactStringToIntegers(printable);
    IntegersToCompactString(fromText);
    // Round brackets matter here: they give ten elements of 94, where braces would give the two
    // elements 10 and 94.
    const std::vector<unsigned> nineFour(10, 94u);
    KEST_CHECK(1, RoundTrips(nineFour));
    // The drawn numbers change with the time, so a failure at step 2 may not come back on the next
    // run.
    std::srand(Now());
    std::vector<unsigned> drawn;
    // The code spends one character per 94 of a number: keep them small.
    for (int i = 0; i < 100; ++i) drawn.push_back(static_cast<unsigned>(std::rand() % 10000));
    KEST_CHECK(2, RoundTrips(drawn));

    // 2. splitting
    std::string bars, foobars, unsignedBars, unsignedFoobars;
    for (int i = 0; i < 100; ++i) {
        bars += std::to_string(i) + "|";
        foobars += std::to_string(i) + "foobar";
        unsignedBars += std::to_string(static_cast<unsigned>(i)) + "|";
        unsignedFoobars += std::to_string(static_cast<unsigned>(i)) + "foobar";
    }
    // The text ends with a separator, yet 100 pieces are expected: "0|1|" counts as two, with no
    // empty piece after the last bar.
    KEST_CHECK(3, Split(bars, "|").size() == 100);
    KEST_CHECK(4, Split(foobars, "foobar").size() == 100);
    // The separator matches at index 3, with false starts at the 1 of index 0 and of index 5.
    // These calls exercise the splitting and do not compare its pieces.
    Split("10212102", "12");
    SplitMax("10212102", "12", 2);
    SplitMax(unsignedBars, "|", 50);
    SplitMax(unsignedFoobars, "foobar", 50);

    // 3. white space
    KEST_CHECK(5, Trim("  data/gfx/menu/buttons/play/normal\t ") == "data/gfx/menu/buttons/play/normal");
    std::srand(Now());
    // Arrangement 0 puts the blanks in front, 1 behind and 2 on both sides.
    for (int arrangement = 0; arrangement < 3; ++arrangement) {
        std::string blanks, words, padded;
        for (int round = 0; round < 100; ++round) {
            const int n = std::rand() % 100;
            // Even lengths give tabs and odd ones spaces, so the padding mixes both in runs of up
            // to 99; a length of 0 adds nothing.
            blanks.append(static_cast<size_t>(n), n % 2 == 0 ? '\t' : ' ');
        }
        for (int i = 0; i < 100; ++i) words += "foo barfoo\tbar";
        if (arrangement == 0) padded = blanks + words;
        if (arrangement == 1) padded = words + blanks;
        if (arrangement == 2) padded = blanks + words + blanks;
        // The words begin and end with letters, so the blanks and the tabs between them must
        // survive while the padding goes.
        KEST_CHECK(6, Trim(padded) == Trim(words));
    }

    // 4. and 5. texts with quotes and Latin-1 letters, and a number text
    for (int i = 0; i < 2; ++i) {
        // Written as escapes, the Latin-1 bytes do not depend on the encoding of the source. Each
        // escape has to be followed by something other than a hex digit, which would be read as
        // part of it.
        const std::string quoted = "\"abcdefghiklmopqrstuvxyz\xE5\xE4\xF6\"";
        (void)quoted;
    }
    const std::string number("-123456789.0");
    (void)number;
    return 0;
}

int CArray2DTest()
{
    CArray2D<int> first;
    first.Resize(10, 11);
    first.Set(1, 2, 3);
    // Column 1 and row 2 lie inside the 10 by 11 array; indices count from 0.
    KEST_CHECK(1, first.At(1, 2) == 3);
    CArray2D<int> second;
    second.Resize(10, 10);
    for (int i = 0; i < 10; ++i) second.Set(i, i, 7);
    // Grows the width, then the height, then shrinks both below the filled diagonal, so elements
    // are moved as well as dropped. The check that follows looks at the final size.
    second.Resize(20, 10);
    second.Resize(20, 20);
    second.Resize(5, 5);
    KEST_CHECK(2, second.GetWidth() == 5 && second.GetHeight() == 5);
    return 0;
}

namespace {

template <typename Map>
int MapSequence()
{
    // The three values differ, so a map that orders by pointee has a definite order for them: b,
    // a, c.
    int a = 1, b = 0, c = 3;
    Map map;
    map.Insert(1, &a);
    map.Insert(2, &b);
    map.GetList(1);
    map.GetList(2);
    map.Insert(1, &c);
    map.GetList(1);
    map.GetList(2);
    map.Remove(1, &a);
    // This value was never stored under key 1. Such removals, like the repeated ones below, must
    // leave the map as it is.
    map.Remove(1, &b);
    map.Remove(1, &c);
    map.Remove(2, &b);
    map.Remove(2, &b);
    map.Remove(1, &a);
    map.Remove(2, &c);
    KEST_CHECK(1, map.GetList(1).empty() && map.GetList(2).empty());

    // The sorted map orders by pointee, so its second sequence holds pointers.
    int values[6] = {0, 1, 2, 3, 4, 5};
    // Chosen at compile time. The plain map can also hold bare integers, so it repeats the
    // sequence with them and returns before the pointer version.
    if constexpr (std::is_same<Map, CMapHelper<int, int*>>::value) {
        CMapHelper<int, int> ints;
        ints.Insert(1, 1);
        ints.Remove(1, 1);
        ints.Insert(1, 1);
        // Value 1 is present and 2 to 5 are not, so removal by value is tried both with and
        // without a match.
        for (int v = 1; v <= 5; ++v) ints.RemoveValue(v);
        KEST_CHECK(2, ints.GetList(1).empty());
        return 0;
    }
    Map ints;
    ints.Insert(1, &values[1]);
    ints.Remove(1, &values[1]);
    ints.Insert(1, &values[1]);
    for (int v = 1; v <= 5; ++v) ints.RemoveValue(&values[v]);
    KEST_CHECK(2, ints.GetList(1).empty());
    return 0;
}

} // namespace

int CMapHelperTest() { return MapSequence<CMapHelper<int, int*>>(); }

int CMapHelperSortedTest()
{
    const int result = MapSequence<CMapHelperSorted<int, int*>>();
    if (result) return result;
    int ten = 10, fifteen = 15, five = 5;
    CMapHelperSorted<int, int*> sorted;
    sorted.Insert(0, &ten);
    sorted.Insert(0, &fifteen);
    sorted.Insert(0, &five);
    // Three values under one key must all be kept, although 5 arrives last and sorts first.
    KEST_CHECK(3, sorted.GetList(0).size() == 3);
    return 0;
}

namespace {
// Despite the default value it is an aggregate, from C++14 on, so CAnyTestValue{5} needs no
// constructor.
struct CAnyTestValue
{
    int myValue = 0;
};
} // namespace

int CAnyContainerTest()
{
    // An empty container must answer questions about its type and text too; the assignment of an
    // empty one below returns to this state and asks again.
    CAnyContainer container;
    container.GetTypeName();
    container.ToString();
    container = 1;
    KEST_CHECK(1, CAnyContainerCast<int>(container) == 1);
    container = 2u;
    KEST_CHECK(2, CAnyContainerCast<unsigned>(container) == 2u);
    container = std::string("pencil");
    KEST_CHECK(3, CAnyContainerCast<std::string>(container) == "pencil");
    container = CAnyContainer();
    container.GetTypeName();
    container.ToString();
    container = CAnyContainer::MakeWith(CAnyTestValue{5});
    KEST_CHECK(4, CAnyContainerCast<CAnyTestValue>(container).myValue == 5);

    // Form 0 stores the integer 1 and form 1 the text "1"; the casts below must give the same
    // answers for both, so numbers are read out of text and text is made from numbers.
    for (int form = 0; form < 2; ++form) {
        CAnyContainer value;
        if (form == 0)
            value = 1;
        else
            value = std::string("1");
        KEST_CHECK(5, CAnyContainerCast<int>(value) == 1);
        KEST_CHECK(6, CAnyContainerCast<unsigned>(value) == 1u);
        KEST_CHECK(7, CAnyContainerCast<float>(value) == 1.f);
        KEST_CHECK(8, CAnyContainerCast<double>(value) == 1.0);
        KEST_CHECK(9, CAnyContainerCast<short>(value) == 1);
        KEST_CHECK(10, CAnyContainerCast<long>(value) == 1);
        KEST_CHECK(11, CAnyContainerCast<bool>(value));
        KEST_CHECK(12, CAnyContainerCast<std::string>(value) == "1");
        // Neither an integer nor a text holds this type. The cast has to get through without
        // stopping the test; its answer is not compared.
        CAnyContainerCast<CAnyTestValue>(value);
    }
    const CAnyContainer one(1);
    const CAnyContainer two(std::string("2"));
    std::vector<CAnyContainer> list;
    list.push_back(CAnyContainer(0));
    list.push_back(CAnyContainer(std::string("1")));
    list.push_back(CAnyContainer(2));
    list.push_back(CAnyContainer::MakeWith(CAnyTestValue{3}));
    KEST_CHECK(13, CAnyContainerCast<int>(list[2]) == 2);
    return 0;
}

int CWeightedVectorTest()
{
    CWeightedVector<std::string> names;
    names.Add("Veikko", 5);
    names.Add("ink", 1);
    names.Add("Virtanen", 5);
    // Find() takes a position on the running sum of the weights: with 5, 1 and 5 the first entry
    // covers 0 to 4, "ink" covers 5 and the last one 6 to 10.
    CWeightedVector<std::string>::iterator found = names.Find(5);
    KEST_CHECK(1, found != names.end() && found->second.item == "ink");
    found->second.weight = 5;
    // The weight was written straight through the iterator, so the sums are rebuilt afterwards.
    names.Recalculate();
    names.Clear();
    KEST_CHECK(2, names.Empty());
    return 0;
}

int CStaticArrayTester()
{
    // The count is shared by the whole program, so the test compares with its starting value
    // rather than with 0.
    const int live = test::CStaticArrayTestObject::theLive;
    {
        auto* first = new CStaticArray<test::CStaticArrayTestObject, 5>;
        for (int i = 0; i < 5; ++i) (*first)[i].myValue = i;
        auto* second = new CStaticArray<test::CStaticArrayTestObject, 5>(*first);
        auto* third = new CStaticArray<test::CStaticArrayTestObject, 5>;
        // Clears the first array too, while the second keeps its copies of 0 to 4. The assignment
        // after this must bring the 4 back, which fails if the arrays share storage.
        for (int i = 0; i < 5; ++i) (*third)[i].myValue = (*first)[i].myValue = 0;
        delete third;
        *first = *second;
        KEST_CHECK(1, (*first)[4].myValue == 4);
        delete second;
        delete first;
    }
    KEST_CHECK(2, test::CStaticArrayTestObject::theLive == live);
    return 0;
}

int CTimerTest()
{
    CTimer running;
    running.GetTime();
    running.GetSeconds();
    SDL_Delay(100);
    running.Pause();
    // Once paused, the timer must give this same reading after another 100 ms of real time.
    const unsigned paused = running.GetTime();
    SDL_Delay(100);
    KEST_CHECK(1, running.GetTime() == paused);

    CTimer second;
    // From here the calls mix setting, pausing and resuming in orders that repeat or overlap; no
    // time is compared, since real time passes between them.
    second.SetTime(10);
    second.SetTime(100);
    second.Resume();
    second.SetTime(120);
    second.Pause();
    second.Resume();
    second.Pause();
    second.Resume();
    second -= 50;
    return 0;
}

int CColorTest() { return 0; }

int CProfilerTest()
{
    test::CProfileTestHandler handler;
    // Read while the local handler is alive, to confirm that its constructor installed it; leaving
    // the function restores the previous one.
    IProfileHandler* const installed = GetProfileHandler();
    handler.myFile = "kest/tester/coretests.cpp";
    handler.myFunction = "CProfilerTest()";
    handler.myLine = 74;
    handler.myText.clear();
    int sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += handler.myLastReportedTime;
        handler.myLine = 85;
        handler.myText = std::to_string(i);
        handler.myLastBegunLine = 85;
    }
    handler.myLastBegunLine = 74;
    handler.myTotal = sum;
    KEST_CHECK(1, installed == &handler);
    return 0;
}

int CSmartPtrTest()
{
    const int live = test::PointerTest::theLive;
    {
        CSmartPtr<int> number(new int(1));
        CSmartPtr<int> copy(number);
        // A raw pointer assigned here passes to the smart pointer, so the test does not delete it.
        // The other pointer still holds the first integer.
        copy = new int(2);
        copy = nullptr;
        number = nullptr;

        CSmartPtr<test::PointerTest> first(new test::PointerTest(5));
        CSmartPtr<test::PointerTest> second(first);
        for (int i = 0; i < 25; ++i) {
            CSmartPtr<test::PointerTest> temporary(new test::PointerTest(i));
            // Each round replaces the object of the round before, which loses its last owner,
            // while second keeps the original one alive until it is cleared.
            first = temporary;
        }
        first = nullptr;
        second = nullptr;
        CSmartPtr<test::PointerTest> self(new test::PointerTest(5));
        // Must not release the object before taking it again, as this pointer is its only owner.
        self = self;
        self = nullptr;

        std::list<CSmartPtr<test::PointerTest>> one, two;
        for (int v = 5; v >= 1; --v) {
            // The local pointers end with each round, leaving the lists as sole owners of ten
            // separate objects.
            CSmartPtr<test::PointerTest> a(new test::PointerTest(v));
            one.push_back(a);
            CSmartPtr<test::PointerTest> b(new test::PointerTest(v));
            two.push_back(b);
        }
        int walked = 0;
        for (auto i = one.begin(); i != one.end() && walked < 3; ++i) ++walked;
        for (int i = 0; i < 5; ++i) one.erase(one.begin());
        std::list<CSmartPtr<test::PointerTest>> three(two.begin(), two.end());
        // The third list shares these objects, so emptying the second frees none of them; they go
        // as the third is emptied.
        for (int i = 0; i < 5; ++i) two.erase(two.begin());
        three.erase(three.begin());
        three.clear();

        CArray2D<CSmartPtr<test::PointerTest>> grid;
        grid.Resize(10, 10);
        for (int i = 1; i <= 5; ++i) grid.Set(i, i, CSmartPtr<test::PointerTest>(new test::PointerTest(i)));
        // Overwriting the cells with empty pointers must release the five objects, and so must the
        // single assignments further down. The grid itself still exists when the count is checked.
        grid.Fill(CSmartPtr<test::PointerTest>());
        for (int i = 1; i <= 5; ++i) grid.Set(i, i, CSmartPtr<test::PointerTest>(new test::PointerTest(i)));
        for (int i = 1; i <= 5; ++i) grid.Set(i, i, CSmartPtr<test::PointerTest>());
        KEST_CHECK(1, test::PointerTest::theLive == live);

        for (int round = 0; round < 2; ++round) {
            auto* other = new CArray2D<CSmartPtr<test::PointerTest>>(10, 10);
            for (int i = 1; i <= 5; ++i) other->Set(i, i, CSmartPtr<test::PointerTest>(new test::PointerTest(i)));
            if (round == 1) {
                // Cell (0, 0) was never set and is empty, so this drops the object at (1, 1)
                // before the crop moves the others. Round 0 deletes a full grid instead.
                other->Set(1, 1, other->At(0, 0));
                other->Crop(1, 1, 5, 5);
            }
            delete other;
        }
    }
    // Taken after the block, so that the smart pointers and containers inside it have been
    // destroyed.
    KEST_CHECK(2, test::PointerTest::theLive == live);
    return 0;
}

int CCalculatorTest()
{
    // Builds and destroys the object twice, so leftovers of the first would meet the second; no
    // formula is evaluated.
    for (int i = 0; i < 2; ++i) {
        CCalculator<float> calculator;
        (void)calculator;
    }
    return 0;
}

int CInfixToPostfixTest()
{
    for (int i = 0; i < 3; ++i) {
        CInfixToPostfix converter;
        (void)converter;
    }
    return 0;
}

int CPostfixTest()
{
    { CPostfix<int> a; (void)a; }
    { CPostfix<float> b; (void)b; }
    { CPostfix<float> c; (void)c; }
    { CPostfix<int> d; (void)d; }
    return 0;
}

int CPostfixAndInfixToPostfix()
{
    CPostfix<float> postfix;
    CInfixToPostfix converter;
    (void)postfix;
    (void)converter;
    return 0;
}

int CPostfixSinCosinTest()
{
    // Declared ahead of the blocks because the evaluators receive their addresses: the operands
    // outlive each evaluator that refers to them.
    PostfixOperandSine<float> sine;
    PostfixOperandCosine<float> cosine;
    PostfixOperandTangent<float> tangent;
    PostfixOperandExponent<float> exponent;
    PostfixOperandSqrt<float> root;
    {
        CPostfix<float> postfix;
        postfix.AddOperand("sin", &sine);
        postfix.AddOperand("cos", &cosine);
        postfix.AddOperand("tan", &tangent);
    }
    {
        CInfixToPostfix converter;
        CPostfix<float> postfix;
        postfix.AddOperand("sin", &sine);
        postfix.AddOperand("cos", &cosine);
        postfix.AddOperand("tan", &tangent);
        // The converter and the evaluator each keep their own table, so a function name is entered
        // in both with the same spelling.
        converter.AddOperator("sin", 2);
        converter.AddOperator("cos", 2);
        converter.AddOperator("tan", 2);
    }
    {
        CPostfix<float> postfix;
        postfix.AddOperand("^", &exponent);
        postfix.AddOperand("sqrt", &root);
    }
    {
        CInfixToPostfix converter;
        CPostfix<float> postfix;
        postfix.AddOperand("^", &exponent);
        postfix.AddOperand("sqrt", &root);
        converter.AddOperator("^", 2);
        converter.AddOperator("sqrt", 2);
    }
    return 0;
}

int RandomTest()
{
    for (int i = 0; i < 1000; ++i) {
        const int r = Random(0, 10);
        // Both ends count as valid results, so the range 0 to 10 has eleven values.
        KEST_CHECK(1, r >= 0 && r <= 10);
    }
    // The loop above runs on whatever seed is in place; this one is seeded from the clock and
    // differs between runs.
    SetRandomSeed(static_cast<double>(Now()));
    for (int i = 0; i < 1000; ++i) {
        const int r = RandomRound(0, 10);
        KEST_CHECK(2, r >= 0 && r <= 10);
    }
    return 0;
}

int CAveragerTest()
{
    math::CAverager<int> ints;
    ints.Add(0);
    ints.Add(10);
    ints.Add(17);
    // The sum is 27 over three values, so the integer average is exactly 9 and no rounding enters
    // the check.
    KEST_CHECK(1, ints.GetAverage() == 9);
    math::CAverager<float> floats;
    for (int i = 0; i < 30; ++i) floats.Add(5.0f);
    // An exact comparison works because 30 times 5 is 150, and these small whole numbers have
    // exact float values.
    KEST_CHECK(2, floats.GetAverage() == 5.0f);
    return 0;
}

int CStatisticsHelperTest()
{
    math::CStatisticsHelper<int> ints;
    for (int v : {0, 10, 17, 1}) ints.Add(v);
    math::CStatisticsHelper<float> floats;
    for (int i = 0; i < 30; ++i) floats.Add(5.0f);
    return 0;
}

int CVector2Test() { return 0; }

int CMathUtilsTest() { return 0; }

int CMathFunctionsTest()
{
    int a = 1, b = 0;
    std::swap(a, b);
    CVector2<float> u(0, 2), v(0, -2);
    std::swap(u, v);
    // The vectors start with y at 2 and -2, so the exchanged signs show that whole vectors changed
    // places.
    KEST_CHECK(1, a == 0 && b == 1 && u.y == -2.f && v.y == 2.f);
    return 0;
}

int IsPointInsidePolygonTest()
{
    const std::vector<CVector2<float>> square = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    // The extra corner at (0, 0) cuts a V into the lower edge. At x = 0 the shape starts at y = 0,
    // so (0, -1) is outside, though it lies within the outer bounds.
    const std::vector<CVector2<float>> notched = {{-2, -2}, {0, 0}, {2, -2}, {2, 2}, {-2, 2}};
    KEST_CHECK(1, IsPointInsidePolygon(CVector2<float>(0, 1), square));
    KEST_CHECK(2, !IsPointInsidePolygon(CVector2<float>(0, -1), notched));
    return 0;
}

namespace {

// Kept outside the object, because after the thread has been deleted nothing may be asked of its
// pointer.
bool theThreadAlive = false;
bool theThreadStop = false;
int theThreadSteps = 0;
unsigned theThreadEnd = 0;

// Starts itself on construction and reports its lifetime and steps through the variables above,
// which the test also uses to tell it when to stop.
class CFakeThreadTestThread : public CFakeThread
{
public:
    CFakeThreadTestThread()
    {
        theThreadAlive = true;
        Start();
    }
    ~CFakeThreadTestThread() override { theThreadAlive = false; }
    void Step() override
    {
        ++theThreadSteps;
        // Both conditions are needed: the end time is 0 until the test sets it, so without the
        // flag the thread would stop almost at once.
        if (GetTime() > theThreadEnd && theThreadStop) Stop();
    }
};

} // namespace

int CFakeThreadTest()
{
    // A run before this one left the stop flag set: the new thread would
    // stop, and be deleted, within its first steps.
    theThreadStop = false;
    theThreadSteps = 0;
    // The run owns the thread and deletes it once it has stopped itself.
    CFakeThreadTestThread* thread = new CFakeThreadTestThread;
    thread->GetTime();
    RunFakeThreads(100);
    thread->Pause();
    thread->GetTime();
    RunFakeThreads(100);
    thread->Resume();
    RunFakeThreads(100);
    // The end lies 100 beyond the thread's present time and is set before the flag, so the thread
    // cannot stop against an older end time.
    theThreadEnd = thread->GetTime() + 100;
    theThreadStop = true;
    // Runs for 500, well past the 100 the thread still has, so it stops and is deleted in here;
    // the pointer must not be used afterwards.
    RunFakeThreads(500);
    KEST_CHECK(1, !theThreadAlive);
    return 0;
}

} // namespace tester
} // namespace kest
