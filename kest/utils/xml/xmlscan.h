// Byte searches of the XML reader and the writer's escaping: sixteen bytes a
// step, inline, since the texts and tags they run over are too short for a
// library call to pay.
#ifndef KEST_UTILS_XML_XMLSCAN_H
#define KEST_UTILS_XML_XMLSCAN_H

#include "kest/utils/xml/xmlnode.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest {
namespace xmlscan {

// What a byte is to the reader and the writer, as bits of one table.
enum : unsigned char
{
    NAME_CHAR = 1,        // IsXmlNameChar
    TEXT_ESCAPE = 2,      // written as a reference in element text
    ATTRIBUTE_ESCAPE = 4, // written as a reference in an attribute value
    NAME_STOP = 8,        // ends an attribute name early when read
    ENTITY = 16           // one of the five characters with a named entity
};

struct CCharClasses
{
    unsigned char of[256];
};

constexpr CCharClasses MakeCharClasses()
{
    CCharClasses classes{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        unsigned char bits = IsXmlNameChar(ch) ? NAME_CHAR : 0;
        // Every text and value written goes through EscapeXmlText once,
        // with the line breaks and tabs the reader would not give back.
        if (ch == '&' || ch == '<' || ch == '>' || ch == '\'' || ch == '"') bits |= ENTITY;
        if ((bits & ENTITY) || ch == '\n' || ch == '\r' || ch == '\t') bits |= TEXT_ESCAPE | ATTRIBUTE_ESCAPE;
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '=' || ch == '>') bits |= NAME_STOP;
        classes.of[c] = bits;
    }
    return classes;
}

inline constexpr CCharClasses CHAR_CLASSES = MakeCharClasses();

inline bool Is(char c, unsigned char what)
{
    return (CHAR_CLASSES.of[static_cast<unsigned char>(c)] & what) != 0;
}

// The first byte in [from, end) of none of the classes in what; end when
// there is none. For short runs, where sixteen-byte steps do not pay.
inline const char* SkipWhile(const char* from, const char* end, unsigned char what)
{
    while (from < end && Is(*from, what)) ++from;
    return from;
}

// The first c in [from, end), or null.
inline const char* Find(const char* from, const char* end, char c)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    while (end - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, needle));
        if (hits) return from + __builtin_ctz(static_cast<unsigned>(hits));
        from += 16;
    }
#endif
    for (; from < end; ++from)
        if (*from == c) return from;
    return nullptr;
}

// The first of a or b in [from, end), or null.
inline const char* FindEither(const char* from, const char* end, char a, char b)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    while (end - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second)));
        if (hits) return from + __builtin_ctz(static_cast<unsigned>(hits));
        from += 16;
    }
#endif
    for (; from < end; ++from)
        if (*from == a || *from == b) return from;
    return nullptr;
}

#if defined(__SSE2__)
// The first marked byte of a step at from, marks at or past end dropped; null
// when there is none.
inline const char* FirstMarkBefore(unsigned marks, const char* from, const char* end)
{
    if (end - from < 16) marks &= (1u << (end - from)) - 1;
    return marks ? from + __builtin_ctz(marks) : nullptr;
}
#endif

// The same searches where the bytes up to limit (at or past end, in the same
// buffer) may be read: a last stretch shorter than sixteen bytes is one more
// step, its hits past end dropped, in place of a byte loop.
inline const char* FindWithin(const char* from, const char* end, const char* limit, char c)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    while (from < end && limit - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
        if (const char* hit = FirstMarkBefore(hits, from, end)) return hit;
        from += 16;
    }
#else
    (void)limit;
#endif
    return Find(from, end, c);
}

// The first of a, b or c in [from, end), reading up to limit as above.
inline const char* FindAnyOfThreeWithin(const char* from, const char* end, const char* limit, char a, char b,
                                        char c)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    const __m128i third = _mm_set1_epi8(c);
    while (from < end && limit - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second)), _mm_cmpeq_epi8(block, third))));
        if (const char* hit = FirstMarkBefore(hits, from, end)) return hit;
        from += 16;
    }
#else
    (void)limit;
#endif
    for (; from < end; ++from)
        if (*from == a || *from == b || *from == c) return from;
    return nullptr;
}

inline const char* FindEitherWithin(const char* from, const char* end, const char* limit, char a, char b)
{
    // The repeated needle costs nothing once inlined.
    return FindAnyOfThreeWithin(from, end, limit, a, b, b);
}

// The first byte in [from, end) that is neither a blank nor a tab; end when
// there is none.
inline const char* SkipBlanksWithin(const char* from, const char* end, const char* limit)
{
    // Most runs are empty: no step is taken for them.
    if (from >= end || (*from != ' ' && *from != '\t')) return from;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    while (from < end && limit - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(
                              _mm_or_si128(_mm_cmpeq_epi8(block, blank), _mm_cmpeq_epi8(block, tab)))) &
                          0xffffu;
        if (const char* hit = FirstMarkBefore(others, from, end)) return hit;
        if (end - from <= 16) return end;
        from += 16;
    }
