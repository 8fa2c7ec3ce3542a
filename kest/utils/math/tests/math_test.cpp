/*
 * Exercises the vector, matrix, scalar, text conversion and statistics helpers with short worked
 * values. Rotations are compared within a tolerance because a single-precision pi leaves small
 * remainders where the exact answer is 0, while limits, counts and integers are compared exactly.
 * The tests share only the constant kPi.
 */
#include "kest/utils/math/math_utils.h"
#include "kest/utils/math/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

using Vec = CVector2<float>;
constexpr float kPi = 3.14159265358979f;

TEST(Vector2, NormalizeGivesUnitOrZero)
{
    const Vec n = Vec(3, 4).Normalize();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    const Vec zero = Vec(0, 0).Normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_FLOAT_EQ(Vec(3, 4).Length(), 5.0f);
    EXPECT_FLOAT_EQ(Vec(1, 2).Dot(Vec(3, -4)), -5.0f);
}

TEST(Vector2, RotateAndRotateAround)
{
    Vec v(1, 0);
    v.Rotate(kPi / 2);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);

    Vec p(2, 1);
    p.RotateAround(Vec(1, 1), kPi);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);

    // The half turn above ends at the same point whichever way it runs; the quarter turn also
    // fixes the direction, taking the offset (2, 0) to (0, 2).
    Vec q(3, 1);  // a quarter turn about (1, 1): (1, 3)
    q.RotateAround(Vec(1, 1), kPi / 2);
    EXPECT_NEAR(q.x, 1.0f, 1e-6f);
    EXPECT_NEAR(q.y, 3.0f, 1e-6f);
}

TEST(Vector2, EqualityIsTolerantButInequalityIsExact)
{
    const Vec a(1.0f, 2.0f);
    const Vec near(1.00005f, 2.0f);
    // Together with the 1.0002 case this places the tolerance of == between 0.00005 and 0.0002, so
    // code that needs an exact match cannot rely on ==.
    EXPECT_TRUE(a == near);
    EXPECT_TRUE(a != near);  // not each other's negation on purpose
    EXPECT_FALSE(a == Vec(1.0002f, 2.0f));
    EXPECT_FALSE(a != Vec(1.0f, 2.0f));

    CVector2<int> i(1, 2);
    i += CVector2<int>(3, 4);
    EXPECT_TRUE(i == CVector2<int>(4, 6));
    EXPECT_TRUE(2.0f * Vec(1, -3) == Vec(2, -6));
}

TEST(Mat22, InvertOfRotationIsOppositeRotation)
{
    const float angle = 0.7f;
    // A rotation has determinant cos² + sin² = 1, so inverting it only flips the sign of the sine
    // terms, which is the rotation by the negative angle.
    const CMat22 inverse = CMat22(angle).Invert();
    const CMat22 opposite(-angle);
    EXPECT_NEAR(inverse.col1.x, opposite.col1.x, 1e-6f);
    EXPECT_NEAR(inverse.col1.y, opposite.col1.y, 1e-6f);
    EXPECT_NEAR(inverse.col2.x, opposite.col2.x, 1e-6f);
    EXPECT_NEAR(inverse.col2.y, opposite.col2.y, 1e-6f);

    // The inner Mul acts first: the vector is turned by 0.7 and then turned back.
    const Vec back = Mul(inverse, Mul(CMat22(angle), Vec(2, -1)));
    EXPECT_NEAR(back.x, 2.0f, 1e-5f);
    EXPECT_NEAR(back.y, -1.0f, 1e-5f);

    const Vec turned = Mul(CMat22(kPi / 2), Vec(1, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
}

TEST(Scalars, ClampMinMaxBoundaries)
{
    // In the last row Min(2, 1) gives 1 and Max(5, 1) then gives 5, because the low limit is
    // applied last.
    struct Case { int value, low, high, expected; } cases[] = {
        {5, 0, 3, 3}, {-1, 0, 3, 0}, {0, 0, 3, 0}, {3, 0, 3, 3}, {2, 0, 3, 2},
        {2, 5, 1, 5},  // low above high: low
    };
    for (const Case& c : cases)
        EXPECT_EQ(kest::Clamp<int>(c.value, c.low, c.high), c.expected) << c.value;
    EXPECT_FLOAT_EQ(kest::Clamp<float>(1.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(kest::Max(2, 7), 7);
    EXPECT_EQ(kest::Min(2, 7), 2);
    EXPECT_FLOAT_EQ(kest::Abs(-2.5f), 2.5f);
    EXPECT_FLOAT_EQ(kest::Square(-3.0f), 9.0f);
}

TEST(Scalars, FloatEqualIsStrict)
{
    // 1, 1.25 and their difference are exact in binary, so rounding cannot blur the strict
    // comparison with epsilon.
    EXPECT_TRUE(kest::FloatEqual(1.0f, 1.25f, 0.5f));
    EXPECT_FALSE(kest::FloatEqual(1.0f, 1.25f, 0.25f));  // difference equal to epsilon
    // With epsilon 0 only the a == b shortcut can succeed, as 0 < 0 is false.
    EXPECT_TRUE(kest::FloatEqual(2.0f, 2.0f, 0.0f));
    EXPECT_FALSE(kest::FloatEqual(2.0f, 2.5f, 0.0f));
}

TEST(TextConversions, DecimalAndHex)
{
    EXPECT_EQ(kest::IntToString(-42), "-42");
    // Reading stops at the first character that cannot continue the number, so trailing text is
    // ignored.
    EXPECT_EQ(kest::CastFromString<int>("17 apples"), 17);
    EXPECT_EQ(kest::CastFromString<int>("apples"), 0);
    EXPECT_FLOAT_EQ(kest::CastFromString<float>(" 2.5"), 2.5f);

    struct Case { const char* text; unsigned int expected; } cases[] = {
        {"ff", 255u}, {"FF", 255u}, {"0x1A", 26u}, {"0XfF00", 0xff00u},
        {"ffffffff", 0xffffffffu}, {"zz", 0u}, {"", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kest::CastFromHexString<unsigned int>(c.text), c.expected) << c.text;
}

TEST(Statistics, AveragesMinimaAndMaxima)
{
    kest::math::CStatisticsHelper<float> stats;
    // A new object starts with its limits reversed, minimum at the largest value and maximum at
    // the lowest, so the first ordinary value replaces both.
    EXPECT_EQ(stats.GetMin(), std::numeric_limits<float>::max());
    EXPECT_EQ(stats.GetMax(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(stats.GetAverage(), 0.0f);
    stats.Add(-3.0f);
    EXPECT_FLOAT_EQ(stats.Add(-1.0f), -2.0f);
    EXPECT_FLOAT_EQ(stats.GetMin(), -3.0f);
    // Negative input alone shows why the maximum starts from lowest():
    // numeric_limits<float>::min() is a small positive number that -1 would never exceed.
    EXPECT_FLOAT_EQ(stats.GetMax(), -1.0f);

    stats.Reset();
    // The count is unsigned for the float instance, hence 0u.
    EXPECT_EQ(stats.GetCount(), 0u);
    EXPECT_EQ(stats.GetMin(), std::numeric_limits<float>::max());

    kest::math::CAverager<int> ints;
    ints.Add(1);
    EXPECT_EQ(ints.Add(2), 1);  // integer division

    kest::math::CStatisticsHelper<int> intStats;
    EXPECT_EQ(intStats.GetMin(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in a 32-bit int.
    EXPECT_EQ(intStats.GetMax(), -2147483647 - 1);
}
