/*
 * Turns a CShapeDef into a Box2D shape and fixture definition, or refuses it with a reason.
 * MakeFixtureDef calls MakeShape, which checks the material first and then the geometry for the
 * kind. Boxes and polygons both end in SetPolygon, which builds the hull, checks it and only then
 * writes the Box2D polygon; circles are written directly. Outputs are filled only after the checks
 * have passed.
 */
#include "kest/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace kest {
namespace physics {

namespace {

bool IsFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool InRange(const b2Vec2& v)
{
    return IsFinite(v) && std::fabs(v.x) <= MAX_COORDINATE && std::fabs(v.y) <= MAX_COORDINATE;
}

// Positive when o, a, b turn left: (0, 0), (1, 0), (0, 1) gives 1. It is 0 when they lie on one
// line.
float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the signed area, measured from the first point as Box2D does.
float DoubleArea(const std::vector<b2Vec2>& ring)
{
    float area = 0;
    // Sums a fan of triangles; i + 1 < size also keeps an empty ring from underflowing. A unit
    // square gives 1 + 1 = 2.
    for (size_t i = 1; i + 1 < ring.size(); ++i) area += Cross(ring[0], ring[i], ring[i + 1]);
    return area;
}

// Returns false so that a check can refuse in one statement; why may be null.
bool Refuse(std::string* why, const char* reason)
{
    if (why) *why = reason;
    return false;
}

bool CheckMaterial(const CShapeDef& def, std::string* why)
{
    // The finite test is needed because not-a-number passes a plain comparison with 0.
    if (!std::isfinite(def.friction) || def.friction < 0) return Refuse(why, "friction not a finite value of 0 or more");
    if (!std::isfinite(def.restitution) || def.restitution < 0)
        return Refuse(why, "restitution not a finite value of 0 or more");
    if (!std::isfinite(def.density) || def.density < 0 || def.density > 1e6f)
        return Refuse(why, "density not a finite value from 0 to 1e6");
    return true;
}

bool SetPolygon(const std::vector<b2Vec2>& points, b2PolygonShape& polygon, std::string* why)
{
    // Has to come before ConvexHull, which silently skips points that are not finite and would
    // yield a different shape.
    for (const b2Vec2& p : points)
        if (!InRange(p)) return Refuse(why, "vertex not finite or too far out");
    std::vector<b2Vec2> hull = ConvexHull(points);
    if (hull.size() < 3) return Refuse(why, "fewer than 3 distinct points off one line");
    if (hull.size() > static_cast<size_t>(b2_maxPolygonVertices)) return Refuse(why, "more than 8 hull points");
    // Catches small shapes that pass the earlier tests: a box with half extents of 0.003 has an
    // area of 0.006 * 0.006 = 3.6e-5, below 1e-4.
    if (!(DoubleArea(hull) * 0.5f > MIN_POLYGON_AREA)) return Refuse(why, "area too small");
    polygon.Set(hull.data(), static_cast<int32>(hull.size()));
    return true;
}

} // namespace

void SetBoxBetweenPoints(CShapeDef& box, const b2Vec2& a, const b2Vec2& b, float halfThickness, float extra)
{
    b2Vec2 d = b - a;
    float length = d.Length();
    box.kind = CShapeDef::BOX;
    // extra lengthens the box at both ends: points 4 apart with extra 0.5 give a half length of
    // 2.5. Points that coincide leave extra alone, at angle 0.
    box.halfExtents.Set(length * 0.5f + extra, halfThickness);
    box.localPosition = 0.5f * (a + b);
    box.localAngle = length > 0 ? std::atan2(d.y / length, d.x / length) : 0.0f;
}

bool IsTriangleCounterClockwise(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c)
{
    return 0.5f * Cross(a, b, c) > 0;
}

std::vector<b2Vec2> ConvexHull(const std::vector<b2Vec2>& points)
{
    std::vector<b2Vec2> welded;
    for (const b2Vec2& p : points) {
        if (!IsFinite(p)) continue;
        bool unique = true;
        // Compares with kept points only, so the order matters: of 0, 0.004 and 0.008 on a line
        // the second is dropped, but the third stays, being 0.008 from the first.
        for (const b2Vec2& q : welded)
            if (b2DistanceSquared(p, q) < MIN_POINT_DISTANCE * MIN_POINT_DISTANCE) {
                unique = false;
                break;
            }
        if (unique) welded.push_back(p);
    }
    if (welded.size() < 3) return {};
    // The chain below needs the points ordered by x, then y.
    std::sort(welded.begin(), welded.end(),
              [](const b2Vec2& l, const b2Vec2& r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    // Andrew's monotone chain; collinear points are dropped.
    std::vector<b2Vec2> hull(2 * welded.size());
    size_t k = 0;
    // Lower side, left to right: a point that doesn't make a left turn is popped again.
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
        hull[k++] = welded[i];
    }
    // Upper side, right to left, starting beside the last point. lower keeps the pops from eating
    // into the finished lower side.
    for (size_t i = welded.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
        hull[k++] = welded[i];
    }
    // The upper side ends on the starting point again, so the last entry goes: a square leaves 5
    // entries and keeps 4.
    hull.resize(k > 0 ? k - 1 : 0);
    // Points all on one line end up here with just their two ends.
    if (hull.size() < 3) return {};
    return hull;
}

bool MakeShape(const CShapeDef& def, b2CircleShape& circle, b2PolygonShape& polygon, std::string* why)
{
    if (!CheckMaterial(def, why)) return false;
    switch (def.kind) {
    case CShapeDef::CIRCLE:
        if (!InRange(def.localPosition)) return Refuse(why, "circle centre not finite or too far out");
        if (!std::isfinite(def.radius) || def.radius <= MIN_HALF_EXTENT || def.radius > MAX_COORDINATE)
            return Refuse(why, "circle radius too small, too large or not finite");
        circle.m_p = def.localPosition;
        circle.m_radius = def.radius;
        return true;
    case CShapeDef::BOX: {
        const b2Vec2& h = def.halfExtents;
        if (!IsFinite(h) || !std::isfinite(def.localAngle) || !InRange(def.localPosition))
            return Refuse(why, "box not finite or too far out");
        if (h.x <= MIN_HALF_EXTENT || h.y <= MIN_HALF_EXTENT) return Refuse(why, "box half extent too small");
        if (h.x > MAX_COORDINATE || h.y > MAX_COORDINATE) return Refuse(why, "box too large");
        b2Rot rot(def.localAngle);
        std::vector<b2Vec2> corners = {b2Vec2(-h.x, -h.y), b2Vec2(h.x, -h.y), b2Vec2(h.x, h.y), b2Vec2(-h.x, h.y)};
        // Turned corners can leave the range although the centre and extents are inside: a centre
        // at x = 9999 with a half width of 5 reaches 10004, which SetPolygon refuses.
        for (b2Vec2& c : corners) c = def.localPosition + b2Mul(rot, c);
        return SetPolygon(corners, polygon, why);
    }
    case CShapeDef::POLYGON:
        if (def.vertices.size() < 3) return Refuse(why, "polygon with fewer than 3 vertices");
        if (def.vertices.size() > static_cast<size_t>(b2_maxPolygonVertices))
            return Refuse(why, "polygon with more than 8 vertices");
        return SetPolygon(def.vertices, polygon, why);
    // kind is a plain int, so it can hold values outside EKind.
    default:
        return Refuse(why, "unknown shape kind");
    }
}

bool MakeFixtureDef(const CShapeDef& def, b2CircleShape& circle, b2PolygonShape& polygon, b2FixtureDef& fixture,
                    std::string* why)
{
    if (!MakeShape(def, circle, polygon, why)) return false;
    // Points into the caller's circle or polygon, which must live until the fixture has been
    // created from this definition.
    fixture.shape = def.kind == CShapeDef::CIRCLE ? static_cast<const b2Shape*>(&circle) : &polygon;
    fixture.friction = def.friction;
    fixture.restitution = def.restitution;
    fixture.density = def.density;
    fixture.filter.categoryBits = def.categoryBits;
    fixture.filter.maskBits = def.maskBits;
    fixture.filter.groupIndex = def.groupIndex;
    return true;
}

} // namespace physics
} // namespace kest
