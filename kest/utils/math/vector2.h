// Two-component vector of the engine, CVector2<float> for points and
// directions of sprites, brushes and physics, CVector2<int> as a plain pair of
// integers. A plain value without virtual operations. It lives at global scope
// beside CMat22, as the drawing and physics code has always named it.
#ifndef KEST_UTILS_MATH_VECTOR2_H
#define KEST_UTILS_MATH_VECTOR2_H

#include <cmath>
#include <type_traits>

template <class T>
class CVector2
{
public:
    CVector2() : x(0), y(0) {}
    CVector2(T x_, T y_) : x(x_), y(y_) {}

    CVector2 operator+(const CVector2& other) const { return CVector2(x + other.x, y + other.y); }
    CVector2 operator-(const CVector2& other) const { return CVector2(x - other.x, y - other.y); }
    CVector2 operator-() const { return CVector2(-x, -y); }

    CVector2& operator+=(const CVector2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    CVector2& operator-=(const CVector2& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    CVector2& operator*=(T scalar)
    {
        x *= scalar;
        y *= scalar;
        return *this;
    }

    // Floats: both components closer than 0.0001. Integers: exact.
    bool operator==(const CVector2& other) const
    {
        if constexpr (std::is_floating_point_v<T>) {
            return std::fabs(x - other.x) < T(0.0001) && std::fabs(y - other.y) < T(0.0001);
        } else {
            return x == other.x && y == other.y;
        }
    }
    // Exact on purpose: true as soon as a component differs at all, so for
    // floats it is not the negation of == for vectors closer than 0.0001.
    bool operator!=(const CVector2& other) const { return x != other.x || y != other.y; }

    T Dot(const CVector2& other) const { return x * other.x + y * other.y; }
    T LengthSquared() const { return x * x + y * y; }
    T Length() const
    {
        if constexpr (std::is_floating_point_v<T>) {
            return std::sqrt(LengthSquared());
        } else {
            return static_cast<T>(std::sqrt(static_cast<double>(LengthSquared())));
        }
    }

    // A new vector of length 1, or (0, 0) for the zero vector.
    CVector2 Normalize() const
    {
        const T length = Length();
        if (length > 0) return CVector2(x / length, y / length);
        return CVector2();
    }

    // In place, angle in radians.
    void Rotate(float angle)
    {
        const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        const T nx = static_cast<T>(c * x - s * y);
        const T ny = static_cast<T>(c * y + s * x);
        x = nx;
        y = ny;
    }

    // In place, about the centre, angle in radians.
    void RotateAround(const CVector2& centre, float angle)
    {
        const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        const float dx = static_cast<float>(x - centre.x);
        const float dy = static_cast<float>(y - centre.y);
        x = static_cast<T>(centre.x + (c * dx - s * dy));
        y = static_cast<T>((c * dy + s * dx) + centre.y);
    }

    T x;
    T y;
};

inline CVector2<float> operator*(float scalar, const CVector2<float>& v)
{
    return CVector2<float>(scalar * v.x, scalar * v.y);
}

inline CVector2<float> operator*(const CVector2<float>& v, float scalar)
{
    return CVector2<float>(v.x * scalar, v.y * scalar);
}

#endif
