/*
 * Fixes the results of the calculator at three levels: the postfix text written by
 * CInfixToPostfix, the value CPostfix<int> computes from such text, and the whole path through
 * CCalculator. Malformed texts have exact expected results too, since callers get a number and no
 * error.
 */
#include "kest/utils/calculator/calculator.h"

#include <gtest/gtest.h>

#include <string>

using namespace kest;

TEST(InfixToPostfix, ConvertsWithPrecedenceSignsAndParentheses)
{
    // In "2 - -5" the second minus follows an operator and joins the 5. In "-(2)" no operand
    // follows directly, so the minus stays an operator written after the 2.
    struct Case { const char* infix; const char* postfix; } cases[] = {
        {"1 + 2 * 3", "1 2 3 * +"},
        {"sin(3)*2", "3 sin 2 *"},
        {"2 - -5", "2 -5 -"},
        {"(2 + 3) * 4", "2 3 + 4 *"},
        {"8 / 2 / 2", "8 2 / 2 /"},
        {"-(2)", "2 -"},
        {"-10240 + 2", "-10240 2 +"},
        {"(1 + 2", "1 2 + ("},
        {"1 + 2)", "1 2 +"},  // an unmatched ")" is dropped
        {"10 + width", "10 width +"},
        {" \t 3 \r", "3"},
        {"", ""},
        {"   ", ""},
    };
    CInfixToPostfix converter;
    // A bare converter knows only the four basic operators; these use the precedence that
    // CCalculator registers.
    converter.AddOperator("^", 2);
    converter.AddOperator("sin", 2);
    for (const Case& c : cases) EXPECT_EQ(converter.Convert(c.infix), c.postfix) << c.infix;
}

TEST(InfixToPostfix, OperatorKeepsItsFirstPrecedence)
{
    CInfixToPostfix converter;
    converter.AddOperator("+", 5);  // already present: stays at 0
    EXPECT_EQ(converter.GetPrecedence("+"), 0);
    EXPECT_EQ(converter.GetPrecedence("*"), 1);
    EXPECT_EQ(converter.GetPrecedence("unknown"), 0);
    // With precedence 5 for "+" this would be "1 2 3 + *".
    EXPECT_EQ(converter.Convert("1 * 2 + 3"), "1 2 * 3 +");
}

// The results of the layout and animator formulas.
struct CalcCase { const char* text; double expected; };

// "2 ^ 3 ^ 2" groups from the left: 8 ^ 2 is 64, not 512. In "10 + width" the name is ignored, so
// "+" finds one value and adds it to 0.
const CalcCase kCases[] = {
    {"", 0}, {"   ", 0},
    {"2 + 3 * 4", 14}, {"(2 + 3) * 4", 20}, {"2 ^ 3 ^ 2", 64}, {"8 / 2 / 2", 2},
    {"2 * 3 ^ 2", 18}, {"10 - 4 - 3", 3}, {"((1 + 2) * (3 + 4))", 21},
    {"-5 + 3", -2}, {"3 - -5", 8}, {"-(2)", -2}, {"- 5 * 2", -10}, {"+4", 4},
    {"7 / 0", 0}, {"sqrt(16) + sin(0)", 4}, {"cos(0) * 3", 3}, {"tan(0)", 0},
    {"2 +", 2}, {"* 3", 0}, {"10 + width", 10}, {"(1 + 2", 3}, {"1e5", 0},
    {"-10240 + 2", -10238}, {"1024 + 0 - 25", 999}, {"0.5 * 3", 1.5},
    {"sqrt(0 - 4)", 0},   // not a finite number
    {"2 ^ 5000", 0},      // overflow
    {"- -5", 5}, {"--5", 5}, {".", 0}, {"1..5", 1}, {")(", 0}, {"+", 0},
    {"3 \r+ 4", 7},
};

