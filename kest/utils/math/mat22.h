// 2 x 2 matrix of two column vectors, used as a rotation beside CVector2
// (brush stamps, physics shapes). A plain value at global scope like
// CVector2; the matrix is (col1.x col2.x / col1.y col2.y).
#ifndef KEST_UTILS_MATH_MAT22_H
#define KEST_UTILS_MATH_MAT22_H

#include "kest/utils/math/vector2.h"

#include <cmath>

class CMat22
{
public:
    // The identity.
    CMat22() : col1(1.0f, 0.0f), col2(0.0f, 1.0f) {}
    CMat22(const CVector2<float>& c1, const CVector2<float>& c2) : col1(c1), col2(c2) {}

    // The rotation by an angle in radians.
    explicit CMat22(float angle)
    {
        const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
        const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
        col1 = CVector2<float>(c, s);
        col2 = CVector2<float>(-s, c);
    }

    // No test for a zero determinant: only rotations are inverted.
    CMat22 Invert() const
    {
        const float p = col1.x, q = col2.x, r = col1.y, s = col2.y;
        const float e = 1.0f / (p * s - q * r);
        return CMat22(CVector2<float>(s * e, -e * r), CVector2<float>(-e * q, p * e));
    }

    CVector2<float> col1;
    CVector2<float> col2;
};

inline CVector2<float> Mul(const CMat22& m, const CVector2<float>& v)
{
    return CVector2<float>(m.col1.x * v.x + m.col2.x * v.y, m.col1.y * v.x + m.col2.y * v.y);
}

#endif
