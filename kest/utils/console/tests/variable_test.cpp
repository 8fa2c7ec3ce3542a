/*
 * Checks the text layer under the console: references that read and write program variables as
 * text, then the variants and argument lists that carry call arguments. The reference tests bind a
 * local variable, push text in through SetFromString and compare both the variable and ToString,
 * so a write has to reach the bound object itself. Failed reads go to the log, whose folder is set
 * up by a namespace-level constant before the tests run. Steps inside a test share state and
 * depend on their order; the tests share no variables with each other.
 */
#include "kest/utils/console/consoleargs.h"
#include "kest/utils/console/varref.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

using namespace kest;

namespace {
// Failed reads are logged: the log's file goes into a fresh home.
const kest_test::CTempHome* const theTempHome = kest_test::TempHome()->AtTearDown(&CLog::Delete);
} // namespace

// The cases run in order on one variable, so a text that yields no value shows what the case
// before it left. "abc" and "" expect false because "0" came just before them, and the closing
// ToString expects "1" because " 1" is last.
TEST(VarRef, BoolReadsOnlyIntegers)
{
    bool b = false;
    CVarRef<bool> ref("b", &b);
    struct Case { const char* text; bool value; } cases[] = {
        {"1", true}, {"true", true}, {"2", true}, {"0", false}, {"abc", false}, {"", false},
        {" 1", true},
    };
    for (const Case& c : cases) {
        ref.SetFromString(c.text);
        EXPECT_EQ(b, c.value) << c.text;
    }
    EXPECT_EQ(ref.ToString(), "1");
    EXPECT_FALSE(ref.IsReadOnly());
    EXPECT_EQ(ref.GetName(), "b");
    EXPECT_EQ(ref.GetTypeName(), typeid(bool).name());
}

// Default stream output keeps six significant digits, so 1234567 becomes 1.23457e+06. Small values
// switch to an exponent below 0.0001: that one still prints plainly, 0.00001 prints as 1e-05.
TEST(VarRef, FloatFormatting)
{
    float f = 0;
    CVarRef<float> ref("f", &f);
    struct Case { float value; const char* text; } cases[] = {
        {0.5f, "0.5"}, {1234567.f, "1.23457e+06"}, {100.f, "100"}, {0.0001f, "0.0001"},
        {0.00001f, "1e-05"}, {-2.25f, "-2.25"},
    };
    for (const Case& c : cases) {
        // Written directly, not through the reference: ToString reads through the pointer at each
        // call and holds no copy.
        f = c.value;
        EXPECT_EQ(ref.ToString(), c.text);
    }
}

TEST(VarRef, FailedReadsKeepTheValueAndSaySo)
{
    // Has to exist before the first read, as the check at the end expects the warnings of the
    // whole test.
    kest_test::CLogCapture log;
    int i = 5;
    CVarRef<int> ir("i", &i);
    ir.SetFromString("x12");
    EXPECT_EQ(i, 5);
    ir.SetFromString("99999999999");  // overflow fails too
    EXPECT_EQ(i, 5);
    // Reading skips leading blanks and stops at the first character that doesn't fit, so the tail
    // "abc" is no failure and logs nothing.
    ir.SetFromString("  -42abc");
    EXPECT_EQ(i, -42);

    float f = 1.5f;
    CVarRef<float> fr("f", &f);
    fr.SetFromString("abc");
    EXPECT_EQ(f, 1.5f);
    fr.SetFromString("2.5e1");
    EXPECT_EQ(f, 25.f);

    unsigned int u = 3;
    CVarRef<unsigned int> ur("u", &u);
    ur.SetFromString(".");
    EXPECT_EQ(u, 3u);
    ur.SetFromString("17");
    EXPECT_EQ(ur.ToString(), "17");

    long l = 0;
    CVarRef<long> lr("l", &l);
    // Outside the 32-bit range, so this expects a long of 64 bits.
    lr.SetFromString("-8000000000");
    EXPECT_EQ(l, -8000000000L);

    const std::string warning = "CVarRef::SetFromString() - ";
    // One warning per failed read, in order. Each quotes the value at that moment: i still shows 5
    // because both failures precede the -42.
    EXPECT_EQ(log.Texts(LOG_WARNING), (std::vector<std::string>{
                                          warning + "\"x12\" is not a value for i, which stays 5\n",
                                          warning + "\"99999999999\" is not a value for i, which stays 5\n",
                                          warning + "\"abc\" is not a value for f, which stays 1.5\n",
                                          warning + "\".\" is not a value for u, which stays 3\n",
                                      }));
}

// Strings are assigned whole; a stream read would skip the blanks and stop after "two".
TEST(VarRef, StringKeepsTheWholeText)
{
    std::string s;
    CVarRef<std::string> ref("s", &s);
    ref.SetFromString("  two words \t");
    EXPECT_EQ(s, "  two words \t");
    EXPECT_EQ(ref.ToString(), "  two words \t");
}