TEST(Calculator, DoubleTable)
{
    CCalculator<double> calc;
    for (const CalcCase& c : kCases) EXPECT_DOUBLE_EQ(calc.Calculate(c.text), c.expected) << c.text;
}

TEST(Calculator, FloatTable)
{
    CCalculator<float> calc;
    for (const CalcCase& c : kCases)
        EXPECT_FLOAT_EQ(calc.Calculate(c.text), static_cast<float>(c.expected)) << c.text;
    EXPECT_NEAR(calc.Calculate("sin(1.5707963)"), 1.0f, 1e-6f);
}

TEST(Calculator, NothingCarriesOverBetweenEvaluations)
{
    CCalculator<double> calc;
    EXPECT_EQ(calc.Calculate("1 2"), 2);  // leaves 1 behind in a naive stack
    // The lone 3 is popped and dropped; a value left from the previous call would be multiplied by
    // it.
    EXPECT_EQ(calc.Calculate("* 3"), 0);
    EXPECT_EQ(calc.Calculate("+ 3"), 3);
    EXPECT_EQ(calc.Calculate("-"), 0);
    EXPECT_EQ(calc.Calculate("   "), 0);
    // The sign rule starts afresh: a leading "-" is unary again after a text
    // that ended in an operand.
    EXPECT_EQ(calc.Calculate("4"), 4);
    EXPECT_EQ(calc.Calculate("-3 * 2"), -6);
}

TEST(Calculator, HostileInputEndsQuickly)
{
    CCalculator<double> calc;
    EXPECT_EQ(calc.Calculate(std::string(100000, '-') + "5"), 5);  // an even run of signs
    // Each minus pushes the one before it to the output, ahead of the 1, where it meets an empty
    // stack and does nothing. Only the last follows the 1, giving 0 - 1.
    EXPECT_EQ(calc.Calculate(std::string(20000, '-') + "(1)"), -1);  // signs that join nothing
    EXPECT_EQ(calc.Calculate(std::string(50000, '(') + "7"), 7);
    EXPECT_EQ(calc.Calculate(std::string(50000, ')')), 0);
    EXPECT_EQ(calc.Calculate(std::string(20000, '*')), 0);
    // 400 digits exceed the range of double, so reading fails and nothing is pushed; "+" then adds
    // 1 to 0.
    EXPECT_EQ(calc.Calculate(std::string("1 + ") + std::string(400, '9')), 1);  // unreadable number ignored
    // The explicit length keeps the leading zero byte, which would otherwise end the string.
    EXPECT_EQ(calc.Calculate(std::string("\0\x01\xff", 3)), 0);
}

TEST(Postfix, IntegerInstance)
{
    CPostfix<int> postfix;
    // These texts are already postfix. "sin" is ignored because CCalculator, not CPostfix,
    // registers it, and "2.9" stops reading at the point.
    struct Case { const char* text; int expected; } cases[] = {
        {"7 2 /", 3}, {"-7 2 /", -3}, {"5 0 /", 0}, {"6 7 *", 42}, {"2 5 -", -3},
        {"-2147483648 -1 /", -2147483647 - 1},  // wraps instead of trapping
        {"2147483647 1 +", -2147483647 - 1},
        {"sin", 0}, {"", 0}, {"2.9", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(postfix.Evaluate(c.text), c.expected) << c.text;
}

TEST(Calculator, SignRunsAndLookAheadKeepLaterOperators)
{
    CCalculator<double> calc;
    // The first text becomes "- 2 - 1 -": the leading minus finds nothing, then 0 - 2 is -2 and -2
    // - 1 is -3. In the last, the second and third minus join the 1 as "--1", so 1 - 1 is 0.
    struct Case { const char* text; double expected; } cases[] = {
        {"- - (2) - 1", -3}, {"-(-(3))", 3}, {"- -(4) * 2", -8}, {"1 - - - 1", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(calc.Calculate(c.text), c.expected) << c.text;
}
