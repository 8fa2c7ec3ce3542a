/*
 * Answers geometric questions about the bodies of a Box2D world: which lie in a box, at a point,
 * near a point or inside a drawn outline, and how far away they are. World-wide searches first
 * collect a capped number of fixtures by bounding box; most then narrow these with exact tests on
 * circles and polygons. Distances and closest points are worked out per shape in world coordinates
 * and combined per body. Two functions also change bodies, making one static or pushing those near
 * an explosion, and both do nothing while the world is locked.
 */
#include "quillo_full/world/objects/bodyqueries.h"

#include "kest/utils/math/geometry.h"
#include "quillo_full/world/bridge/graphicsbridge.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace quillo {

namespace {

b2Vec2 ToB2(const CVector2<float>& v) { return b2Vec2(v.x, v.y); }
CVector2<float> FromB2(const b2Vec2& v) { return CVector2<float>(v.x, v.y); }

// Collects the fixtures whose boxes overlap a box, up to a cap.
class CCappedQuery : public b2QueryCallback
{
public:
    explicit CCappedQuery(size_t cap) : myCap(cap) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        myFixtures.push_back(fixture);
        // Returning false ends the Box2D query. The fixture is stored before the test, so a cap of
        // 10 yields up to ten fixtures, in whatever order the tree reports them.
        return myFixtures.size() < myCap;
    }
    std::vector<b2Fixture*> myFixtures;

private:
    size_t myCap;
};

// Only bounding boxes are compared, and Box2D's tree uses slightly enlarged ones, so a reported
// shape may not touch the box at all. Callers that need precision test the shape itself.
std::vector<b2Fixture*> Query(b2World& world, const CVector2<float>& low, const CVector2<float>& high, size_t cap)
{
    CCappedQuery query(cap);
    b2AABB box;
    box.lowerBound = ToB2(low);
    box.upperBound = ToB2(high);
    // An inverted or non-finite box finds nothing; a negative radius or the bounds of an empty
    // outline end here.
    if (!box.IsValid()) return {};
    world.QueryAABB(&query, box);
    return query.myFixtures;
}

bool IsStatic(const b2Body* body) { return body->GetType() == b2_staticBody; }

// A body is reported once for each of its fixtures, so lists of bodies need this check.
void AddOnce(std::vector<b2Body*>& bodies, b2Body* body)
{
    if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
}

// The polygon's vertices in world coordinates.
std::vector<CVector2<float> > WorldVertices(const b2Fixture* shape)
{
    // The cast is unchecked: callers must have made sure that the fixture's type is polygon.
    const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape->GetShape());
    const b2Transform& xf = shape->GetBody()->GetTransform();
    std::vector<CVector2<float> > vertices;
    for (int32 i = 0; i < polygon->m_count; ++i) vertices.push_back(FromB2(b2Mul(xf, polygon->m_vertices[i])));
    return vertices;
}

} // namespace

bool IsRemoveableBody(const b2Body* body)
{
    const CQuilloGraphicsBridge* bridge = GetBridge(body);
    // The word may stand anywhere in the name. A static body does not count, so one changed by
    // MakeBodyStatic stops being removeable.
    return bridge && !IsStatic(body) && bridge->myName.find("removeable") != std::string::npos;
}

// The same pointer comes back whether or not the change was made; while the world is locked the
// body keeps its type.
b2Body* MakeBodyStatic(b2Body* body)
{
    if (!body || body->GetWorld()->IsLocked()) return body;
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetAngularVelocity(0);
    body->SetType(b2_staticBody);
    return body;
}

// Gives twice the signed area, positive for counter-clockwise points with y up. The square (0,0),
// (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, an area of 1. The modulo supplies the closing edge,
// and a first point repeated at the end adds only zero.
float ShoelaceSum(const Outline& points)
{
    float sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CVector2<float>& a = points[i];
        const CVector2<float>& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - a.y * b.x;
    }
    return sum;
}

bool IsPolygonCounterClockwise(const Outline& points)
{
    return ShoelaceSum(points) * 0.5f > 0;
}

COutlineBounds GetOutlineBounds(const Outline& points)
{
    // Starting inside out lets the first point set both corners, provided coordinates stay within
    // a million of the origin. An empty outline keeps min above max.
    COutlineBounds bounds{CVector2<float>(1000000, 1000000), CVector2<float>(-1000000, -1000000)};
    for (const CVector2<float>& p : points) {
        bounds.min = CVector2<float>(std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y));
        bounds.max = CVector2<float>(std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y));
    }
    return bounds;
}

bool IsPointInsideOutline(const CVector2<float>& point, const Outline& outline, const COutlineBounds& bounds)
{
    // The rectangle is a cheap early rejection, so the bounds must come from this same outline or
    // points inside it could be turned away.
    return kest::IsPointInsideRect(point, bounds.min, bounds.max) && kest::IsPointInsidePolygon(point, outline);
}

