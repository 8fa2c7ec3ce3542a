// Geometric questions about the bodies of a level world: which bodies lie at
// or near a point, how far a point is from a body, whether a body lies wholly
// inside a closed outline, and the explosion that pushes the bodies around a
// point. World units. Fixture geometry is in the body frame (Box2D 2.4.1), so
// a shape's position is its centroid (circle: its centre) in world
// coordinates. Area queries are capped (10 shapes for boxes and points, 20
// for the nearest body, 50 for an explosion): shapes beyond the cap are not
// seen. Main thread, between steps.
#ifndef QUILLO_WORLD_OBJECTS_BODYQUERIES_H
#define QUILLO_WORLD_OBJECTS_BODYQUERIES_H

#include "kest/utils/math/vector2.h"

#include <box2d/box2d.h>

#include <vector>

namespace quillo {

typedef std::vector<CVector2<float> > Outline;

struct COutlineBounds
{
    CVector2<float> min, max;
};

struct CNearestBody
{
    b2Body* body = nullptr;
    const b2Fixture* shape = nullptr;
    float distance = 0;
    bool inside = false;
    std::vector<b2Body*> bodiesAtPoint;
};

bool IsRemoveableBody(const b2Body* body);
// Static from now on, at rest; not while the world steps (null passes).
b2Body* MakeBodyStatic(b2Body* body);
// The sum of x[i] y[i+1] - y[i] x[i+1] over the closed list (twice the
// signed area).
float ShoelaceSum(const Outline& points);
bool IsPolygonCounterClockwise(const Outline& points);
COutlineBounds GetOutlineBounds(const Outline& points);
// outline is closed (its last point repeats the first).
bool IsPointInsideOutline(const CVector2<float>& point, const Outline& outline, const COutlineBounds& bounds);
bool IsShapeInsideOutline(const b2Fixture* shape, const Outline& outline, const COutlineBounds& bounds);
bool IsBodyInsideOutline(const b2Body* body, const Outline& outline, const COutlineBounds& bounds);
// outline need not be closed; static bodies count.
bool IsAnyBodyInsideOutline(b2World& world, const Outline& outline);

// The shape's position: its centroid in world coordinates.
CVector2<float> GetShapePosition(const b2Fixture* shape);
CVector2<float> ClosestPointOnShape(const CVector2<float>& point, const b2Fixture* shape);
CVector2<float> ClosestPointOnBody(const CVector2<float>& point, const b2Body* body);
// Not 0 inside a polygon: callers that need that test the point first.
float DistanceToShape(const CVector2<float>& point, const b2Fixture* shape);
float DistanceToBody(const CVector2<float>& point, const b2Body* body);

std::vector<b2Body*> GetBodiesInBox(const COutlineBounds& box, b2World& world, bool includeStatic);
std::vector<b2Body*> GetBodiesAtPoint(const CVector2<float>& point, b2World& world, bool includeStatic);
CNearestBody FindNearestBody(const CVector2<float>& point, b2World& world, float radius, bool includeAll);
std::vector<b2Body*> GetBodiesAtOrNear(const CVector2<float>& point, b2World& world, bool includeAll, float radius);
void ApplyExplosion(b2World& world, const CVector2<float>& centre, float radius, float strength, bool includeAll);

} // namespace quillo

#endif
