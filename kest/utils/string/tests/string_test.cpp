/*
 * Checks the string helpers on fixed examples: searching, splitting, trimming, replacing and
 * turning numbers into text and back. Number reading is also measured against a standard stream:
 * ReadByStream is the reference, and ExpectReadAsAStream runs it and ReadFromText over the same
 * texts for one type at a time. FloatToText is then checked through ReadFromText, so a mistake in
 * reading can show up as a failure in writing. The tests share no state and can run in any order.
 */
#include "kest/utils/string/string.h"
#include "kest/utils/string/floattext.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

using namespace kest;
using Strings = std::vector<std::string>;

TEST(FindOutsideQuotes, SkipsQuotedParts)
{
    const std::string text = "one,\"a,b\",three";
    auto first = FindOutsideQuotes(",", text, 0);
    EXPECT_EQ(first, 3u);
    // Resumes at 4, on the opening quote, so the comma at 6 is passed over and the one at 9 is
    // found.
    EXPECT_EQ(FindOutsideQuotes(",", text, first + 1), 9u);
    EXPECT_EQ(FindOutsideQuotes(",", "ab\"c,d", 0), std::string::npos);  // unclosed quote
    EXPECT_EQ(FindOutsideQuotes("::", "\"x::y\" z::w", 0), 8u);
    EXPECT_EQ(FindFirstOfOutsideQuotes(";=", "\"a=b\";c", 0), 5u);
}

TEST(Split, DropsEmptyPiecesAndHonoursMaximum)
{
    EXPECT_EQ(Split(",a,,b,", ","), (Strings{"a", "b"}));
    // The maximum counts pieces, not cuts: the second piece takes all the remaining text,
    // separators included.
    EXPECT_EQ(SplitMax("x=y=z", "=", 2), (Strings{"x", "y=z"}));
    EXPECT_EQ(SplitMax("=y=z", "=", 2), (Strings{"y=z"}));  // the empty first cut counts
    // Only quotes protect a separator, brackets do not; the pieces keep their blanks and quotes.
    EXPECT_EQ(SplitOutsideQuotes("f(1, \"a,b\", c)", ","), (Strings{"f(1", " \"a,b\"", " c)"}));
    EXPECT_EQ(SplitOutsideQuotesMax("a = \"b=c\" = d", "=", 2),
              (Strings{"a ", " \"b=c\" = d"}));
    EXPECT_TRUE(Split("", ",").empty());
}

TEST(Trim, BlanksAtStartBlanksAndCarriageReturnAtEnd)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"  \t ", ""}, {" a b \t\r", "a b"}, {"\ra", "\ra"}, {"x\r\n", "x\r\n"}, {"", ""},
    };
    // A line feed is not trimmed, and it shields the carriage return before it, so "x\r\n" stays
    // whole.
    for (const Case& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in;
}

TEST(StringTests, PrefixesNumbersAndContainment)
{
    // The prefix is the first argument and the text the second.
    EXPECT_FALSE(StartsWith("abcd", "abc"));
    EXPECT_TRUE(StartsWith("abc", "abc"));
    EXPECT_TRUE(StartsWith("ab", "abc"));
    EXPECT_FALSE(IsNumeric(""));
    // A true result does not promise a readable number: signs and a point pass without a digit.
    EXPECT_TRUE(IsNumeric("+-."));
    EXPECT_FALSE(IsNumeric("1e5"));
    EXPECT_TRUE(ContainsString("", ""));
    EXPECT_FALSE(ContainsString("a", ""));
    EXPECT_EQ(FindStringInBuffer("ab", "xaab", 4), 2);
    EXPECT_EQ(FindStringInBuffer("ab", "xaab", 3), -1);  // not terminated: only 3 bytes
    EXPECT_TRUE(ContainsStringInBuffer("", "", 0));
    EXPECT_EQ(FindStringInBuffer("", "abc", 3), -1);
}