bool IsShapeInsideOutline(const b2Fixture* shape, const Outline& outline, const COutlineBounds& bounds)
{
    if (shape->GetType() == b2Shape::e_circle) {
        float r = shape->GetShape()->m_radius;
        const CQuilloGraphicsBridge* bridge = GetBridge(shape->GetBody());
        // The ball counts as enclosed with most of it inside.
        if (bridge && bridge->myName == "da_ball") r *= 0.65f;
        const CVector2<float> centre = GetShapePosition(shape);
        // The circle is judged by ten points on its rim, 36 degrees (0.62831855 radians) apart.
        // For a ball of radius 1 the shrunken ring lies 0.65 from the centre.
        for (int i = 0; i < 10; ++i) {
            const float angle = static_cast<float>(i) * 0.62831855f;
            const CVector2<float> p = centre + CVector2<float>(r * std::cos(angle), r * std::sin(angle));
            if (!IsPointInsideOutline(p, outline, bounds)) return false;
        }
        return true;
    }
    if (shape->GetType() == b2Shape::e_polygon) {
        for (const CVector2<float>& p : WorldVertices(shape))
            if (!IsPointInsideOutline(p, outline, bounds)) return false;
        return true;
    }
    // Other shape kinds, such as edges, never keep a body from counting as enclosed.
    return true;
}

bool IsBodyInsideOutline(const b2Body* body, const Outline& outline, const COutlineBounds& bounds)
{
    // Without this test a body with no fixtures would pass the loop below untested and count as
    // inside.
    if (!body || !body->GetFixtureList()) return false;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (!IsShapeInsideOutline(f, outline, bounds)) return false;
    return true;
}

bool IsAnyBodyInsideOutline(b2World& world, const Outline& outline)
{
    if (outline.size() < 3) return false;
    Outline closed = outline;
    // The first point is repeated at the end, so the outline handed to the point test is
    // explicitly closed.
    closed.push_back(outline.front());
    const COutlineBounds bounds = GetOutlineBounds(closed);
    for (b2Body* body : GetBodiesInBox(bounds, world, true))
        if (IsBodyInsideOutline(body, closed, bounds)) return true;
    return false;
}

// A circle gives its centre, a polygon its centroid, and other kinds the body's origin.
CVector2<float> GetShapePosition(const b2Fixture* shape)
{
    const b2Transform& xf = shape->GetBody()->GetTransform();
    if (shape->GetType() == b2Shape::e_circle)
        return FromB2(b2Mul(xf, static_cast<const b2CircleShape*>(shape->GetShape())->m_p));
    if (shape->GetType() == b2Shape::e_polygon)
        return FromB2(b2Mul(xf, static_cast<const b2PolygonShape*>(shape->GetShape())->m_centroid));
    return FromB2(xf.p);
}

