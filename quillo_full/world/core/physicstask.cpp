/*
 * Builds, queries and tears down the Box2D world of one level, and decides which of its bodies may
 * collide. The front's methods forward to the implementation or walk the body list, knowing bodies
 * by the name in their graphics bridge. Simple, line and polygon bodies are turned into shape
 * definitions and meet in CreateBody, which ties bridge and body together; RemoveBody undoes that
 * tie and takes the body out of the tables that refer to it. Removals asked for during a step or a
 * contact dispatch wait in a queue for RunQueuedRemovals. Clear drops pins and forces before the
 * world they hold on to, then makes a new world.
 */
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include "quillo_full/world/model/bodyfactory.h"
#include "quillo_full/world/model/worldmode.h"
#include "quillo_full/world/scripts/scriptedcollisions.h"

#include "kest/platform/triangulation/triangulation.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/base/camera/camera.h"

#include <box2d/b2_distance.h>
#include "kest/utils/log/log.h"

#include <algorithm>

#include <cmath>

namespace quillo {

using kest::physics::CShapeDef;

namespace {

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

b2Vec2 ToB2(const CVector2<float>& v) { return b2Vec2(v.x, v.y); }

// At most count of the points, spread evenly over them with the first and
// the last kept: a long stroke keeps its whole length within the shapes one
// body may hold, rather than being solid only up to where they ran out.
std::vector<CVector2<float> > SpreadPoints(const std::vector<CVector2<float> >& points, size_t count)
{
    // A count below 2 returns the points unthinned, since the division by count - 1 needs at least
    // two kept points.
    if (points.size() <= count || count < 2) return points;
    std::vector<CVector2<float> > kept;
    kept.reserve(count);
    // Whole-number division picks the indexes: 6 points cut to 4 keep 0, 5/3 = 1, 10/3 = 3 and
    // 15/3 = 5. There are more points than places here, so no index comes twice.
    for (size_t i = 0; i < count; ++i) kept.push_back(points[i * (points.size() - 1) / (count - 1)]);
    return kept;
}

} // namespace

// Compares squares, so no root is taken; a point exactly on the rim misses. Where stars overlap,
// the first uncollected one in the list wins. The index is valid until the list changes.
int FindCollectableAt(const std::vector<CCollectable>& stars, const CVector2<float>& point)
{
    for (size_t i = 0; i < stars.size(); ++i)
        if (!stars[i].collected && (stars[i].position - point).LengthSquared() < stars[i].radius * stars[i].radius)
            return static_cast<int>(i);
    return -1;
}

// Treats the point as a circle of radius 0 and asks Box2D for its distance to the body's shapes. A
// point inside a solid shape has distance 0, so it counts as near for a positive limit; a limit of
// 0 finds nothing. A null body is never near.
bool IsPointNearBody(const CVector2<float>& point, const b2Body* body, float limit)
{
    if (!body) return false;
    b2CircleShape dot;
    dot.m_radius = 0;
    b2Transform at;
    at.Set(ToB2(point), 0);
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        // A chain shape has one child for each of its edges, and the distance query takes one
        // child at a time.
        for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
            b2DistanceInput input;
            input.proxyA.Set(fixture->GetShape(), child);
            input.proxyB.Set(&dot, 0);
            input.transformA = body->GetTransform();
            input.transformB = at;
            // Counts the shapes' own radii, so the distance to a circle is measured from its rim
            // and not from its centre.
            input.useRadii = true;
            b2SimplexCache cache;
            // b2Distance reads the cache as a starting guess; a count of 0 tells it that there is
            // none.
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            if (output.distance < limit) return true;
        }
    }
    return false;
}

// --- front -------------------------------------------------------------------------

CPhysicsTask::CPhysicsTask() : myImpl(new CPhysicsTaskImpl(this)) {}
CPhysicsTask::~CPhysicsTask() {}

void CPhysicsTask::Clear() { myImpl->Clear(); }
void CPhysicsTask::Update(float dt) { myImpl->Update(dt); }

