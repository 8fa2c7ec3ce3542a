// The level world's implementation: the Box2D world and everything the level
// keeps beside it. It is the world's contact filter (the pair table first,
// then Box2D's group and mask rule) and its destruction listener (joints
// that go with a body leave their pins).
//
// Body factory: every shape is checked before it reaches Box2D; a refused
// shape is skipped with a warning, a body without any shape left is refused
// with an error and the bridge stays the caller's. On success the body owns
// the bridge through its user data.
//
// Removal: RemoveBody lets everything else go of the body, deletes its
// bridge and its pair entries and no-collision links, then destroys it.
// While the world is locked or contacts are being dispatched, removals wait
// in a queue and run when that ends.
#ifndef QUILLO_WORLD_CORE_INTERNAL_PHYSICSTASKIMPL_H
#define QUILLO_WORLD_CORE_INTERNAL_PHYSICSTASKIMPL_H

#include "kest/physics/additions.h"
#include "kest/physics/shapes.h"
#include "kest/platform/triangulation/triangulation.h"
#include "quillo_full/world/model/levelmetadata.h"
#include "quillo_full/world/model/collisionlistener.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/model/bodyfactory.h"
#include "quillo_full/world/objects/levelobjects.h"
#include "quillo_full/world/objects/objectworld.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/document/leveldocument.h"
#include "quillo_full/world/objects/ropes.h"
#include "quillo_full/world/scripts/scriptedevents.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CLevelBackground;

// The world's tunables, read from the options at each Clear and step.
struct CWorldOptions
{
    float worldWidth = 50, worldHeight = 50;
    float defaultDensity = 1.0f, defaultRestitution = 0.15f;
    float lineBoxThickness = 0.035f;
    bool useOnlyLineMethod = false;
    bool resetBallIfShapeLifting = false;
    bool gameResetThingsIfLevelFinished = false;
    bool playSoundEffects = true;
    bool showCollisions = false;

    static CWorldOptions Read();
};

// Index of the first uncollected star whose radius strictly contains the
// point; -1 when none.
int FindCollectableAt(const std::vector<CCollectable>& stars, const CVector2<float>& point);
// The point lies closer than limit to some shape of the body.
bool IsPointNearBody(const CVector2<float>& point, const b2Body* body, float limit);

// The outline's first 64 points handed to the triangulator, its answer as it
// stands (indices into those points).
HGRD_TriangleData TriangulateOutline(const std::vector<CVector2<float> >& outline);
// One box along a -> b (see kest::physics::SetBoxBetweenPoints).
inline void CreateLineBoxDef(kest::physics::CShapeDef& box, const CVector2<float>& a, const CVector2<float>& b,
                             float halfThickness, float extra)
{
    kest::physics::SetBoxBetweenPoints(box, b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), halfThickness, extra);
}
inline bool HasPositiveArea(const CVector2<float>& a, const CVector2<float>& b, const CVector2<float>& c)
{
    return kest::physics::IsTriangleCounterClockwise(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), b2Vec2(c.x, c.y));
}
// Every point plus the centre.
std::vector<CVector2<float> > TranslateOutline(const CVector2<float>& centre, const std::vector<CVector2<float> >& outline);

// One piece of a rope: its box (in the rope's frame) and where it starts.
struct CRopePiece
{
    kest::physics::CShapeDef box;
    CVector2<float> start;
};
// A rope never has more pieces than this, however long the stroke.
constexpr int MAX_ROPE_PIECES = 256;
// Straight chords of extents.x along the points (what is left of the stroke
// after the last whole piece is dropped); boxes extents.x + 2 overlap long
// and 2 extents.y thick. A piece length of 0 or less makes no pieces (log).
std::vector<CRopePiece> MakeRopePieceShapes(const std::vector<CVector2<float> >& points,
                                            const CVector2<float>& extents, float friction, float density,
                                            float overlap);

