// Finished strokes become bodies: the three entry operations, the hollow
// decision and the rope pieces.
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "kest/utils/log/log.h"
#include "kest/utils/math/geometry.h"

#include <algorithm>
#include <cmath>

namespace quillo {

using kest::physics::CShapeDef;

namespace {

// Log() and Gameplay() dereference their singletons unchecked, so the log and the global options
// must exist before a stroke or a rope reaches this code.
kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }
const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }

// NaN fails this as well as infinity, so one test on both coordinates weeds out any point the rope
// walk could not measure from.
bool IsFinite(const CVector2<float>& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

// The container holds a fixed number of points, so an outline longer than HGRD_MaxPoints is
// triangulated from its first HGRD_MaxPoints points and the rest are left out. Callers who need
// the whole shape must thin the outline beforehand.
HGRD_TriangleData TriangulateOutline(const std::vector<CVector2<float> >& outline)
{
    HGRD_VectorContainer container;
    container.myCount = static_cast<int>(std::min(outline.size(), static_cast<size_t>(HGRD_MaxPoints)));
    for (int i = 0; i < container.myCount; ++i) {
        container.myPoints[i][0] = outline[static_cast<size_t>(i)].x;
        container.myPoints[i][1] = outline[static_cast<size_t>(i)].y;
    }
    return HGRD_Triangulate(container);
}

// Outlines are kept relative to their object's centre. This shifts them into world coordinates by
// addition alone: no angle is applied, and order and count stay the same.
std::vector<CVector2<float> > TranslateOutline(const CVector2<float>& centre, const std::vector<CVector2<float> >& outline)
{
    std::vector<CVector2<float> > moved;
    moved.reserve(outline.size());
    for (const CVector2<float>& p : outline) moved.push_back(p + centre);
    return moved;
}

// --- entry operations -----------------------------------------------------------------

// Outside the editor the scripted events and the ball tracker hear of every
// drawn object, before it is built.
void CPhysicsTask::CPhysicsTaskImpl::OnObjectDrawn(int objectType, const CVector2<float>& centre)
{
    // Strokes laid in the editor build the level rather than play it, so they must not set off its
    // scripted events.
    if (myEditorMode) return;
    myScriptedEvents.OnDrawObject(objectType);
    myBallTracker.OnObjectDrawn(objectType, centre);
}

namespace {

// Box2D adds a pair in a time that grows with the contacts its bodies have:
// one body of a stroke overlapping another in thousands of pairs makes a
// step of hundreds of milliseconds. A new body may bring this many pairs,
// and the world may not reach the overload table's size through it.
constexpr int NEW_OBJECT_MAX_PAIRS = 512;

} // namespace

// Takes a body that already stands in the world, because its overlaps can be counted only there,
// and either hands it back or removes it and returns null. After a refusal the old pointer must
// not be used; callers go on with the returned one. A null body passes straight through, so a
// failed build needs no check of its own.
b2Body* CPhysicsTask::CPhysicsTaskImpl::AdmitNewObject(b2Body* body)
{
    if (!body || !myWorld) return body;
    const int before = myWorld->GetContactCount();
    // The smaller of the per-object limit and what is left of the pair table. With 100 pairs left
    // a body bringing 99 passes and one bringing 100 is refused. The outer max keeps the room at 0
    // when the contacts already exceed the table.
    const int room = std::max(0, std::min(NEW_OBJECT_MAX_PAIRS, kest::physics::MAX_PAIRS - before));
    const int pairs = kest::physics::CountOverlappingPairs(*myWorld, body, room);
    // Strictly less: the count is given the room as its limit, so reaching it means "that many or
    // more". With no room left even a body touching nothing is refused.
    if (pairs < room) return body;
    Log().Warning() << "A drawn object overlapping in " << pairs << " or more pairs is refused (at most "
                    << NEW_OBJECT_MAX_PAIRS << ", and " << before << " contacts already)" << std::endl;
    RemoveBody(body, true);
    return nullptr;
}

// Runs last in the chain, after admission, so a refused body never reaches the pins. It hands its
// argument back, null included, and attaches only while the owner's myPinNewObjects is set.
b2Body* CPhysicsTask::CPhysicsTaskImpl::PinNewObject(b2Body* body)
{
    if (body && myOwner && myOwner->myPinNewObjects && myUserPins) myUserPins->AttachBody(body);
    return body;
}

b2Body* CPhysicsTask::AddObject(const CVector2<float>& centre, float angle, const CVector2<float>& size,
                                int objectType, bool isStatic, bool removeable,
                                const std::vector<CVector2<float> >& outline, const kest::CSpritePtr& sprite)
{
    // Tested before OnObjectDrawn, as is the size below: a stroke turned away here is not reported
    // as drawn.
    if (myImpl->IsOverloaded()) return nullptr;
    // Also refuses sizes that are not numbers.
    if (!(size.x > 0.03f) || !(size.y > 0.03f)) {
        if (size.x == 0 && size.y == 0) Log().Debug() << "Object from hell" << std::endl;
        Log().Debug() << "No AddObject called, because: " << size.x << ", " << size.y << std::endl;
        return nullptr;
    }
    myImpl->OnObjectDrawn(objectType, centre);
    // Reads from the inside out: build, admit, pin. Each step accepts the null of the one before,
    // so the caller gets either a finished body or null.
    return myImpl->PinNewObject(myImpl->AdmitNewObject(
        myImpl->CreateShapeObject(centre, angle, size, objectType, isStatic, removeable, outline, sprite)));
}

b2Body* CPhysicsTask::AddPolygonObject(const CVector2<float>& centre, float angle,
                                       const std::vector<CVector2<float> >& outline, int objectType, bool isStatic,
                                       bool removeable, const kest::CSpritePtr& sprite)
{
    // Fewer than three points enclose no area, so there is no polygon to build.
    if (myImpl->IsOverloaded() || outline.size() < 3) return nullptr;
    myImpl->OnObjectDrawn(objectType, centre);
    return myImpl->PinNewObject(myImpl->AdmitNewObject(
        myImpl->CreatePolygonObject(centre, angle, outline, objectType, isStatic, removeable, sprite)));
}

b2Body* CPhysicsTask::AddLineObject(const CVector2<float>& centre, float angle,
                                    const std::vector<CVector2<float> >& outline, int objectType, bool isStatic,
                                    bool removeable, const kest::CSpritePtr& sprite)
{
    // A line needs just one segment, hence two points where a polygon needs three.
    if (myImpl->IsOverloaded() || outline.size() < 2) return nullptr;
    myImpl->OnObjectDrawn(objectType, centre);
    return myImpl->PinNewObject(
        myImpl->AdmitNewObject(myImpl->CreateLineObject(centre, angle, outline, isStatic, removeable, sprite)));
}

// --- the implementation's steps -------------------------------------------------------

bool CPhysicsTask::CPhysicsTaskImpl::IsHollow(const CVector2<float>& centre,
                                              const std::vector<CVector2<float> >& outline) const
{
    // The editor and the game each have their own switch for hollow objects, and the current mode
    // picks which one counts.
    const GameplayOptions& options = Gameplay();
    const bool allowed =
        myEditorMode ? options.physicsDoHollowObjectsInEditor : options.physicsDoHollowObjectsIfSomethingIsInside;
    if (!allowed || !myWorld || outline.size() < 3) return false;
    // Pins and bodies are placed in world coordinates, so the outline is moved there before it is
    // compared with them.
    std::vector<CVector2<float> > world = TranslateOutline(centre, outline);
    // The pin test gets the outline with its first point repeated at the end, so that the closing
    // edge is there too. The body query below gets the open one.
    std::vector<CVector2<float> > closed = world;
    closed.push_back(world.front());
    // A pin inside decides for a solid object, even if there are bodies inside as well, which is
    // why pins are asked first.
    if (myUserPins)
        for (const auto& pin : myUserPins->GetPins())
            if (kest::IsPointInsidePolygon(pin->GetWorldPosition(), closed)) return false;
    return IsAnyBodyInsideOutline(*myWorld, world);
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateShapeObject(const CVector2<float>& centre, float angle,
                                                            const CVector2<float>& size, int objectType,
                                                            bool isStatic, bool removeable,
                                                            const std::vector<CVector2<float> >& outline,
                                                            const kest::CSpritePtr& sprite)
{
    // Read afresh for each object, so a changed option applies from the next stroke on.
    myOptions = CWorldOptions::Read();
    CQuilloGraphicsBridge* bridge = myBridgeFactory.CreateBridge(nullptr, sprite);
    b2Body* body = nullptr;
    // A closed stroke drawn round something becomes a line body along its outline, leaving what is
    // inside free; a solid body would overlap it. The size plays no part in that case.
    if (IsHollow(centre, outline)) {
        Log().Debug() << "There was something inside: doing a " << objectType << std::endl;
        body = CreateLineBody(centre, angle, outline, bridge, isStatic, removeable);
    } else {
        body = CreateSimpleBody(centre, angle, size, objectType, bridge, isStatic, removeable);
    }
    // The bridge was made before the body. Without a body nothing else holds it, so it is freed
    // here.
    if (!body) {
        delete bridge;
        return nullptr;
    }
    bridge->SetBody(body);
    // The type asked for is kept even when the object was built hollow.
    bridge->SetObjectType(objectType);
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreatePolygonObject(const CVector2<float>& centre, float angle,
                                                              const std::vector<CVector2<float> >& outline,
                                                              int objectType, bool isStatic, bool removeable,
                                                           const kest::CSpritePtr& sprite)
{
    myOptions = CWorldOptions::Read();
    CQuilloGraphicsBridge* bridge = myBridgeFactory.CreateBridge(nullptr, sprite);
    b2Body* body = nullptr;
    if (IsHollow(centre, outline)) {
        Log().Debug() << "There was something inside the polygon" << std::endl;
        body = CreateLineBody(centre, angle, outline, bridge, isStatic, removeable);
    } else {
        body = CreatePolygonBody(centre, angle, outline, objectType, bridge, isStatic, removeable);
    }
    if (!body) {
        delete bridge;
        return nullptr;
    }
    bridge->SetBody(body);
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateLineObject(const CVector2<float>& centre, float angle,
                                                           const std::vector<CVector2<float> >& outline,
                                                           bool isStatic, bool removeable,
                                                           const kest::CSpritePtr& sprite)
{
    myOptions = CWorldOptions::Read();
    CQuilloGraphicsBridge* bridge = myBridgeFactory.CreateBridge(nullptr, sprite);
    // No hollow test: a line body follows the stroke and never fills it.
    b2Body* body = CreateLineBody(centre, angle, outline, bridge, isStatic, removeable);
    if (!body) {
        delete bridge;
        return nullptr;
    }
    bridge->SetBody(body);
    // A line object is always type 3; the type given to AddLineObject goes no further than
    // OnObjectDrawn.
    bridge->SetObjectType(3);
    return body;
}

// --- ropes ----------------------------------------------------------------------------

std::vector<CRopePiece> MakeRopePieceShapes(const std::vector<CVector2<float> >& strokePoints,
                                            const CVector2<float>& extents, float friction, float density,
                                            float overlap)
{
    std::vector<CRopePiece> pieces;
    // A piece of no length would never get anywhere along the stroke.
    if (!(extents.x > 0) || !std::isfinite(extents.x)) {
        Log().Error() << "MakeRopePieceShapes() - no rope: the piece length " << extents.x << " is not above 0"
                      << std::endl;
        return pieces;
    }
    std::vector<CVector2<float> > p;
    // Points that are not finite are dropped before the walk, since one would spoil each length
    // and direction measured from it. If fewer than two remain there is no rope.
    for (const CVector2<float>& point : strokePoints)
        if (IsFinite(point)) p.push_back(point);
    if (p.size() < 2) return pieces;

    // a is the start of the current piece, b how far along the stroke the walk has come, and u the
    // length still wanted before the piece is full. With pieces of 1 and a stroke from (0,0) to
    // (2.5,0), pieces run from 0 to 1 and from 1 to 2; the last 0.5 is too short for a piece and
    // stays bare.
    CVector2<float> a = p[0], b = p[0];
    float u = extents.x;
    size_t i = 1;
    while (i < p.size()) {
        const float step = (p[i] - b).Length();
        // The segment ends before the piece is full: use it up and go on to the next point. A step
        // equal to u falls through and completes the piece instead.
        if (u > 0 && u > step) {
            u -= step;
            b = p[i];
            ++i;
            continue;
        }
        // Bounds both the bodies made and the loop itself. The pieces laid so far are still
        // returned.
        if (pieces.size() >= static_cast<size_t>(MAX_ROPE_PIECES)) {
            Log().Warning() << "MakeRopePieceShapes() - rope cut at " << MAX_ROPE_PIECES << " pieces" << std::endl;
            break;
        }
        // The piece is straight and aims from its start at the point ahead, cutting the corners
        // between. With pieces of 1 and points (0,0), (0.6,0), (0.6,1), the first piece runs
        // towards (0.6,1) and ends near (0.51,0.86). There is no direction when the stroke doubles
        // back exactly onto the piece's start.
        const CVector2<float> direction = (p[i] - a).Normalize();
        const CVector2<float> e = a + extents.x * direction;
        CRopePiece piece;
        kest::physics::SetBoxBetweenPoints(piece.box, b2Vec2(a.x, a.y), b2Vec2(e.x, e.y), extents.y, overlap);
        // The box spans the whole piece even where the chord had no direction.
        if (direction.x == 0 && direction.y == 0) piece.box.halfExtents.x = extents.x * 0.5f + overlap;
        piece.box.friction = friction;
        piece.box.density = density;
        piece.box.restitution = 0;
        piece.start = a;
        pieces.push_back(piece);
        // The next piece starts where this one ends, which gives neighbours a common point to be
        // joined at. i stays put, since one long segment can hold several pieces.
        a = b = e;
        u = extents.x;
    }
    return pieces;
}

std::vector<b2Body*> CPhysicsTask::CPhysicsTaskImpl::CreateRopePieces(const CVector2<float>& base,
                                                                     const std::vector<CVector2<float> >& points,
                                                                     short groupIndex, float pieceLength)
{
    const GameplayOptions& options = Gameplay();
    // A copy, so that a rope's own piece length does not alter the shared options. A pieceLength
    // of 0 or less keeps the options' length.
    CVector2<float> extents = options.ropeExtents;
    if (pieceLength > 0) extents.x = pieceLength;
    std::vector<b2Body*> bodies;
    for (CRopePiece& piece : MakeRopePieceShapes(points, extents, options.ropeFriction,
                                                 options.ropeDensity, options.ropeOverlap)) {
        // The box's offset and angle become the body's own position and angle and are then cleared
        // from the box, or they would count twice. LinkRopePieces relies on this: each box lies
        // centred on its body, along the body's x axis.
        const CVector2<float> at = base + CVector2<float>(piece.box.localPosition.x, piece.box.localPosition.y);
        const float angle = piece.box.localAngle;
        piece.box.localPosition.SetZero();
        piece.box.localAngle = 0;
        // In Box2D, shapes sharing a negative group never collide with each other. CreateRope
        // passes -3, so its overlapping pieces do not push one another apart.
        piece.box.groupIndex = groupIndex;
        CQuilloGraphicsBridge* bridge = myBridgeFactory.CreateBridge(nullptr);
        b2Body* body = CreateBody(at, angle, {piece.box}, bridge, false, 4);
        // A piece that could not be made is left out, so the returned list holds no nulls.
        if (!body) {
            delete bridge;
            continue;
        }
        // Provisional for ropes made through CreateRope: SkinRope deletes this bridge and gives
        // the piece a new one with the rope's id.
        bridge->myName = "da_rope";
        bodies.push_back(body);
        if (IsOverloaded()) return bodies;
    }
    if (!bodies.empty()) LinkRopePieces(bodies);
    return bodies;
}

// Joins each piece to the one before it, so the list must be in stroke order. One piece alone gets
// no joint.
void CPhysicsTask::CPhysicsTaskImpl::LinkRopePieces(const std::vector<b2Body*>& pieces)
{
    if (!myWorld) return;
    const float overlap = Gameplay().ropeOverlap;
    for (size_t i = 1; i < pieces.size(); ++i) {
        b2Body* previous = pieces[i - 1];
        b2Body* piece = pieces[i];
        if (!previous || !piece) break;
        // At the piece's rear end: its box reaches the overlap beyond it
        // (pieces need not be of the options' length).
        float half = Gameplay().ropeExtents.x / 2;
        // Measures the real half length from the box, since a rope hung between two pins has
        // pieces of its own length. For a piece of 1 with an overlap of 0.1 the vertices reach
        // 0.6, so half is 0.5 and the joint sits at x = -0.5, where the previous piece ends. A
        // shape that reaches no further than the overlap keeps the options' half length.
        if (const b2Fixture* box = piece->GetFixtureList())
            if (box->GetType() == b2Shape::e_polygon) {
                const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(box->GetShape());
                float reach = 0;
                for (int v = 0; v < shape->m_count; ++v) reach = std::max(reach, shape->m_vertices[v].x);
                if (reach > overlap) half = reach - overlap;
            }
        b2RevoluteJointDef def;
        def.Initialize(previous, piece, piece->GetWorldPoint(b2Vec2(-half, 0)));
        // Neighbours overlap at the joint by design, so contact between them would fight it.
        def.collideConnected = false;
        // A motor told to hold speed 0 with a limited torque acts as friction: the link resists
        // bending up to that torque and then gives way.
        def.enableMotor = true;
        def.motorSpeed = 0;
        def.maxMotorTorque = ROPE_LINK_FRICTION;
        // Each link is made of two equal joints at the same point, each with its own motor, so
        // changing ROPE_LINK_FRICTION changes both.
        for (int twice = 0; twice < 2; ++twice) myBreakableJoints.CreateRevoluteJoint(*myWorld, def, true);
        // The chain is recorded in both directions on the bridges. SkinRope repeats this on the
        // bridges it puts in their place, so the two must agree on the order.
        if (CQuilloGraphicsBridge* bridge = GetBridge(previous)) bridge->SetNextLink(piece);
        if (CQuilloGraphicsBridge* bridge = GetBridge(piece)) bridge->SetPreviousLink(previous);
    }
}

} // namespace quillo