void CPhysicsTask::SetEditorMode(bool editor)
{
    // The mode is kept twice: here for IsEditorMode, and in a flag that is set without naming a
    // world. The implementation's constructor sets that flag to false.
    myImpl->myEditorMode = editor;
    SetEditorModeFlag(editor);
}
bool CPhysicsTask::IsEditorMode() const { return myImpl->myEditorMode; }
void CPhysicsTask::SetResetAfterLoad(bool reset) { myImpl->myResetAfterLoad = reset; }
bool CPhysicsTask::IsLevelFinished() const { return myImpl->myLevelFinished; }
void CPhysicsTask::SetLevelEnd(bool finished)
{
    // Passing false is a script's decision too: the second flag is set either way and stays set
    // until Clear.
    myImpl->myLevelFinished = finished;
    myImpl->myLevelEndByScript = true;
}
void CPhysicsTask::SetUseConstantForces(bool use) { myImpl->myUseConstantForces = use; }
CScriptedEvents& CPhysicsTask::GetScriptedEvents() { return myImpl->myScriptedEvents; }
CLevelBackground& CPhysicsTask::GetBackground() { return *myImpl->myBackground; }
CLevelMetaData& CPhysicsTask::GetLevelMetaData() { return myImpl->myMetaData; }
CVector2<float> CPhysicsTask::GetBallPosition() const { return myImpl->myBallPosition; }

// Copies position, velocity and spin from the body named "da_ball" into the stored ball state.
// With no ball the old values stay; with several, the last in the list, which is the one made
// first, overwrites the others. Both cases log an error.
void CPhysicsTask::RecheckBallPosition()
{
    b2World* world = myImpl->GetWorld();
    if (!world) return;
    int balls = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge || bridge->myName != "da_ball") continue;
        ++balls;
        myImpl->myBallPosition = CVector2<float>(body->GetPosition().x, body->GetPosition().y);
        myImpl->myBallVelocity = CVector2<float>(body->GetLinearVelocity().x, body->GetLinearVelocity().y);
        myImpl->myBallAngularVelocity = body->GetAngularVelocity();
    }
    if (balls == 0)
        Log().Error() << "CPhysicsTask::RecheckBallPosition() - couldn't find any reference to the ball in this level."
                      << std::endl;
    else if (balls > 1)
        Log().Error() << "CPhysicsTask::RecheckBallPosition() - found multiple balls in this level, couldn't figure "
                         "out which to use."
                      << std::endl;
}

// Makes the bodies' present places the ones they are reset to. The ball is given a reset state if
// it has none; other bodies without one are passed over, so they gain no reset place here.
void CPhysicsTask::StoreResetPositions()
{
    b2World* world = myImpl->GetWorld();
    if (!world) return;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge) continue;
        if (bridge->myName == "da_ball" && !bridge->GetResetState()) {
            Log() << "Somehow there's no reset shit for this one" << std::endl;
            bridge->SetResetState(new CResetState);
        }
        CResetState* state = bridge->GetResetState();
        if (!state) continue;
        Log() << "Resetting reset positions" << std::endl;
        *state = CResetState();
        // The state was just set back to its defaults, so position and angle are the only values
        // carried over from the body.
        state->x = body->GetPosition().x;
        state->y = body->GetPosition().y;
        state->angle = body->GetAngle();
    }
}

// Ids need not be unique: bodies made as removeable share the name "removeable". Box2D puts new
// bodies at the head of its list, so the newest match is returned.
b2Body* CPhysicsTask::FindBodyById(const std::string& id) const
{
    b2World* world = myImpl->GetWorld();
    if (!world) return nullptr;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (bridge && bridge->myName == id) return body;
    }
    return nullptr;
}

void CPhysicsTask::SetCollisionBetween(b2Body* a, b2Body* b, bool allow)
{
    if (allow)
        myImpl->AllowCollision(a, b);
    else
        myImpl->ForbidCollision(a, b);
}

// --- construction and clearing ------------------------------------------------------

