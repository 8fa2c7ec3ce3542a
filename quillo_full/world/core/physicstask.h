// The level world: the Box2D world of one level with its bodies, ball,
// stars, pins and forces, and the rules that tie them together. CPhysicsTask
// is the front that those who own a level world hold (the game, the editor);
// the mouse controllers and strokes hold only its play front (playfront.h),
// the editor's mouse and handles its edit front (editfront.h). It owns its
// implementation, which is private to the world (core/internal/): code
// outside the world uses these fronts, and tests, benchmarks and the fuzz
// target look inside through quillo_full/world/testing.h.
//
// Each level world has its own pair table (which pairs of bodies may not
// collide) and hit-sound table, so clearing one world (a short-lived level
// picture world, say) never touches another's. The pair-overflow flag is one
// for the program (kest/physics/additions.h).
//
// Main thread only. Update steps the world; nothing is created or destroyed
// inside a Box2D callback or during the step: such work waits for the step
// to end.
#ifndef QUILLO_WORLD_CORE_PHYSICSTASK_H
#define QUILLO_WORLD_CORE_PHYSICSTASK_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"
#include "quillo_full/world/core/editfront.h"
#include "quillo_full/world/model/worldmode.h"

#include <memory>
#include <string>
#include <vector>

class b2Body;

namespace kest {
class CXmlNode;
}

namespace quillo {

class CLevelBackground;
struct CLevelMetaData;
class CForceObject;
struct CCollectable;
struct CLevelContents;
class CQuilloDrawingData;
class CQuilloDrawingDataCollection;
class CScriptedEvents;
class CWallPin;
class IHitSounds;
class ILevelChangeListener;
class IPhysicsConstantForce;
class CUserPin;

// Fills the collection from a drawing file; one that cannot be read leaves
// it as it was.
void LoadDrawingCollection(CQuilloDrawingDataCollection& collection, const std::string& file);

class CPhysicsTask : public IEditFront
{
public:
    class CPhysicsTaskImpl;

    // The fixed step of the world, in seconds.
    static constexpr float STEP_SECONDS = WORLD_STEP_SECONDS;

    CPhysicsTask();
    ~CPhysicsTask() override;
    CPhysicsTask(const CPhysicsTask&) = delete;
    CPhysicsTask& operator=(const CPhysicsTask&) = delete;

    // Empties the level: only the world's ground body is left.
    void Clear();
    // One fixed step of STEP_SECONDS when dt > 0; dt == 0 only brings the bridges
    // to their bodies.
    void Update(float dt);

    void SetEditorMode(bool editor);
    bool IsEditorMode() const override;
    void SetResetAfterLoad(bool reset);
    bool IsLevelFinished() const;
    // Set by a script: the star check no longer decides.
    void SetLevelEnd(bool finished);
    void SetUseConstantForces(bool use);
    // Takes ownership; null is ignored. Acts from the next step while the
    // constant forces are on, until its body goes or the level is cleared.
    void AddConstantForce(IPhysicsConstantForce* force);
    // An impulse away from the point on every body within radius.
    void AddExplosion(const CVector2<float>& point, float radius, float force);
    // The first user pin within its radius plus margin of the point; null
    // when none.
    CUserPin* FindUserPinAt(const CVector2<float>& point, float margin) const override;
    // The editor's notices: nothing to do here.
    void OnLevelLoaded() {}
    void SetSimulationRunning(bool running) { (void)running; }
    // The player's erase at a point (world units): a pin the player may erase
    // there goes alone; otherwise the nearest removeable, non-static body
    // closer than 0.25 goes (a rope piece takes its whole
    // rope), counted in the level statistics outside the editor. Nothing
    // while the world is overloaded.
    void EraseAt(const CVector2<float>& point) override;
    // The editor's removal at a point, the first that applies: a wall pin,
    // a force object, any user pin, an uncollected star, the nearest body
    // closer than 0.25 (a rope whole). True, with an undo snapshot, when
    // something went.
    bool RemoveObjectAt(const CVector2<float>& point) override;
    // The force leaves the list without being destroyed: the caller owns it.
    void RemoveConstantForce(IPhysicsConstantForce* force);
    // The first body under the point, or null; every body in list order,
    // the ground body included.
    b2Body* GetBodyAt(const CVector2<float>& point) const override;
    std::vector<b2Body*> GetBodies() const override;
    // The body's user pins, and its joints with the first wall pin that
    // holds it; or its user pins and every joint. Null bodies pass.
    void RemoveAJoint(b2Body* body);
    void RemoveAllJoints(b2Body* body);
    // Every removeable body goes, its pictures fading out.
    void RemoveAllBodies();
    // What the editor's handles check before they touch an object: bodies
    // may be moved (a world that is not stepping), and the object is still
    // in this world. GetCollectable: null past the end.
    bool CanMoveBodies() const override;
    bool HasBody(const b2Body* body) const override;
    bool HasWallPin(const CWallPin* pin) const override;
    bool HasForceObject(const CForceObject* force) const override;
    bool HasUserPin(const CUserPin* pin) const override;
    CCollectable* GetCollectable(size_t index) override;
    // The editor's picking at a point (world units): the first wall pin and
    // force object there, the first uncollected star (-1: none), and the
    // bodies under the point or else within radius of it (static ones
    // only with includeAll), in the order of the body query.
    CWallPin* FindWallPinAt(const CVector2<float>& point) const override;
    CForceObject* FindForceObjectAt(const CVector2<float>& point) const override;
    int FindCollectableIndexAt(const CVector2<float>& point) const override;
    std::vector<b2Body*> GetBodiesNear(const CVector2<float>& point, bool includeAll, float radius) const override;
    // Take ownership (null is ignored); no undo step. The user pin must
    // have been made for this world (see GetLevelContents).
    void AddForceObject(CForceObject* force) override;
    void AddUserPin(CUserPin* pin) override;
    // The level's parts as the level document reads and writes them, for
    // the editor's object files; valid while the level world lives.
    CLevelContents GetLevelContents() override;
    CScriptedEvents& GetScriptedEvents();
    CLevelBackground& GetBackground() override;
    CLevelMetaData& GetLevelMetaData();
    CVector2<float> GetBallPosition() const override;