TEST(VarRef, ReadOnlyKinds)
{
    int i = 4;
    CVarRefConst<int> constant("c", &i);
    constant.SetFromString("9");
    EXPECT_EQ(i, 4);
    EXPECT_EQ(constant.ToString(), "4");
    EXPECT_TRUE(constant.IsReadOnly());

    // Works for a type without any text conversion.
    struct NoText { int x; } value{1};
    // CVarRefConst would not compile here, since its ToString streams the value.
    CVarRefDummy<NoText> dummy("d", &value);
    dummy.SetFromString("2");
    EXPECT_EQ(dummy.ToString(), "");
    EXPECT_TRUE(dummy.IsReadOnly());
    EXPECT_EQ(dummy.GetTypeName(), typeid(NoText).name());

    // Here the flag, not the type, decides: the same class ignores text when locked and stores it
    // when open.
    CVarRefEmpty<std::string> locked("e", true);
    locked.SetFromString("x");
    EXPECT_EQ(locked.ToString(), "");
    CVarRefEmpty<std::string> open("e", false);
    open.SetFromString(" x y ");
    EXPECT_EQ(open.ToString(), " x y ");
    EXPECT_FALSE(open.IsReadOnly());
}

TEST(VarRef, PointersPrintTheirAddressAndIgnoreText)
{
    struct Thing { int x; } thing{0};
    Thing* p = &thing;
    CVarRef<Thing*> ref("p", &p);
    std::ostringstream expected;
    expected << static_cast<const void*>(&thing);
    EXPECT_EQ(ref.ToString(), expected.str());
    // FromString refuses text for every pointer type, so even "0" can't turn p into null.
    ref.SetFromString("0");
    EXPECT_EQ(p, &thing);

    const Thing* cp = &thing;
    CVarRefConst<const Thing*> constant("cp", &cp);
    EXPECT_EQ(constant.ToString(), expected.str());
}

TEST(VarRef, CreationFunctionsMakeReadOnlyPrinters)
{
    float f = 0.1234567f;
    CVarRefBase* printer = CreateVarRef(std::string(), &f);
    EXPECT_EQ(printer->ToString(), "0.123457");
    printer->SetFromString("1");
    EXPECT_EQ(f, 0.1234567f);
    // The creation functions hand over a heap object, so the caller deletes it through the base
    // class; f itself is not owned.
    delete printer;

    struct Colour { unsigned char r, g, b, a; } colour{1, 2, 3, 4};
    printer = CreateVarRefDummy(std::string(), &colour);
    EXPECT_EQ(printer->ToString(), "");
    delete printer;
}

TEST(Variable, Conversions)
{
    CVariableNumber n(100);
    EXPECT_EQ(n.GetString(), "100");
    EXPECT_EQ(n.GetType(), 2);
    EXPECT_TRUE(n.IsType(2));
    // A number keeps its old value on unreadable text, while a text variable holding "none" reads
    // as 0 further down.
    n.SetString("oops");
    EXPECT_EQ(n.GetNumber(), 100);  // unreadable: unchanged
    n.SetString(" 7.25x");
    EXPECT_EQ(n.GetNumber(), 7.25);
    n.SetNumber(1234567);
    EXPECT_EQ(n.GetString(), "1.23457e+06");

    CVariableString s("12abc");
    EXPECT_EQ(s.GetNumber(), 12);
    EXPECT_TRUE(s.IsType(1));
    s.SetString("none");
    EXPECT_EQ(s.GetNumber(), 0);
    s.SetNumber(0.5);
    EXPECT_EQ(s.GetString(), "0.5");

    // The plain base type, type 0, ignores both setters and stays neutral.
    CVariable v;
    v.SetString("x");
    v.SetNumber(3);
    EXPECT_EQ(v.GetString(), "");
    EXPECT_EQ(v.GetNumber(), 0);
    EXPECT_TRUE(v.IsType(0));
    EXPECT_FALSE(v.IsType(1));
}

TEST(ConsoleArgs, AddCopyPopAndNeutralOutOfRange)
{
    CConsoleArgs args;
    args.AddVariable(CVariable());
    args.AddVariable(CVariableString("text"));
    args.AddVariable(CVariableNumber(543));
    args.AddNull();
    ASSERT_EQ(args.Size(), 4);
    EXPECT_EQ(args.GetType(0), 0);
    EXPECT_EQ(args.GetString(0), "");
    EXPECT_EQ(args.GetNumber(0), 0);
    EXPECT_TRUE(args.IsType(1, 1));
    EXPECT_EQ(args.GetString(1), "text");
    EXPECT_TRUE(args.IsType(2, 2));
    EXPECT_EQ(args.GetString(2), "543");

    // Removing the front shifts the rest down: "text" moves from index 1 to 0, and index 3, valid
    // until now, is past the end.
    args.PopFront();
    EXPECT_EQ(args.Size(), 3);
    EXPECT_EQ(args.GetString(0), "text");

    // Past the end or negative: neutral values, never a crash.
    EXPECT_FALSE(args.IsType(3, 0));
    EXPECT_EQ(args.GetType(-1), 0);
    EXPECT_EQ(args.GetString(9), "");
    EXPECT_EQ(args.GetNumber(9), 0);

    CConsoleArgs empty;
    // Popping an empty list is allowed and leaves it empty.
    empty.PopFront();
    EXPECT_TRUE(empty.Empty());
}
