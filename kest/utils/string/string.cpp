/*
 * Searches and splits text with or without regard to quotes, cleans it up, and turns numbers into
 * text. Two templates carry the searching and splitting: one skips quoted parts around whatever
 * search it is given, the other cuts the text where the finder passed to it says, so the four
 * split functions differ only in finder and limit. Characters are handled as single bytes and only
 * ASCII letters change case, whatever the locale.
 */
#include "kest/utils/string/string.h"
#include "kest/utils/string/floattext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kest {

namespace {
const std::string::size_type npos = std::string::npos;

// Adds one digit at a time until the text reads back as the same value. The float 16777216 gives
// 1.67772e+07 at 6 digits and 1.677722e+07 at 7, which both read back as other numbers, and
// 16777216 at 8.
template <typename T>
std::string ShortestExactText(T value, int mostDigits)
{
    char text[64];
    std::to_chars_result written{};
    for (int digits = 6; digits <= mostDigits; ++digits) {
        written = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, digits);
        // Infinity and NaN have no digits to add, and NaN would never compare equal to itself.
        if (!std::isfinite(value)) break;
        T read{};
        const std::from_chars_result back = std::from_chars(text, written.ptr, read);
        // -0.0 == 0.0 holds, so the sign is compared apart to keep a minus zero.
        if (back.ec == std::errc() && read == value && std::signbit(read) == std::signbit(value)) break;
    }
    return std::string(text, written.ptr);
}

// findNext(i) must return the first occurrence at or after i, or npos, and start must lie outside
// quotes. In a "b,c" , d the first comma is at 4, between the quotes at 2 and 6; searching on from
// 6 gives 8, and no quote stands between 7 and 8, so 8 is returned.
template <typename FindNext>
std::string::size_type FindOutsideQuotesWith(const std::string& text,
                                             std::string::size_type start,
                                             FindNext findNext)
{
    // Every search is bounded by the occurrence found so far or by the
    // closing quote, so one call reads the text up to its answer only, and
    // splitting a long line stays linear.
    std::string::size_type pos = findNext(start);
    std::string::size_type from = start;
    while (pos != npos) {
        // pos may lie on the closing quote, one before from; the test keeps the unsigned pos -
        // from from wrapping round.
        const void* quote =
            pos > from ? std::memchr(text.data() + from, '"', pos - from) : nullptr;
        if (!quote) return pos;
        const std::string::size_type q1 =
            static_cast<std::string::size_type>(static_cast<const char*>(quote) - text.data());
        const std::string::size_type q2 = text.find('"', q1 + 1);
        // After an opening quote that is never closed nothing is found.
        if (q2 == npos) return npos;
        // Inside the quoted part; an occurrence starting on the closing
        // quote counts as outside.
        if (pos < q2) pos = findNext(q2);
        from = q2 + 1;
    }
    return npos;
}

// Allows maximum - 1 cuts and leaves the rest whole; a negative maximum sets no limit, and 0 and 1
// both allow no cut. Cuts that yield an empty piece count too: ",,a,b" cut at commas with maximum
// 3 gives the single piece "a,b".
template <typename Finder>
std::vector<std::string> SplitWith(const std::string& text, const std::string& delimiter,
                                   int maximum, Finder finder)
{
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return pieces;
    }
    // Walks by index: a cut lies outside quotes, so the quotes before it are
    // paired and searching on from the cut is the same as searching the rest.
    std::string::size_type start = 0;
    int cuts = 0;
    while (maximum < 0 || cuts < maximum - 1) {
        std::string::size_type pos = finder(delimiter, text, start);
        if (pos == npos) break;
        if (pos > start) pieces.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
        ++cuts;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::string::size_type PlainFind(const std::string& what, const std::string& text,
                                 std::string::size_type start)
{
    return text.find(what, start);
}

std::string::size_type QuoteFind(const std::string& what, const std::string& text,
                                 std::string::size_type start)
{
    return FindOutsideQuotes(what, text, start);
}
} // namespace

std::string::size_type FindOutsideQuotes(const std::string& what, const std::string& text,
                                         std::string::size_type start)
{
    return FindOutsideQuotesWith(text, start, [&](std::string::size_type from) {
        return text.find(what, from);
    });
}

std::string::size_type FindFirstOfOutsideQuotes(const std::string& characters,
                                                const std::string& text,
                                                std::string::size_type start)
{
    return FindOutsideQuotesWith(text, start, [&](std::string::size_type from) {
        return text.find_first_of(characters, from);
    });
}

bool ContainsString(const std::string& what, const std::string& text)
{
    if (text.empty()) return what.empty();
    return text.find(what) != npos;
}

int FindStringInBuffer(const std::string& what, const char* buffer, int length)
{
    if (!buffer || length <= 0 || what.empty()) return -1;
    const int n = static_cast<int>(what.size());
    for (int i = 0; i + n <= length; ++i) {
        if (what.compare(0, n, buffer + i, n) == 0) return i;
    }
    return -1;
}