TEST(StringChanges, QuotesCaseAndReplace)
{
    // The two end quotes need not be of the same kind.
    EXPECT_EQ(StripQuotes("\"abc'"), "abc");
    // A lone quote is both first and last character and must be removed only once.
    EXPECT_EQ(StripQuotes("'"), "");
    EXPECT_EQ(ToUpper("aBz\xe4"), "ABZ\xe4");
    EXPECT_EQ(ToLower("AbZ"), "abz");
    // The text made by a replacement is searched again: "&amp;amp;" becomes "&amp;" and then "&".
    EXPECT_EQ(StringReplace("&amp;", "&", "&amp;amp;"), "&");
    EXPECT_EQ(StringReplace("a", "b", "aaaa", 2), "bbaa");
    EXPECT_EQ(StringReplace("a", "aa", "aba"), "aabaa");  // no endless loop
}

TEST(StringChanges, AlphaNumeric)
{
    // Code 66 is the letter 'B', yet it becomes '5': this function converts letters too, while
    // MakeAlphaNumeric below keeps the "My".
    EXPECT_EQ(ToAlphaNumericChar(static_cast<char>(61 + 5)), '5');
    EXPECT_EQ(ToAlphaNumericChar(' '), 'W');   // 32 -> capital number 22
    EXPECT_EQ(ToAlphaNumericChar('.'), 'a' + 10);  // 46 -> small number 10
    std::string made = MakeAlphaNumeric("My level: \xe9t\xe9!");
    for (char c : made) EXPECT_TRUE(IsAlphaNumericChar(c)) << int(c);
    EXPECT_EQ(made.substr(0, 2), "My");
}

TEST(CompactNumbers, EncodeAndDecode)
{
    EXPECT_EQ(EncodeCompactNumber(0), " ");
    EXPECT_EQ(EncodeCompactNumber(65), "a");
    // '~' adds 94 and the number goes on; the last character adds its code minus 32. Here 94 +
    // ('&' = 38) - 32 = 100.
    EXPECT_EQ(EncodeCompactNumber(100), "~&");
    EXPECT_EQ(EncodeCompactNumber(0xFFFFFFF0u), std::string(1, '\x10'));  // -16 as signed: code n + 32
    EXPECT_EQ(IntegersToCompactString({0, 94, 188}), " ~ ~~ ");
    EXPECT_EQ(CompactStringToIntegers(""), (std::vector<unsigned int>{0}));
    std::vector<unsigned int> numbers{3, 94, 500, 0, 93};
    std::vector<unsigned int> back = CompactStringToIntegers(IntegersToCompactString(numbers));
    // Decoding ends with one extra 0 after the last number, which is also why the empty string
    // gives {0}.
    numbers.push_back(0);
    EXPECT_EQ(back, numbers);
}

TEST(ReadFromText, ReadsTheFrontAndKeepsTheValueWhenNothingReads)
{
    int number = 7;
    EXPECT_TRUE(ReadFromText("12 rest", number));
    EXPECT_EQ(number, 12);
    for (const char* text : {"", "x1", "99999999999"})
    {
        number = 7;
        EXPECT_FALSE(ReadFromText(text, number)) << text;
        EXPECT_EQ(number, 7) << text;  // a failed read would have stored 0 or the limit
    }
    double real = 0;
    EXPECT_TRUE(ReadFromText(" -2.5e1", real));
    EXPECT_EQ(real, -25.0);
    // A negative number is no unsigned value (the stream would wrap it).
    unsigned int count = 7;
    unsigned long long big = 7;
    // The sign decides, not the value, so "-0" is refused as well.
    for (const char* text : {"-1", " -5", "-0", "\t-99999999999"})
    {
        EXPECT_FALSE(ReadFromText(text, count)) << text;
        EXPECT_FALSE(ReadFromText(text, big)) << text;
    }
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(big, 7u);
    EXPECT_TRUE(ReadFromText(" 4294967295", count));
    EXPECT_EQ(count, 4294967295u);
}

TEST(StringStream, OwnsItsText)
{
    std::string source = "42 rest";
    stl::stringstream stream(source);
    // Same length as the old text, so a stream that only pointed at source would now read
    // "changed" and leave value at 0.
    source = "changed";
    int value = 0;
    stream >> value;
    EXPECT_EQ(value, 42);
}