class CPhysicsTask::CPhysicsTaskImpl : public b2DestructionListener, public b2ContactFilter, public IObjectWorld
{
public:
    static constexpr int MAX_SHAPES = MAX_BODY_SHAPES;
    static constexpr int ITERATIONS = 15;
    // The friction torque of each rope link (N m, a motor held at speed 0):
    // Box2D 2.4.1's joints lose no energy, so a rope tied between pins with a
    // body kept swinging by a pixel for good and never fell asleep; this
    // stills it within a few seconds without a visible stiffness.
    static constexpr float ROPE_LINK_FRICTION = 0.02f;

    typedef kest::physics::CShapeDef CShapeDef;
    // Draws a closed polyline on the debug layer.
    typedef std::function<void(const std::vector<CVector2<float> >&)> DebugLineDrawer;

    explicit CPhysicsTaskImpl(CPhysicsTask* owner);
    ~CPhysicsTaskImpl() override;
    CPhysicsTaskImpl(const CPhysicsTaskImpl&) = delete;
    CPhysicsTaskImpl& operator=(const CPhysicsTaskImpl&) = delete;

    void Clear();
    void DestroyWorld();

    // --- level document (physicstask_document.cpp) ------------------------------------
    // Both directions of the "Level" element (document/leveldocument.h);
    // reading clears the level first.
    void Serialize(kest::CXmlSerializeContext& context);
    // The level's parts, for the document.
    CLevelContents GetContents();

    // --- step --------------------------------------------------------------
    void Update(float dt);
    void Step(float dt);
    void DispatchContacts();
    void CheckResettableBody(b2Body* body);
    void CheckLevelFinished();
    void ApplyConstantForces();
    // Once per overflow episode: the pop-up is asked for when the flag
    // becomes set, and again only after it was clear.
    void CheckOverload();
    // The boundary rule after a step: bodies wholly outside the world box go.
    void CheckBoundary();
    void NotifyBoundaryViolated(b2Body* body);

    // --- body factory ------------------------------------------------------
    // kind 0: box of half extents size / 2; 1: circle of radius size.x / 2.
    b2Body* CreateSimpleBody(const CVector2<float>& position, float angle, const CVector2<float>& size, int kind,
                             CQuilloGraphicsBridge* bridge, bool isStatic, bool removeable);
    // Thin boxes along the points (object type 3).
    b2Body* CreateLineBody(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& points,
                           CQuilloGraphicsBridge* bridge, bool isStatic, bool removeable);
    // The triangles of a closed outline (line boxes when it cannot be cut).
    b2Body* CreatePolygonBody(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& points,
                              int objectType, CQuilloGraphicsBridge* bridge, bool isStatic, bool removeable);
    // What the three share: at most MAX_SHAPES shapes, each checked.
    b2Body* CreateBody(const CVector2<float>& position, float angle, const std::vector<CShapeDef>& shapes,
                       CQuilloGraphicsBridge* bridge, bool removeable, int objectType);
    // The line boxes between consecutive points (and back to the first when
    // close), in the body frame; at most MAX_SHAPES.
    std::vector<CShapeDef> MakeLineShapes(std::vector<CVector2<float> > points, float friction, float density,
                                          bool close) const;
    // The outline cut into counter-clockwise triangles from its first 64
    // points; line boxes when it yields none.
    std::vector<CShapeDef> MakePolygonShapes(std::vector<CVector2<float> > outline, float friction,
                                             float density) const;

