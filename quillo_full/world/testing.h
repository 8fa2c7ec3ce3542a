// A look inside a level world for tests, benchmarks and the fuzz target: the
// Box2D world, the ball, the stars, the pins, the constant forces and the
// pair table, and bodies made directly by the body factory. Game code uses
// the CPhysicsTask front instead; nothing here is meant for play.
//
// The access holds the task it was made for (not owned); main thread only.
#ifndef QUILLO_WORLD_TESTING_H
#define QUILLO_WORLD_TESTING_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/objects/levelobjects.h"
#include "quillo_full/world/core/physicstask.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include <box2d/box2d.h>

#include <memory>
#include <vector>

namespace quillo {

class CWorldTestAccess
{
public:
    explicit CWorldTestAccess(CPhysicsTask& task) : myTask(&task) {}

    b2World* GetWorld() const;
    b2Body* GetGroundBody() const;
    // The factory the level's bodies get their bridges from.
    CQuilloGraphicsBridgeFactory& GetBridgeFactory() const;

    // A body of one box (kind 0, half extents size / 2) or circle (kind 1)
    // with a new bridge; null, the bridge deleted, when the factory refuses.
    b2Body* AddSimpleBody(const CVector2<float>& position, float angle, const CVector2<float>& size, int kind,
                          bool isStatic, bool removeable = false);
    // The triangles of a closed outline, the bridge showing the sprite and
    // holding the drawing (owned; given to the bridge before the body is
    // made, deleted with it when the factory refuses).
    b2Body* AddPolygonBody(const CVector2<float>& position, float angle, const std::vector<CVector2<float> >& outline,
                           int objectType, const kest::CSpritePtr& sprite, CQuilloDrawingData* drawing = nullptr,
                           bool isStatic = false);

    b2Body* FindBall() const;
    // The level's lists as they stand; a test may change them.
    std::vector<CCollectable>& GetCollectables() const;
    std::vector<std::unique_ptr<CWallPin> >& GetWallPins() const;
    std::vector<std::unique_ptr<IForceArrow> >& GetForceObjects() const;
    // The level world's own removal of a body (with its bridge, pins and
    // links), and the editor's removal of the force object at a point.
    void RemoveBody(b2Body* body);
    bool RemoveForceObjectAt(const CVector2<float>& point);
    CForceObject* FindForceObjectAt(const CVector2<float>& point) const;
    // The level's user pins in the order placed.
    const std::vector<std::unique_ptr<CUserPin> >& GetUserPins() const;
    const std::vector<std::unique_ptr<IPhysicsConstantForce> >& GetConstantForces() const;
    bool UsesConstantForces() const;
    bool CanCollide(const b2Body* a, const b2Body* b) const;
    bool IsOverloaded() const;

private:
    CPhysicsTask* myTask;
};

} // namespace quillo

#endif
