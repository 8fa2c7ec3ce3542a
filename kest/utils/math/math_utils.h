// Small maths of the engine: scalar helpers (minimum, maximum, absolute
// value, square, clamp, tolerant float comparison) and number <-> text
// conversions through a string stream with default settings. Pure functions,
// safe from any thread.
//
// The value types live beside this header: vector2.h (CVector2<T>), mat22.h
// (CMat22, Mul), rect.h (kest::CRect<T>); geometry.h and statistics.h hold
// the plane-geometry functions and the running averages; colours are in
// kest/utils/color/color.h.
#ifndef KEST_UTILS_MATH_MATH_UTILS_H
#define KEST_UTILS_MATH_MATH_UTILS_H

#include "kest/utils/math/mat22.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/string/string.h"

#include <cmath>
#include <ios>
#include <sstream>
#include <string>

namespace kest {

// q when q > p, else p.
template <class T>
inline T Max(T p, T q)
{
    return q > p ? q : p;
}

// p when p < q, else q.
template <class T>
inline T Min(T p, T q)
{
    return p < q ? p : q;
}

template <class T>
inline T Abs(T x)
{
    return Max<T>(x, -x);
}

template <class T>
inline T Square(T x)
{
    return x * x;
}

// Max(low, Min(value, high)): low when low > high.
template <class T>
inline T Clamp(T value, T low, T high)
{
    return Max<T>(low, Min<T>(value, high));
}

// Equal, or closer than epsilon (strictly), in single precision.
inline bool FloatEqual(float a, float b, float epsilon)
{
    if (a == b) return true;
    const float difference = std::fabs(a - b);
    return difference < epsilon;
}

inline std::string IntToString(int value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <class T>
inline std::string CastToString(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// The value read from the front of the text; T() when nothing reads.
template <class T>
inline T CastFromString(const std::string& text)
{
    kest::stl::stringstream in(text);
    T value{};
    if (!(in >> value)) return T();
    return value;
}

// Hexadecimal, upper or lower case, with or without "0x"; T() when nothing
// reads.
template <class T>
inline T CastFromHexString(const std::string& text)
{
    kest::stl::stringstream in(text);
    T value{};
    if (!(in >> std::hex >> value)) return T();
    return value;
}

} // namespace kest

#endif
