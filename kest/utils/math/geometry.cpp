/*
 * Hit tests here rest on two kinds of arithmetic: signed cross products decide which side a point
 * or crossing lies on, and dot products measure how far a point lies along an axis. The rectangle
 * test calls the segment intersection for the edges, and the squared distance is taken from the
 * closest point on the segment. No function keeps state, so calls may come in any order.
 */
#include "kest/utils/math/geometry.h"

#include <cmath>

namespace kest {

bool LineIntersection(const CVector2<float>& a1, const CVector2<float>& a2,
                      const CVector2<float>& b1, const CVector2<float>& b2,
                      CVector2<float>& result)
{
    // Cross product of the two directions: zero means parallel, overlapping segments on one line
    // included. For (0,0)-(2,2) and (0,2)-(2,0) it is -8, ua and ub are both 0.5 and the result is
    // (1,1).
    const float den = (a2.x - a1.x) * (b2.y - b1.y) - (b2.x - b1.x) * (a2.y - a1.y);
    if (den == 0.0f) return false;

    const float ua = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / den;
    if (ua < 0.0f || ua > 1.0f) return false;

    const float ub = ((a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x)) / den;
    if (ub < 0.0f || ub > 1.0f) return false;

    // Reached only when both fractions lie in 0..1, so a false return leaves result untouched.
    result = a1 + ua * (a2 - a1);
    return true;
}

bool LineIntersection(const CVector2<float>& a1, const CVector2<float>& a2,
                      const CVector2<float>& b1, const CVector2<float>& b2)
{
    CVector2<float> ignored;
    return LineIntersection(a1, a2, b1, b2, ignored);
}

bool LineIntersectsRect(const CVector2<float>& p, const CVector2<float>& q,
                        const CVector2<float>& rectMin, const CVector2<float>& rectMax)
{
    // A segment wholly inside crosses no edge, so the edge tests below would miss it.
    if (IsPointInsideRect(p, rectMin, rectMax) || IsPointInsideRect(q, rectMin, rectMax))
        return true;

    const CVector2<float> minMax(rectMin.x, rectMax.y);
    const CVector2<float> maxMin(rectMax.x, rectMin.y);
    return LineIntersection(p, q, rectMin, minMax) || LineIntersection(p, q, minMax, rectMax) ||
           LineIntersection(p, q, rectMax, maxMin) || LineIntersection(p, q, maxMin, rectMin);
}

bool IsPointInsideRect(const CVector2<float>& p, const CVector2<float>& rectMin,
                       const CVector2<float>& rectMax)
{
    return rectMin.x <= p.x && p.x < rectMax.x && rectMin.y <= p.y && p.y < rectMax.y;
}

bool IsPointInsideRotatedRect(const CVector2<float>& p, const CVector2<float>& centre,
                              const CVector2<float>& size, float angle)
{
    const float c = Cos(angle);
    const float s = Sin(angle);
    // u points against the width direction, so the side towards (c, s) is the one that belongs to
    // the box; at angle 0 that is the high x side.
    const CVector2<float> u(-c, -s);
    const CVector2<float> v(-s, c);
    const CVector2<float> d = p - centre;
    const float du = d.Dot(u);
    const float dv = d.Dot(v);
    const float halfW = size.x / 2.0f;
    const float halfH = size.y / 2.0f;
    return -halfW <= du && du < halfW && -halfH <= dv && dv < halfH;
}

bool IsPointInsideCircle(const CVector2<float>& p, const CVector2<float>& centre, float diameter)
{
    const float radius = diameter / 2.0f;
    return (p - centre).LengthSquared() <= radius * radius;
}

bool IsPointInsidePolygon(const CVector2<float>& p, const std::vector<CVector2<float>>& polygon)
{
    if (polygon.size() < 2) return false;

    int winding = 0;
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
        const CVector2<float>& q0 = polygon[i];
        const CVector2<float>& q1 = polygon[i + 1];
        const float side = (q1.x - q0.x) * (p.y - q0.y) - (p.x - q0.x) * (q1.y - q0.y);
        // Each edge owns its lower end but not its upper one, so a vertex joining two rising edges
        // counts once and horizontal edges never count. For (0.5, 0.5) in the closed unit square
        // only the rising edge at x = 1 counts, with side 0.5.
        if (q0.y <= p.y && p.y < q1.y && side > 0.0f)
            ++winding;
        else if (q1.y <= p.y && p.y < q0.y && side < 0.0f)
            --winding;
    }
    return winding != 0;
}

CVector2<float> ClosestPointOnLineSegment(const CVector2<float>& a, const CVector2<float>& b,
                                          const CVector2<float>& p)
{
    CVector2<float> d = b - a;
    const float length = d.Length();
    // When a equals b, d stays zero, t becomes 0 and the result is a.
    if (length != 0.0f) d = CVector2<float>(d.x / length, d.y / length);

    // d has unit length, so t is a distance and its upper limit is length, not 1.
    const float t = d.Dot(p - a);
    if (t < 0.0f) return a;
    if (t > length) return b;
    return a + t * d;
}

float DistanceFromLineSegmentSquared(const CVector2<float>& a, const CVector2<float>& b,
                                     const CVector2<float>& p)
{
    return (p - ClosestPointOnLineSegment(a, b, p)).LengthSquared();
}

float Cross(const CVector2<float>& a, const CVector2<float>& b, const CVector2<float>& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

float Cos(float angle)
{
    return std::cos(angle);
}

float Sin(float angle)
{
    return std::sin(angle);
}

} // namespace kest