    // --- strokes to bodies (the entry operations are CPhysicsTask's) ----------
    // True when the options allow a hollow body here, no user pin lies
    // inside the outline (moved by the centre) and some body does.
    bool IsHollow(const CVector2<float>& centre, const std::vector<CVector2<float> >& outline) const;
    void OnObjectDrawn(int objectType, const CVector2<float>& centre);
    // User pins on the new body take it (when the owner pins new objects).
    b2Body* PinNewObject(b2Body* body);
    // A new stroke body that would overlap in so many pairs that the next
    // steps take too long is removed again, with a log line: null then.
    b2Body* AdmitNewObject(b2Body* body);
    b2Body* CreateShapeObject(const CVector2<float>& centre, float angle, const CVector2<float>& size, int objectType,
                              bool isStatic, bool removeable, const std::vector<CVector2<float> >& outline,
                              const kest::CSpritePtr& sprite);
    b2Body* CreatePolygonObject(const CVector2<float>& centre, float angle,
                                const std::vector<CVector2<float> >& outline, int objectType, bool isStatic,
                                bool removeable, const kest::CSpritePtr& sprite);
    b2Body* CreateLineObject(const CVector2<float>& centre, float angle, const std::vector<CVector2<float> >& outline,
                             bool isStatic, bool removeable, const kest::CSpritePtr& sprite);
    // The rope's pieces from points relative to base, each a body of its own
    // (pieces of one group index never collide), joined one to the next.
    // Cut short, unjoined, when the world becomes overloaded. Pieces of the
    // rope length of the options, or of pieceLength when it is above 0.
    std::vector<b2Body*> CreateRopePieces(const CVector2<float>& base, const std::vector<CVector2<float> >& points,
                                          short groupIndex, float pieceLength = 0);
    // Two breakable pivots at the rear end of every piece but the first,
    // each with the rope link friction.
    void LinkRopePieces(const std::vector<b2Body*>& pieces);
    // The next free rope number, the id, then CreateRope.
    // The next rope number's id ("removeable_da_rope_N" or "da_rope_N"),
    // one that no rope of the level has.
    std::string NextRopeId(bool removeable);
    // A rope read from a level keeps its id; one whose id is not a rope's
    // gets the next number, or it would be saved with neither the bodies
    // nor the ropes and vanish on the next load.
    std::string RopeIdFromFile(const std::string& id);
    std::vector<b2Body*> CreateRopeNamed(const CVector2<float>& position, float angle,
                                         const std::vector<CVector2<float> >& points,
                                         const kest::CColor<unsigned char>& color, bool removeable);
    // Pieces, their bridges and pictures, and the pins at the two ends.
    std::vector<b2Body*> CreateRope(const CVector2<float>& position, float angle,
                                    const std::vector<CVector2<float> >& points,
                                    const kest::CColor<unsigned char>& color, const std::string& id);
    // Every piece gets a new bridge of the rope's id and colour, linked to
    // its neighbours, showing a strip of one of the rope pictures.
    void SkinRope(const std::vector<b2Body*>& pieces, const kest::CColor<unsigned char>& color,
                  const std::string& id);

    // Every joint the level destroys goes through here, so that no pin or
    // break record keeps it; not while the world steps.
    void DestroyJoint(b2Joint* joint) override;
    void DetachBody(b2Body* body);
    void RemoveBody(b2Body* body, bool destroyBody);
    b2Body* FindBall() const;
    // Body commands: bodies by bridge id, in list order, and their removal;
    // the editor's removal at a point; the joints a body is held by.
    std::vector<b2Body*> FindBodiesById(const std::string& id) const;
    void RemoveBodiesById(const std::string& id, bool commit);
    bool RemoveBodyAt(const CVector2<float>& point);
    bool RemoveObjectAt(const CVector2<float>& point);
    void RemoveRemoveableBodies();
    void RemovePinJointsOnce(b2Body* body);
    void RemoveAllJointsOf(b2Body* body);
    // The first wall pin, in list order, within margin of the point; the
    // first force object whose arrow holds it. Null when none.
    CWallPin* FindWallPinAt(const CVector2<float>& point, float margin) const;
    CForceObject* FindForceObjectAt(const CVector2<float>& point) const;
    void ForbidCollision(b2Body* a, b2Body* b);
    void AllowCollision(b2Body* a, b2Body* b);
    bool CanCollide(const b2Body* a, const b2Body* b) const { return myPairTable.CanCollide(a, b); }

    // --- ball and stars ----------------------------------------------------
    void CreateBall(const CVector2<float>& point);
    // The ball's shapes of restitution 0 get quilloBallRestitution; with
    // fixAll every other body's get physicsDefaultRestitution.
    void FixRestitution(bool fixAll);
    // Only force.x is used; a push in a direction the ball already goes
    // that fast gives nothing, and an awake ball gets half.
    void KickBall(const CVector2<float>& force, float torque);
    void ResetBody(b2Body* body);
    void ResetBall();
    void AddCollectable(const CVector2<float>& point);
    void CollectOrRemove(int index, bool remove);
    bool RemoveCollectableAt(const CVector2<float>& point);