CPhysicsTask::CPhysicsTaskImpl::CPhysicsTaskImpl(CPhysicsTask* owner) : myOwner(owner)
{
    SetEditorModeFlag(false);
    RegisterScriptedCollisions();
    // A joint that breaks leaves the tables by the same way as one that is destroyed, through
    // SayGoodbye.
    myBreakableJoints.SetBrokenHandler([this](b2Joint* joint) { SayGoodbye(joint); });
    // On this first call there is no world to destroy, so Clear serves to make the first one along
    // with its user pins.
    Clear();
}

CPhysicsTask::CPhysicsTaskImpl::~CPhysicsTaskImpl()
{
    // Clear ends with a fresh world and a new set of user pins, so both have to be taken down once
    // more, the pins first while the world still stands.
    Clear();
    myUserPins.reset();
    DestroyWorld();
}

void CPhysicsTask::CPhysicsTaskImpl::MakeWorld()
{
    // Read anew for each world, so the options stay the same until the next Clear.
    myOptions = CWorldOptions::Read();
    // Gravity pulls towards greater y.
    myWorld = kest::physics::NewWorld(b2Vec2(0, 10));
    // Box2D calls this listener for joints that it destroys along with a body, so that SayGoodbye
    // runs for them as well.
    myWorld->SetDestructionListener(this);
    myWorld->SetContactFilter(this);
    // Box2D 2.4.1 has no built-in ground body: the first body made is ours,
    // static and without fixtures; new bodies go to the head of the list, so
    // it stays last.
    b2BodyDef ground;
    myGroundBody = myWorld->CreateBody(&ground);
}