// Numbers are read without a stream where that gives what a stream gives:
// the same value and the same refusals, text by text and type by type.
template <typename T>
bool ReadByStream(const std::string& text, T& value)
{
    stl::stringstream in(text);
    if constexpr (std::is_unsigned_v<T>) {
        if ((in >> std::ws).peek() == '-') return false;
    }
    // Reads into a local because a failed stream read may overwrite its target.
    T read{};
    in >> read;
    // Tests fail() and not good(): reading "12" reaches the end of the text, which is no failure.
    if (in.fail()) return false;
    value = read;
    return true;
}

template <typename T>
void ExpectReadAsAStream(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        T fast = T(7), slow = T(7);
        const bool read = ReadFromText(text, fast);
        EXPECT_EQ(read, ReadByStream(text, slow)) << text;
        // Comparing bytes tells -0 from 0, which == would not.
        EXPECT_EQ(0, std::memcmp(&fast, &slow, sizeof fast)) << text;
    }
}

TEST(ReadFromText, ReadsNumbersAsAStreamDoes)
{
    // One text can suit one type and not another: 2147483648 is one too large for int but fits
    // unsigned int.
    const std::vector<std::string> texts = {
        "", " ", "0", "-0", "12", "  12", "\t\n12", "12 rest", "12,5", "12.5", "12.", ".5", "-.5", "+5", "+-5",
        "-", "--5", "1e5", "1e", "1E-3", "-2.5e1", "0x10", "0X1p3", "007", "00.25", "inf", "-inf", "nan", "x1",
        "99999999999", "-99999999999", "4294967295", "4294967296", "-2147483648", "2147483648",
        "18446744073709551615", "18446744073709551616", "1e39", "-1e39", "1e-39", "1e-46", "1e309", "1e-320",
        "3.4028235e38", "3.4028236e38", "0.1", "0.33333334", "16777217", "1.17549435e-38", "5 6", "9a"};
    ExpectReadAsAStream<int>(texts);
    ExpectReadAsAStream<unsigned int>(texts);
    ExpectReadAsAStream<long long>(texts);
    ExpectReadAsAStream<unsigned long long>(texts);
    ExpectReadAsAStream<short>(texts);
    ExpectReadAsAStream<float>(texts);
    ExpectReadAsAStream<double>(texts);
}

// The stream's six digits where they are exact (older readers read them),
// more where a float or double would not read back as itself.
TEST(FloatToText, ReadsBackAsTheSameNumber)
{
    const struct
    {
        float value;
        const char* text;
    } floats[] = {{0.0f, "0"},           {-0.0f, "-0"},         {0.5f, "0.5"},       {0.85f, "0.85"},
                  {1e-05f, "1e-05"},     {100000.0f, "100000"}, {1234567.0f, "1234567"},
                  {-2.26034f, "-2.26034"}, {1.0f / 3.0f, "0.33333334"}, {3.14159265f, "3.1415927"},
                  {16777217.0f, "16777216"}};
    // The last entry is rounded before the call: 16777217 has no exact float, so the literal
    // already holds 16777216.
    for (const auto& c : floats) EXPECT_EQ(FloatToText(c.value), c.text) << c.text;
    EXPECT_EQ(FloatToText(0.1), "0.1");
    EXPECT_EQ(FloatToText(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(FloatToText(std::numeric_limits<float>::infinity()), "inf");

    // Over a spread of floats, what is written reads back bit for bit.
    float f = 1.17e-38f;
    // After about 13000 steps the product overflows to infinity; nextafter towards 1e38 then
    // returns the largest float, so v stays finite.
    for (int i = 0; i < 20000; ++i, f = std::nextafter(f * 1.0137f, 1e38f)) {
        for (float v : {f, -f}) {
            float read = 0;
            ASSERT_TRUE(ReadFromText(FloatToText(v), read)) << FloatToText(v);
            ASSERT_EQ(0, std::memcmp(&read, &v, sizeof v)) << FloatToText(v);
        }
    }
}