bool ContainsStringInBuffer(const std::string& what, const char* buffer, int length)
{
    // An empty what counts as present only when length is 0, whereas ContainsString finds it in
    // every text.
    if (what.empty()) return length == 0;
    return FindStringInBuffer(what, buffer, length) >= 0;
}

bool StartsWith(const std::string& prefix, const std::string& text)
{
    if (prefix.size() >= text.size()) return prefix == text;
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsNumeric(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789.+-") == npos;
}

std::vector<std::string> Split(const std::string& text, const std::string& delimiter)
{
    return SplitWith(text, delimiter, -1, PlainFind);
}

std::vector<std::string> SplitMax(const std::string& text, const std::string& delimiter,
                                  int maximum)
{
    return SplitWith(text, delimiter, maximum, PlainFind);
}

std::vector<std::string> SplitOutsideQuotes(const std::string& text,
                                            const std::string& delimiter)
{
    return SplitWith(text, delimiter, -1, QuoteFind);
}

std::vector<std::string> SplitOutsideQuotesMax(const std::string& text,
                                               const std::string& delimiter, int maximum)
{
    return SplitWith(text, delimiter, maximum, QuoteFind);
}

std::string Trim(const std::string& text)
{
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == npos) return std::string();
    std::string::size_type last = text.find_last_not_of(" \t\r");
    if (last == npos || last < first) return std::string();
    return text.substr(first, last - first + 1);
}

// Takes at most one quote from each end, each end judged alone, so the two need not be of the same
// kind.
std::string StripQuotes(const std::string& text)
{
    std::string result = text;
    if (!result.empty() && (result.front() == '"' || result.front() == '\''))
        result.erase(0, 1);
    if (!result.empty() && (result.back() == '"' || result.back() == '\''))
        result.pop_back();
    return result;
}

std::string ToUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string ToLower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string StringReplace(const std::string& what, const std::string& with,
                          const std::string& text, int count)
{
    std::string result = text;
    if (what.empty()) return result;
    // With no limit, a replacement containing what would never end: then the
    // search moves past each inserted text instead.
    const bool resumeAfter = (count < 0) && with.find(what) != npos;
    int done = 0;
    std::string::size_type pos = result.find(what);
    while (pos != npos && (count < 0 || done < count)) {
        result.replace(pos, what.size(), with);
        ++done;
        // Without resumeAfter the search restarts where the replacement begins: "a" to "aa" with
        // count 2 turns "a" into "aa", then "aaa". Nothing before pos is looked at again, so
        // removing "ab" from "aabb" leaves "ab".
        pos = result.find(what, resumeAfter ? pos + with.size() : pos);
    }
    return result;
}

bool IsAlphaNumericChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Maps the code modulo 61 onto digits, capitals and the letters a to y, so different characters
// can share a result. A blank, 32, gives 'A' + 22 = 'W'; the byte 0xE9 is -23, folds to 23 and
// gives 'N'.
char ToAlphaNumericChar(char c)
{
    int n = static_cast<signed char>(c) % 61;
    if (n >= 0 && n <= 9) return static_cast<char>('0' + n);
    if (n >= 10 && n <= 35) return static_cast<char>('A' + (n - 10));
    if (n >= 36 && n <= 60) return static_cast<char>('a' + (n - 36));
    // Negative codes (bytes of 128 and more): fold onto the positive range so
    // that the result is still usable in a file name.
    return ToAlphaNumericChar(static_cast<char>(-n));
}

std::string MakeAlphaNumeric(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (!IsAlphaNumericChar(c)) c = ToAlphaNumericChar(c);
    return result;
}

std::string EncodeCompactNumber(unsigned int n)
{
    // Compared as a signed number: 2^31 and above count as small and give
    // the single character of code n + 32.
    if (static_cast<int>(n) < 94) return std::string(1, static_cast<char>(n + 32));
    // One '~' stands for each full 94. The last character has a code from 32 to 125, never that of
    // '~', and so marks the end of the number: 200 = 2 * 94 + 12 gives "~~,".
    std::string result(n / 94, '~');
    result.push_back(static_cast<char>(n % 94 + 32));
    return result;
}

std::string IntegersToCompactString(const std::vector<unsigned int>& numbers)
{
    std::string result;
    for (unsigned int n : numbers) result += EncodeCompactNumber(n);
    return result;
}

std::vector<unsigned int> CompactStringToIntegers(const std::string& text)
{
    std::vector<unsigned int> result(1, 0);
    for (char c : text) {
        // '~' adds 126 - 32 = 94 and keeps the number open, while another character adds its share
        // and closes it: "~~," builds 94, 188, 200.
        result.back() += static_cast<unsigned int>(static_cast<unsigned char>(c)) - 32u;
        if (c != '~') result.push_back(0);
    }
    return result;
}

// 9 digits tell any two floats apart, and 17 any two doubles, so the last try is enough for every
// finite value.
std::string FloatToText(float value) { return ShortestExactText(value, 9); }

std::string FloatToText(double value) { return ShortestExactText(value, 17); }

} // namespace kest
