// Plane geometry on CVector2<float> for hit tests of sprites, strokes and
// physics shapes: segment intersection, point-in-shape tests and distances
// to segments. All arithmetic in float; pure functions, safe from any thread.
#ifndef KEST_UTILS_MATH_GEOMETRY_H
#define KEST_UTILS_MATH_GEOMETRY_H

#include "kest/utils/math/vector2.h"

#include <vector>

namespace kest {

// Whether the segments a1-a2 and b1-b2 meet (end points count); when they
// do, the meeting point is written to result. Parallel or degenerate
// segments never meet.
bool LineIntersection(const CVector2<float>& a1, const CVector2<float>& a2,
                      const CVector2<float>& b1, const CVector2<float>& b2,
                      CVector2<float>& result);
bool LineIntersection(const CVector2<float>& a1, const CVector2<float>& a2,
                      const CVector2<float>& b1, const CVector2<float>& b2);

// An end point inside the rectangle, or the segment crossing one of its edges.
bool LineIntersectsRect(const CVector2<float>& p, const CVector2<float>& q,
                        const CVector2<float>& rectMin, const CVector2<float>& rectMax);

// The low edges belong to the rectangle, the high ones do not.
bool IsPointInsideRect(const CVector2<float>& p, const CVector2<float>& rectMin,
                       const CVector2<float>& rectMax);
// A rectangle of the given size centred on centre and turned by angle
// (radians).
bool IsPointInsideRotatedRect(const CVector2<float>& p, const CVector2<float>& centre,
                              const CVector2<float>& size, float angle);
bool IsPointInsideCircle(const CVector2<float>& p, const CVector2<float>& centre,
                         float diameter);
// Winding-number test. The closed outline repeats its first vertex as the
// last; without it the closing edge is left out.
bool IsPointInsidePolygon(const CVector2<float>& p, const std::vector<CVector2<float>>& polygon);

// The point of the segment a-b nearest to p (a for a degenerate segment).
CVector2<float> ClosestPointOnLineSegment(const CVector2<float>& a, const CVector2<float>& b,
                                          const CVector2<float>& p);
float DistanceFromLineSegmentSquared(const CVector2<float>& a, const CVector2<float>& b,
                                     const CVector2<float>& p);

// Positive when p lies to the left of the direction a to b.
float Cross(const CVector2<float>& a, const CVector2<float>& b, const CVector2<float>& p);

float Cos(float angle);
float Sin(float angle);

} // namespace kest

#endif