    // The level document (root "Level"). Reading replaces the level (it is
    // cleared first) and ends with RecheckBallPosition; a file that cannot be
    // read leaves the level as it was. SaveToXml's tree is the caller's
    // (kest::CXmlNode::FreeNode); LoadFromXml only reads the tree it is given.
    bool SaveLevel(const std::string& fileName);
    void LoadLevel(const std::string& fileName);
    kest::CXmlNode* SaveToXml();
    void LoadFromXml(const kest::CXmlNode* level);

    void AddBall(const CVector2<float>& point);
    // Pushes the ball (the mouse controller on a click); outside the editor
    // the scripted events hear of a click to the right (force.x > 0) or left.
    void KickBall(const CVector2<float>& force, float torque) override;
    void AddCollectable(const CVector2<float>& point);
    void ResetBody(b2Body* body);
    void RecheckBallPosition();
    void StoreResetPositions();
    b2Body* FindBodyById(const std::string& id) const;
    // allow: the pair collides again (count 0); forbid: one more reason not to.
    void SetCollisionBetween(b2Body* a, b2Body* b, bool allow);

    // A finished stroke becomes one body (world units; the outline relative
    // to the centre, not closed). Box (type 0) or circle (1): width and
    // height above 0.03; polygon (2): at least 3 points; line (3): at least
    // 2. A closed stroke around a body of the world (and around no user pin)
    // becomes a hollow chain of line boxes when the options allow it. Static:
    // density 0; removeable: the id "removeable". Null when nothing was made.
    // sprite: the body's picture (its bridge's main sprite), may be empty.
    b2Body* AddObject(const CVector2<float>& centre, float angle, const CVector2<float>& size, int objectType,
                      bool isStatic, bool removeable, const std::vector<CVector2<float> >& outline,
                      const kest::CSpritePtr& sprite = kest::CSpritePtr()) override;
    b2Body* AddPolygonObject(const CVector2<float>& centre, float angle, const std::vector<CVector2<float> >& outline,
                             int objectType, bool isStatic, bool removeable,
                             const kest::CSpritePtr& sprite = kest::CSpritePtr()) override;
    b2Body* AddLineObject(const CVector2<float>& centre, float angle, const std::vector<CVector2<float> >& outline,
                          int objectType, bool isStatic, bool removeable,
                          const kest::CSpritePtr& sprite = kest::CSpritePtr()) override;

    // The player pins the body at the point (tinted with the colour's red,
    // green and blue); false when no body is near enough or the world is
    // overloaded, true also when a pin already lies there.
    bool PlaceUserPin(const CVector2<float>& point, const kest::CColor<unsigned char>& color) override;
    // The editor's game pin: unplaced until the pins are rebuilt; refused
    // (unless forced) off every body when pins may not sit on the background.
    bool AddUserPin(const CVector2<float>& point, const kest::CSpritePtr& sprite, bool force);
    // A rope along the points (relative to position); nothing for fewer
    // than 2 points or an overloaded world. Always 0.
    int AddRope(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& points,
                const kest::CColor<unsigned char>& color, bool removeable) override;
    // Takes ownership.
    void AddWallPin(CWallPin* pin) override;
    // The stroke tool's rope: bare pieces along the points (relative to
    // base), joined one to the next, without pictures or end pins; pieces of
    // one group index never collide. Empty for a stroke shorter than one
    // piece; cut short when the world becomes overloaded.
    std::vector<b2Body*> CreateRopePieces(const CVector2<float>& base, const std::vector<CVector2<float> >& points,
                                          short groupIndex) override;
    // Takes ownership: the chooser of this world's hit sounds (none by default).
    void SetHitSounds(IHitSounds* sounds);
    // Wall pins and force pins, then the unplaced user pins.
    void RebuildPins();

    // The whole level to the change listener, when there is one and it
    // wants it; the time it took is logged.
    void UpdateUndoState() override;
    // The whole level as one drawing: the background's strokes, every
    // body's drawing where the body is now, the ball and the stars drawn,
    // stretched to span the 1024 x 768 screen.
    kest::CSmartPtr<CQuilloDrawingData> GetLevelDrawing();

    CPhysicsTaskImpl* GetImpl() { return myImpl.get(); }
    const CPhysicsTaskImpl* GetImpl() const { return myImpl.get(); }

    ILevelChangeListener* GetUndoHistory() const override { return myUndoHistory; }
    void SetUndoHistory(ILevelChangeListener* history) override { myUndoHistory = history; }

    bool myPinNewObjects = true;
    ILevelChangeListener* myUndoHistory = nullptr;  // not owned; told of every change

private:
    std::unique_ptr<CPhysicsTaskImpl> myImpl;
};

} // namespace quillo

#endif