#else
    (void)limit;
#endif
    while (from < end && (*from == ' ' || *from == '\t')) ++from;
    return from;
}

// The first byte in [from, end) that cannot stand in a name (IsXmlNameChar);
// end when there is none.
inline const char* SkipNameWithin(const char* from, const char* end, const char* limit)
{
#if defined(__SSE2__)
    const __m128i belowA = _mm_set1_epi8('a' - 1);
    const __m128i aboveZ = _mm_set1_epi8('z' + 1);
    const __m128i below0 = _mm_set1_epi8('0' - 1);
    const __m128i above9 = _mm_set1_epi8('9' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i underscore = _mm_set1_epi8('_');
    const __m128i dash = _mm_set1_epi8('-');
    const __m128i dot = _mm_set1_epi8('.');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i zero = _mm_setzero_si128();
    while (from < end && limit - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // Letters of either case fold onto a..z; bytes from 0x80 on (the
        // bytes of multi-byte characters) compare below zero.
        const __m128i folded = _mm_or_si128(block, caseBit);
        __m128i name = _mm_and_si128(_mm_cmpgt_epi8(folded, belowA), _mm_cmplt_epi8(folded, aboveZ));
        name = _mm_or_si128(name, _mm_and_si128(_mm_cmpgt_epi8(block, below0), _mm_cmplt_epi8(block, above9)));
        name = _mm_or_si128(name, _mm_or_si128(_mm_cmpeq_epi8(block, underscore), _mm_cmpeq_epi8(block, dash)));
        name = _mm_or_si128(name, _mm_or_si128(_mm_cmpeq_epi8(block, dot), _mm_cmpeq_epi8(block, colon)));
        name = _mm_or_si128(name, _mm_cmplt_epi8(block, zero));
        unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xffffu;
        if (const char* hit = FirstMarkBefore(others, from, end)) return hit;
        if (end - from <= 16) return end;
        from += 16;
    }
#else
    (void)limit;
#endif
    return SkipWhile(from, end, NAME_CHAR);
}

// The reference the writer puts for a byte it escapes; empty for a byte it
// has none for, which is then written as it stands.
inline std::string_view ReferenceOf(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    case '\t': return "&#9;";
    case ' ': return "&#32;";
    default: return std::string_view();
    }
}

// The most bytes one byte becomes when escaped.
constexpr std::size_t MAX_REFERENCE = 6;

#if defined(__SSE2__)
// One bit a byte of block for the bytes the writer may escape: every byte of
// the classes TEXT_ESCAPE, ATTRIBUTE_ESCAPE and ENTITY is one of these eight.
inline unsigned EscapeCandidates(__m128i b)
{
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
    const __m128i quot = _mm_set1_epi8('"'), apos = _mm_set1_epi8('\'');
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, amp), _mm_cmpeq_epi8(b, lt)),
                     _mm_or_si128(_mm_cmpeq_epi8(b, gt), _mm_cmpeq_epi8(b, quot))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, apos), _mm_cmpeq_epi8(b, lf)),
                     _mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, tab))));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// The first byte in [from, end) of one of the classes in what (of the bytes
// the writer escapes: TEXT_ESCAPE, ATTRIBUTE_ESCAPE or ENTITY); end when
// there is none. Most texts hold none: they are passed sixteen bytes a step,
// and a stretch of eight to fifteen bytes (a number, a short name) in one.
inline const char* FindEscaped(const char* from, const char* end, unsigned char what)
{
#if defined(__SSE2__)
    while (end - from >= 16) {
        unsigned marks = EscapeCandidates(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        while (marks) {
            const char* hit = from + __builtin_ctz(marks);
            if (Is(*hit, what)) return hit;
            marks &= marks - 1;
        }
        from += 16;
    }
    if (end - from >= 8) {
        // Its first and its last eight bytes, which overlap: the first half's
        // marks come first, and a byte in both halves that is no hit in the
        // first is none in the second either.
        const __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8)));
        unsigned marks = EscapeCandidates(both);
        while (marks) {
            const int bit = __builtin_ctz(marks);
            const char* hit = bit < 8 ? from + bit : end - 16 + bit;
            if (Is(*hit, what)) return hit;
            marks &= marks - 1;
        }
        return end;
    }
#endif
    while (from < end && !Is(*from, what)) ++from;
    return from;
}

// [from, end) into to, the bytes of the classes in what as references and
// the runs between them copied whole; to has room for MAX_REFERENCE bytes a
// byte. Past the last byte written.
inline char* EscapeInto(char* to, const char* from, const char* end, unsigned char what)
{
    for (;;) {
        const char* run = FindEscaped(from, end, what);
        std::memcpy(to, from, static_cast<std::size_t>(run - from));
        to += run - from;
        if (run == end) return to;
        const std::string_view reference = ReferenceOf(*run);
        if (reference.empty()) {
            *to++ = *run;
        } else {
            std::memcpy(to, reference.data(), reference.size());
            to += reference.size();
        }
        from = run + 1;
    }
}

} // namespace xmlscan
} // namespace kest

#endif
