// String utilities of the engine: quote-aware search and split (the console
// language), trimming, case conversion, replacing, simple tests, the compact
// number code, an input string stream that owns its text and the text-to-value
// read built on it. Every function is pure: inputs by value or const
// reference, new values returned (ReadFromText fills its out parameter).
#ifndef KEST_UTILS_STRING_STRING_H
#define KEST_UTILS_STRING_STRING_H

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace kest {

namespace stl {

// An input string stream holding its own copy of the text, so it never refers
// to the caller's string. The reader of every text-to-value conversion.
class stringstream : public std::istringstream
{
public:
    explicit stringstream(const std::string& text,
                          std::ios_base::openmode mode = std::ios_base::in)
        : std::istringstream(mode), myText(text)
    {
        str(myText);
    }

    const std::string& GetText() const { return myText; }

private:
    std::string myText;
};

} // namespace stl

// Reads a T from the front of the text as a stream does ("12 rest" gives 12).
// False, and value left alone, when nothing reads (a failed stream read would
// store 0 or a limit) or when an unsigned number is given a minus sign. A string reads one word: take the text itself instead.
namespace detail {

// The plain decimal numbers files are full of, read without a stream: a
// stream per number was most of the time of reading a long solution. Returns
// false, having stored nothing, for anything the stream might read otherwise
// (a sign other than '-', a number going on with '.', 'e' or 'x', a number out
// of range or too small for the type): the stream then reads it.
template <typename T>
bool ReadPlainNumber(const std::string& text, T& value)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) ++at;
    const char* digits = at != end && *at == '-' ? at + 1 : at;
    if (digits == end || *digits < '0' || *digits > '9') return false;
    T read{};
    const std::from_chars_result result = std::from_chars(at, end, read);
    if (result.ec != std::errc()) return false;
    if (result.ptr != end) {
        const char next = *result.ptr;
        if ((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E' || next == 'x' ||
            next == 'X' || next == 'p' || next == 'P')
            return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // Below the smallest normal number the stream's rules are its own.
        if (read != 0 && std::fabs(read) < std::numeric_limits<T>::min()) return false;
    }
    value = read;
    return true;
}

} // namespace detail

template <typename T>
bool ReadFromText(const std::string& text, T& value)
{
    if constexpr ((std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                   !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char>) ||
                  std::is_same_v<T, float> || std::is_same_v<T, double>) {
        if (detail::ReadPlainNumber(text, value)) return true;
    }
    stl::stringstream in(text);
    // A stream reads "-1" into an unsigned number as its largest value.
    if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
                  !std::is_same_v<T, unsigned char>) {
        if ((in >> std::ws).peek() == '-') return false;
    }
    T read{};
    in >> read;
    if (in.fail()) return false;
    value = read;
    return true;
}

// Searching. Positions are indices; std::string::npos means none.
// An occurrence between a double quote and the next one does not count; after
// an unclosed quote nothing is found. The pattern must not begin with '"'.
std::string::size_type FindOutsideQuotes(const std::string& what, const std::string& text,
                                         std::string::size_type start = 0);
std::string::size_type FindFirstOfOutsideQuotes(const std::string& characters,
                                                const std::string& text,
                                                std::string::size_type start = 0);
bool ContainsString(const std::string& what, const std::string& text);
bool ContainsStringInBuffer(const std::string& what, const char* buffer, int length);
int FindStringInBuffer(const std::string& what, const char* buffer, int length);
bool StartsWith(const std::string& prefix, const std::string& text);
bool IsNumeric(const std::string& text);

// Splitting; empty pieces are dropped, the delimiter must not be empty.
std::vector<std::string> Split(const std::string& text, const std::string& delimiter);
std::vector<std::string> SplitMax(const std::string& text, const std::string& delimiter,
                                  int maximum);
std::vector<std::string> SplitOutsideQuotes(const std::string& text,
                                            const std::string& delimiter);
std::vector<std::string> SplitOutsideQuotesMax(const std::string& text,
                                               const std::string& delimiter, int maximum);

// Changing.
std::string Trim(const std::string& text);    // blanks at the start, blanks and CR at the end
std::string StripQuotes(const std::string& text);
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);
// Replaces at most count occurrences (-1: no limit). A replacement is searched
// again, so "&amp;amp;" with ("&amp;" -> "&") gives "&". With no limit and a
// replacement that contains what, each occurrence is replaced once.
std::string StringReplace(const std::string& what, const std::string& with,
                          const std::string& text, int count = -1);
bool IsAlphaNumericChar(char c);
char ToAlphaNumericChar(char c);
std::string MakeAlphaNumeric(const std::string& text);

// Compact number code (the system font's glyph data).
std::string EncodeCompactNumber(unsigned int n);
std::string IntegersToCompactString(const std::vector<unsigned int>& numbers);
// Ends with one extra 0 after the decoded numbers.
std::vector<unsigned int> CompactStringToIntegers(const std::string& text);

} // namespace kest

#endif