void CPhysicsTask::CPhysicsTaskImpl::Clear()
{
    // Null until a chooser of hit sounds is set, and the chooser itself outlives the clearing.
    if (myHitSounds) myHitSounds->Clear();
    // A drawer still drawing the old level's pictures finishes now.
    StopAllSlowDrawers();
    myConstantForces.clear();
    // Pins and wall pins let go of their joints while the world stands.
    myUserPins.reset();
    DestroyWallPins();
    DestroyForceObjects();
    DestroyWorld();
    MakeWorld();
    myUserPins.reset(new CUserPins(this));
    myRopeCounter = 0;
    myOverloadReported = false;
    myLevelFinished = false;
    myLevelEndByScript = false;
    myUseConstantForces = true;
    myScriptedEvents.Reset();
    // Made once and then emptied in place, so a reference from GetBackground stays good across a
    // Clear.
    if (!myBackground) myBackground.reset(new CLevelBackground);
    myBackground->Clear();
    // This world's tables only: another level world keeps its pairs.
    myPairTable.Clear();
    myNoCollisionLinks.Clear();
    myBreakableJoints.Clear();
    myCollectables.clear();
    myMetaData.Reset();
    myBallTracker.Reset();
    myQueuedRemovals.clear();
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyWorld()
{
    if (!myWorld) return;
    // A listener may clear the level while contacts are dispatched: the
    // bodies go now, and the dispatch sees the new world and stops.
    myDispatching = false;
    ++myWorldGeneration;
    // The queue names bodies of the world that is going; left in place, those pointers would reach
    // RunQueuedRemovals after the bodies were freed.
    myQueuedRemovals.clear();
    for (b2Body* body = myWorld->GetBodyList(); body;) {
        // Read before the removal, which frees the body and its link to the next one.
        b2Body* next = body->GetNext();
        // With the dispatch flag now off, RemoveBody acts at once instead of queueing. The ground
        // body is left to go with the world.
        if (body != myGroundBody) RemoveBody(body, true);
        body = next;
    }
    myWorld.reset();
    myGroundBody = nullptr;
}

// --- collision rule -----------------------------------------------------------------

bool CPhysicsTask::CPhysicsTaskImpl::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // The overload rule acts before the contacts explode: a step that finds
    // more new pairs than the world takes (bodies made at one place between
    // steps) makes no contact beyond them, and the world freezes after it,
    // instead of making and solving a contact for every pair.
    if (myWorld && myWorld->GetContactCount() >= kest::physics::MAX_PAIRS) {
        kest::physics::b2SetPairOverflow(true);
        return false;
    }
    // A forbidden pair is refused before the fixtures' filters are looked at, so a positive group
    // cannot bring it back.
    if (!myPairTable.CanCollide(fixtureA->GetBody(), fixtureB->GetBody())) return false;
    const b2Filter& a = fixtureA->GetFilterData();
    const b2Filter& b = fixtureB->GetFilterData();
    // A shared group other than 0 decides alone: two fixtures of group 2 collide and two of group
    // -2 do not, whatever their masks say. Groups 2 and 5 differ, so the masks decide.
    if (a.groupIndex == b.groupIndex && a.groupIndex != 0) return a.groupIndex > 0;
    // Both sides must accept: category 1 with mask 2 meets category 2 with mask 1, but if the
    // second mask is 2, then 1 & 2 is 0 and the pair passes through.
    return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

// Makes the tables and pins forget a joint that is about to go; it does not destroy the joint.
// Reached when a joint breaks, from DestroyJoint, and from Box2D when a body takes its joints with
// it.
void CPhysicsTask::CPhysicsTaskImpl::SayGoodbye(b2Joint* joint)
{
    myBreakableJoints.ForgetJoint(joint);
    // A joint's user data is read here as a CWallPin or zero, so nothing else may be stored in it.
    if (CWallPin* pin = reinterpret_cast<CWallPin*>(joint->GetUserData().pointer)) pin->ForgetJoint(joint);
    // Null while Clear is taking the world down, since the user pins have gone by then.
    if (myUserPins) myUserPins->ForgetJoint(joint);
}

void CPhysicsTask::CPhysicsTaskImpl::DestroyJoint(b2Joint* joint)
{
    // Box2D cannot destroy a joint in a locked world. Unlike a body's removal, the request is not
    // queued: the joint stays.
    if (!joint || !myWorld || myWorld->IsLocked()) return;
    // Box2D does not call the destruction listener for a joint destroyed directly, so the goodbye
    // is said here, while the joint can still be read.
    SayGoodbye(joint);
    myWorld->DestroyJoint(joint);
}

void CPhysicsTask::CPhysicsTaskImpl::ForbidCollision(b2Body* a, b2Body* b)
{
    // The table is changed first, because the refiltering is there to have pairs already in
    // contact judged again by ShouldCollide.
    myPairTable.Set(a, b, false);
    kest::physics::RefilterBody(a);
    kest::physics::RefilterBody(b);
}

void CPhysicsTask::CPhysicsTaskImpl::AllowCollision(b2Body* a, b2Body* b) { myPairTable.Set(a, b, true); }

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateBody(const CVector2<float>& position, float angle,
                                                     const std::vector<CShapeDef>& shapes,
                                                     CQuilloGraphicsBridge* bridge, bool removeable, int objectType)
{
    b2BodyDef def;
    def.position = ToB2(position);
    def.angle = angle;
    b2Body* body = CreateCheckedBody(myWorld.get(), def, shapes, "CPhysicsTask::CreateBody()");
    // On failure the bridge has not been touched or tied to anything.
    if (!body) return nullptr;

    if (bridge) {
        bridge->SetBody(body);
        // A type of -1 keeps the one the bridge already has.
        if (objectType != -1) bridge->SetObjectType(objectType);
        // Brings the picture to the body now, without waiting for the next step.
        bridge->Update(position, body->GetAngle(), CVector2<float>(0, 0));
        // Replaces a name the bridge had before, so a removeable body can no longer be found by
        // that name.
        if (removeable) bridge->myName = "removeable";
        // From here on the bridge belongs to the body: GetBridge finds it through this pointer and
        // RemoveBody deletes it.
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(bridge);
    }
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateSimpleBody(const CVector2<float>& position, float angle,
                                                           const CVector2<float>& size, int kind,
                                                           CQuilloGraphicsBridge* bridge, bool isStatic,
                                                           bool removeable)
{
    if (kind != CShapeDef::BOX && kind != CShapeDef::CIRCLE) return nullptr;
    CShapeDef shape;
    shape.kind = kind;
    // The size is the full width and height. A size of 2 x 4 gives half extents 1 and 2; a circle
    // uses the width alone, here radius 1.
    shape.halfExtents.Set(size.x / 2, size.y / 2);
    shape.radius = size.x / 2;
    shape.friction = myDefaultFriction;
    shape.restitution = myOptions.defaultRestitution;
    // Density 0 is what marks a static body; no body type is set in the definition.
    shape.density = isStatic ? 0 : myOptions.defaultDensity;
    return CreateBody(position, angle, {shape}, bridge, removeable, -1);
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateLineBody(const CVector2<float>& position, float angle,
                                                         const std::vector<CVector2<float> >& points,
                                                         CQuilloGraphicsBridge* bridge, bool isStatic,
                                                         bool removeable)
{
    // The points are relative to the position, and the line is left open: its ends are not joined.
    const float density = isStatic ? 0 : myOptions.defaultDensity;
    return CreateBody(position, angle, MakeLineShapes(points, myDefaultFriction, density, false), bridge, removeable,
                      3);
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreatePolygonBody(const CVector2<float>& position, float angle,
                                                            const std::vector<CVector2<float> >& points,
                                                            int objectType, CQuilloGraphicsBridge* bridge,
                                                            bool isStatic, bool removeable)
{
    const float density = isStatic ? 0 : myOptions.defaultDensity;
    return CreateBody(position, angle, MakePolygonShapes(points, myDefaultFriction, density), bridge, removeable,
                      objectType);
}

std::vector<CShapeDef> CPhysicsTask::CPhysicsTaskImpl::MakeLineShapes(std::vector<CVector2<float> > points,
                                                                     float friction, float density, bool close) const
{
    std::vector<CShapeDef> boxes;
    // One point makes no segment, so the list comes back empty.
    if (points.size() < 2) return boxes;
    const size_t maxShapes = static_cast<size_t>(MAX_SHAPES);
    // An open line of n points gives n - 1 boxes, a closed one gives n. If the limit were 8
    // shapes, an open line could keep 9 points and a closed one 8, for 8 boxes each.
    points = SpreadPoints(points, close ? maxShapes : maxShapes + 1);
    // The first point again at the end makes the loop below lay the closing box. Callers pass the
    // outline without it.
    if (close) points.push_back(points.front());
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        CShapeDef box;
        kest::physics::SetBoxBetweenPoints(box, ToB2(points[i]), ToB2(points[i + 1]), myOptions.lineBoxThickness, 0);
        box.friction = friction;
        box.density = density;
        box.restitution = myOptions.defaultRestitution;
        boxes.push_back(box);
    }
    return boxes;
}

std::vector<CShapeDef> CPhysicsTask::CPhysicsTaskImpl::MakePolygonShapes(std::vector<CVector2<float> > outline,
                                                                        float friction, float density) const
{
    // With this option the body is a ring of thin boxes along its outline, hollow inside, instead
    // of filled triangles.
    if (myOptions.useOnlyLineMethod) return MakeLineShapes(outline, friction, density, true);
    std::vector<CShapeDef> shapes;
    if (outline.empty()) return shapes;
    // The triangulator takes so many points, the closing one among them.
    outline = SpreadPoints(outline, static_cast<size_t>(HGRD_MaxPoints) - 1);
    outline.push_back(outline.front());
    const HGRD_TriangleData triangles = TriangulateOutline(outline);
    if (triangles.myCount <= 0) {
        // MakeLineShapes closes the outline itself; with the closing point left in, it would lay a
        // box between two equal points.
        outline.pop_back();
        return MakeLineShapes(outline, friction, density, true);
    }
    for (int t = 0; t < triangles.myCount && t < HGRD_MaxTriangles; ++t) {
        const HGRD_TriangleHelper& triangle = triangles.myTriangles[t];
        bool inRange = true;
        // The indexes come from the triangulator and are checked before they are used on the
        // outline; a triangle with one out of range is left out and the others are kept.
        for (int k = 0; k < 3; ++k)
            if (triangle[k] < 0 || triangle[k] >= static_cast<int>(outline.size())) inRange = false;
        if (!inRange) continue;
        const b2Vec2 a = ToB2(outline[triangle[0]]), b = ToB2(outline[triangle[1]]), c = ToB2(outline[triangle[2]]);
        CShapeDef piece;
        piece.kind = CShapeDef::POLYGON;
        // Box2D expects counter-clockwise corners, and reversing the order turns a clockwise
        // triangle round: (0,0), (0,1), (1,0) becomes (1,0), (0,1), (0,0).
        if (kest::physics::IsTriangleCounterClockwise(a, b, c))
            piece.vertices = {a, b, c};
        else
            piece.vertices = {c, b, a};
        piece.friction = friction;
        piece.density = density;
        piece.restitution = myOptions.defaultRestitution;
        shapes.push_back(piece);
        if (shapes.size() == static_cast<size_t>(MAX_SHAPES)) {
            Log().Error() << "CreatePolygonShapes() - too many polygons for one body" << std::endl;
            break;
        }
    }
    return shapes;
}

// --- removal -------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::DetachBody(b2Body* body)
{
    if (!body) return;
    // The scripted events hear of the body while it and its bridge are still whole.
    myScriptedEvents.OnBodyRemoved(body);
    for (size_t i = 0; i < myConstantForces.size();) {
        if (myConstantForces[i]->IsAttachedTo(body)) {
            // The last force fills the gap and the index stays, so the moved one is examined next:
            // with A, B, C and A attached, C comes to the front and is tested before B. The order
            // of the forces is not kept.
            myConstantForces[i] = std::move(myConstantForces.back());
            myConstantForces.pop_back();
        } else {
            ++i;
        }
    }
    if (myUserPins) myUserPins->OnBodyGone(body);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveBody(b2Body* body, bool destroyBody)
{
    if (!body || body == myGroundBody) return;
    // Box2D forbids destroying bodies in a locked world, and during a dispatch contacts may still
    // name the body, so the whole removal waits.
    if (myDispatching || (myWorld && myWorld->IsLocked())) {
        // A body queued twice would be removed again after it was freed. The first request stands,
        // with its choice of destroying or not.
        for (const auto& queued : myQueuedRemovals)
            if (queued.first == body) return;
        myQueuedRemovals.emplace_back(body, destroyBody);
        return;
    }
    DetachBody(body);
    delete GetBridge(body);
    // Cleared along with the delete, so that GetBridge does not hand out the dead bridge while
    // Box2D destroys the body or afterwards.
    body->GetUserData().pointer = 0;
    if (myHitSounds) myHitSounds->ForgetBody(body);
    myNoCollisionLinks.RemoveBody(body);
    myBreakableJoints.ForgetBody(body);
    // Destroying the body also destroys its joints, each through SayGoodbye. Without destroyBody
    // it stays in the world, bare of bridge and table entries.
    if (destroyBody && myWorld) myWorld->DestroyBody(body);
    myPairTable.RemoveBody(body);
}

void CPhysicsTask::CPhysicsTaskImpl::RunQueuedRemovals()
{
    std::vector<std::pair<b2Body*, bool> > queued;
    // The swap lets the loop run over a list of its own while RemoveBody may add to the member.
    // Call this after the step and the dispatch, or the removals are just queued again.
    queued.swap(myQueuedRemovals);
    for (const auto& removal : queued) RemoveBody(removal.first, removal.second);
}

// Looks the ball up afresh on each call, so no pointer is kept that a removal could leave
// dangling. With several balls the newest is returned; null when there is none.
b2Body* CPhysicsTask::CPhysicsTaskImpl::FindBall() const
{
    if (!myWorld) return nullptr;
    for (b2Body* body = myWorld->GetBodyList(); body; body = body->GetNext()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (bridge && bridge->myName == "da_ball") return body;
    }
    return nullptr;
}

} // namespace quillo