// The result lies on the shape's border even when the point is inside it. For a circle of radius 2
// at the origin, the point (6, 0) gives (2, 0).
CVector2<float> ClosestPointOnShape(const CVector2<float>& point, const b2Fixture* shape)
{
    if (shape->GetType() == b2Shape::e_circle) {
        const CVector2<float> centre = GetShapePosition(shape);
        return centre + shape->GetShape()->m_radius * (point - centre).Normalize();
    }
    if (shape->GetType() == b2Shape::e_polygon) {
        const std::vector<CVector2<float> > v = WorldVertices(shape);
        CVector2<float> best(0, 0);
        float bestDistance = FLT_MAX;
        for (size_t i = 0; i < v.size(); ++i) {
            const CVector2<float> c = kest::ClosestPointOnLineSegment(v[i], v[(i + 1) % v.size()], point);
            const float d = (c - point).LengthSquared();
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        return best;
    }
    return CVector2<float>(0, 0);
}

CVector2<float> ClosestPointOnBody(const CVector2<float>& point, const b2Body* body)
{
    CVector2<float> best(0, 0);
    float bestDistance = FLT_MAX;
    for (const b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) {
        const CVector2<float> c = ClosestPointOnShape(point, f);
        const float d = (c - point).LengthSquared();
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// A point inside a circle gives 0, but one inside a polygon gives its distance to the nearest
// edge. Callers for whom inside means zero must use TestPoint first, as DistanceToBody does.
float DistanceToShape(const CVector2<float>& point, const b2Fixture* shape)
{
    if (shape->GetType() == b2Shape::e_circle)
        return std::max(0.0f, (point - GetShapePosition(shape)).Length() - shape->GetShape()->m_radius);
    if (shape->GetType() == b2Shape::e_polygon) {
        const std::vector<CVector2<float> > v = WorldVertices(shape);
        float best = FLT_MAX;
        for (size_t i = 0; i < v.size(); ++i)
            best = std::min(best, kest::DistanceFromLineSegmentSquared(v[i], v[(i + 1) % v.size()], point));
        return v.empty() ? FLT_MAX : std::sqrt(best);
    }
    return FLT_MAX;
}

float DistanceToBody(const CVector2<float>& point, const b2Body* body)
{
    // A null body or one without fixtures keeps FLT_MAX, so it fails every "closer than" test.
    float best = FLT_MAX;
    for (const b2Fixture* f = body ? body->GetFixtureList() : nullptr; f; f = f->GetNext()) {
        if (f->TestPoint(ToB2(point))) return 0;
        best = std::min(best, DistanceToShape(point, f));
        if (best <= 0) break;
    }
    return best;
}

std::vector<b2Body*> GetBodiesInBox(const COutlineBounds& box, b2World& world, bool includeStatic)
{
    std::vector<b2Body*> bodies;
    // The cap counts fixtures, and static ones are dropped only afterwards: ten reported fixtures
    // may come down to a single body or none.
    for (b2Fixture* f : Query(world, box.min, box.max, 10))
        if (includeStatic || !IsStatic(f->GetBody())) AddOnce(bodies, f->GetBody());
    return bodies;
}

std::vector<b2Body*> GetBodiesAtPoint(const CVector2<float>& point, b2World& world, bool includeStatic)
{
    std::vector<b2Body*> bodies;
    // The tiny margin only gives the query box some area; TestPoint then decides on the exact
    // point.
    const CVector2<float> e(0.001f, 0.001f);
    for (b2Fixture* f : Query(world, point - e, point + e, 10))
        if ((includeStatic || !IsStatic(f->GetBody())) && f->TestPoint(ToB2(point))) AddOnce(bodies, f->GetBody());
    return bodies;
}

CNearestBody FindNearestBody(const CVector2<float>& point, b2World& world, float radius, bool includeAll)
{
    CNearestBody nearest;
    // The start value also serves as the limit. The query box reaches further at its corners than
    // the radius: with radius 2 a corner is about 2.83 away, still below 3, so a body beyond the
    // radius can be returned. Callers needing a strict limit must compare distance themselves.
    nearest.distance = radius + 1;
    const CVector2<float> e(radius, radius);
    for (b2Fixture* f : Query(world, point - e, point + e, 20)) {
        if (!includeAll && !IsRemoveableBody(f->GetBody())) continue;
        if (f->TestPoint(ToB2(point))) {
            // Once distance is 0 no outside shape can replace this one, but a later shape
            // containing the point does. A body with two such shapes is listed twice in
            // bodiesAtPoint.
            nearest.body = f->GetBody();
            nearest.shape = f;
            nearest.distance = 0;
            nearest.inside = true;
            nearest.bodiesAtPoint.push_back(f->GetBody());
        } else {
            const float d = DistanceToShape(point, f);
            if (d < nearest.distance) {
                nearest.body = f->GetBody();
                nearest.shape = f;
                nearest.distance = d;
                nearest.inside = false;
            }
        }
    }
    return nearest;
}

// Bodies containing the point win, and the radius counts only when there are none. With includeAll
// false the first search takes any non-static body, while the second accepts only removeable ones.
std::vector<b2Body*> GetBodiesAtOrNear(const CVector2<float>& point, b2World& world, bool includeAll, float radius)
{
    std::vector<b2Body*> bodies = GetBodiesAtPoint(point, world, includeAll);
    if (!bodies.empty()) return bodies;
    const CNearestBody nearest = FindNearestBody(point, world, radius, includeAll);
    if (nearest.body) return {nearest.body};
    return nearest.bodiesAtPoint;
}

void ApplyExplosion(b2World& world, const CVector2<float>& centre, float radius, float strength, bool includeAll)
{
    if (world.IsLocked()) return;
    const CVector2<float> e(radius, radius);
    // The push is given per fixture, so a body with three shapes in reach is pushed three times,
    // each at full strength whatever its distance.
    for (b2Fixture* f : Query(world, centre - e, centre + e, 50)) {
        b2Body* body = f->GetBody();
        if (!includeAll && !IsRemoveableBody(body)) continue;
        if (!f->TestPoint(ToB2(centre)) && !(DistanceToShape(centre, f) < radius)) continue;
        body->SetAwake(true);
        const b2Vec2 force = strength * ToB2((GetShapePosition(f) - centre).Normalize());
        body->ApplyForceToCenter(force, true);
        // A force through the centre of mass causes no turning, so the turning is added
        // separately, as if the force acted at the explosion's centre. It is zero when the body's
        // origin lies on the line of the force. Box2D ignores both calls for bodies that are not
        // dynamic.
        body->ApplyTorque(b2Cross(ToB2(centre) - body->GetPosition(), force), true);
    }
}

} // namespace quillo
