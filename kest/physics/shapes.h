// Shape definitions of our own, checked before they reach Box2D. Debian's
// Box2D 2.4.1 is built with live assertions and aborts the process on a
// degenerate polygon (collinear or tiny triangle, zero-width box, fewer than
// three distinct points) or on non-finite numbers, so every shape that comes
// from strokes, files or scripts goes through MakeShape first. A refused
// shape comes back as false with a reason for the caller's log line.
#ifndef KEST_PHYSICS_SHAPES_H
#define KEST_PHYSICS_SHAPES_H

#include <box2d/box2d.h>

#include <string>
#include <vector>

namespace kest {
namespace physics {

// Points closer than this count as one point; edges must be longer.
constexpr float MIN_POINT_DISTANCE = 0.005f;
constexpr float MIN_POLYGON_AREA = 1e-4f;
constexpr float MIN_HALF_EXTENT = 0.0025f;
// Coordinates beyond this (the level world is about 50 units wide) are refused.
constexpr float MAX_COORDINATE = 1e4f;

struct CShapeDef
{
    enum EKind
    {
        BOX = 0,
        CIRCLE = 1,
        POLYGON = 2
    };

    int kind = BOX;
    // Box and circle: centre in the body frame; box: its rotation.
    b2Vec2 localPosition = b2Vec2(0, 0);
    float localAngle = 0;
    b2Vec2 halfExtents = b2Vec2(0.5f, 0.5f);  // box
    float radius = 0.5f;                      // circle
    std::vector<b2Vec2> vertices;             // polygon, body frame, convex, at most 8

    float friction = 0.3f;
    float restitution = 0;
    float density = 0;
    unsigned short categoryBits = 1;
    unsigned short maskBits = 0xFFFF;
    short groupIndex = 0;
};

// A box between a and b: half length |b - a| / 2 + extra, half thickness
// halfThickness, centred between them and turned along a -> b.
void SetBoxBetweenPoints(CShapeDef& box, const b2Vec2& a, const b2Vec2& b, float halfThickness,
                         float extra);

// Half the cross product of (b - a) and (c - a) is above 0.
bool IsTriangleCounterClockwise(const b2Vec2& a, const b2Vec2& b, const b2Vec2& c);

// The convex hull (counter-clockwise, Box2D's winding) of the points after
// welding points closer than MIN_POINT_DISTANCE; collinear points dropped.
std::vector<b2Vec2> ConvexHull(const std::vector<b2Vec2>& points);

// Fills the Box2D shape (circle or polygon) of def; false, with why set and
// the shape untouched, when Box2D would refuse or abort on it. The polygon
// handed to Box2D is the checked hull, so Box2D never welds or drops points.
bool MakeShape(const CShapeDef& def, b2CircleShape& circle, b2PolygonShape& polygon,
               std::string* why);

// The fixture definition of def, pointing at the shape MakeShape filled.
bool MakeFixtureDef(const CShapeDef& def, b2CircleShape& circle, b2PolygonShape& polygon,
                    b2FixtureDef& fixture, std::string* why);

} // namespace physics
} // namespace kest

#endif