    // --- user pins ---------------------------------------------------------
    // A player pin on the nearest body (within userPinInGameRadius); true
    // also when a pin already lies there.
    bool PlaceUserPin(const CVector2<float>& point, const std::string& spriteFile,
                      const kest::CColor<unsigned char>& color);
    bool RemoveUserPinAt(const CVector2<float>& point, bool anyPin);

    // --- wall pins and force pins -------------------------------------------
    void BuildForcePins();
    void RebuildWallPins();
    bool RemoveWallPinAt(const CVector2<float>& point);
    bool RemoveForceObjectAt(const CVector2<float>& point);
    void DestroyWallPinJoints(CWallPin* pin);
    void DestroyWallPins();
    void DestroyForceObjects();
    // A revolute joint a -> b at the pin, carrying the pin; null while the world steps.
    b2Joint* MakeWallPinJoint(CWallPin* pin, b2Body* a, b2Body* b);

    // --- Box2D callbacks ---------------------------------------------------
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override { (void)fixture; }

    b2World* GetWorld() const override { return myWorld.get(); }
    b2Body* GetGroundBody() const override { return myGroundBody; }
    kest::physics::CPairCounterTable& GetPairTable() { return myPairTable; }
    kest::physics::CNoCollisionLinks& GetNoCollisionLinks() override { return myNoCollisionLinks; }
    kest::physics::CBreakableJoints& GetBreakableJoints() { return myBreakableJoints; }
    const CWorldOptions& GetOptions() const { return myOptions; }
    float GetBallRadius() const { return myBallRadius; }
    bool IsOverloaded() const { return kest::physics::b2GetPairOverflow(); }

    // Takes ownership.
    void SetHitSounds(IHitSounds* sounds) { myHitSounds.reset(sounds); }
    void SetDebugLineDrawer(DebugLineDrawer drawer) { myDebugLineDrawer = std::move(drawer); }

    // --- members, in the order of the level world's data -----------------------
    std::unique_ptr<b2World> myWorld;
    float myTimeStep = CPhysicsTask::STEP_SECONDS;
    int myEventTickMs = 17;
    bool myLevelFinished = false;
    bool myLevelEndByScript = false;
    float myDefaultFriction = 0.3f;
    CQuilloGraphicsBridgeFactory myBridgeFactory;
    bool myResetAfterLoad = true;
    CLevelMetaData myMetaData;
    std::vector<CCollectable> myCollectables;
    CScriptedEvents myScriptedEvents;
    bool myEditorMode = false;
    CVector2<float> myBallPosition;
    // The ball's velocities when the level was last checked for its ball.
    CVector2<float> myBallVelocity;
    float myBallAngularVelocity = 0;
    // The level's force arrows (CForceObject; tests may hold others).
    std::vector<std::unique_ptr<IForceArrow> > myForceObjects;
    std::vector<std::unique_ptr<CWallPin> > myWallPins;
    std::unique_ptr<CUserPins> myUserPins;
    // The level's background (cleared with the level).
    std::unique_ptr<CLevelBackground> myBackground;
    std::vector<std::unique_ptr<IPhysicsConstantForce> > myConstantForces;
    bool myUseConstantForces = true;
    CBallTracker myBallTracker;
    CPhysicsTask* myOwner;
    // The last rope number given in this level.
    int myRopeCounter = 0;

private:
    void MakeWorld();
    void RunQueuedRemovals();

    b2Body* myGroundBody = nullptr;
    float myBallRadius = 0;
    CWorldOptions myOptions;
    kest::physics::CPairCounterTable myPairTable;
    kest::physics::CNoCollisionLinks myNoCollisionLinks{myPairTable};
    kest::physics::CBreakableJoints myBreakableJoints;
    std::unique_ptr<IHitSounds> myHitSounds;
    DebugLineDrawer myDebugLineDrawer;
    bool myDispatching = false;
    bool myOverloadReported = false;
    unsigned myWorldGeneration = 0;
    std::vector<std::pair<b2Body*, bool> > myQueuedRemovals;
};

} // namespace quillo

#endif
