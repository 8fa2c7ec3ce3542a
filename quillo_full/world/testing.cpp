/*
 * Gives tests a direct way to the implementation object behind a CPhysicsTask. The methods fetch
 * it through GetImpl() on each call and hand back live pointers and references, so a change made
 * through them changes the running level. The two body makers do more than forward: they create a
 * graphics bridge, pass it to the body factory and delete it again when no body comes out.
 */
#include "quillo_full/world/testing.h"

#include "quillo_full/world/core/internal/physicstaskimpl.h"

namespace quillo {

b2World* CWorldTestAccess::GetWorld() const { return myTask->GetImpl()->GetWorld(); }

b2Body* CWorldTestAccess::GetGroundBody() const { return myTask->GetImpl()->GetGroundBody(); }

CQuilloGraphicsBridgeFactory& CWorldTestAccess::GetBridgeFactory() const { return myTask->GetImpl()->myBridgeFactory; }

b2Body* CWorldTestAccess::AddSimpleBody(const CVector2<float>& position, float angle, const CVector2<float>& size,
                                        int kind, bool isStatic, bool removeable)
{
    CPhysicsTask::CPhysicsTaskImpl* impl = myTask->GetImpl();
    CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr);
    b2Body* body = impl->CreateSimpleBody(position, angle, size, kind, bridge, isStatic, removeable);
    // A refused body has not taken the bridge, so it is still owned here and would leak. Once a
    // body exists the bridge goes with it and must not be deleted here.
    if (!body) delete bridge;
    return body;
}

b2Body* CWorldTestAccess::AddPolygonBody(const CVector2<float>& position, float angle,
                                         const std::vector<CVector2<float> >& outline, int objectType,
                                         const kest::CSpritePtr& sprite, CQuilloDrawingData* drawing,
                                         bool isStatic)
{
    CPhysicsTask::CPhysicsTaskImpl* impl = myTask->GetImpl();
    CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr, sprite);
    // From here the bridge owns the drawing, so the caller must not touch the drawing after a null
    // result.
    if (drawing) bridge->AddDrawingData(drawing);
    b2Body* body = impl->CreatePolygonBody(position, angle, outline, objectType, bridge, isStatic, false);
    if (!body) delete bridge;
    return body;
}

b2Body* CWorldTestAccess::FindBall() const { return myTask->GetImpl()->FindBall(); }

// Stars are held by value, so adding or removing one can move others and leave old pointers
// dangling. The pin and force lists hold unique_ptr, whose objects stay in place.
std::vector<CCollectable>& CWorldTestAccess::GetCollectables() const { return myTask->GetImpl()->myCollectables; }

std::vector<std::unique_ptr<CWallPin> >& CWorldTestAccess::GetWallPins() const { return myTask->GetImpl()->myWallPins; }

std::vector<std::unique_ptr<IForceArrow> >& CWorldTestAccess::GetForceObjects() const
{
    return myTask->GetImpl()->myForceObjects;
}

void CWorldTestAccess::RemoveBody(b2Body* body) { myTask->GetImpl()->RemoveBody(body, true); }

bool CWorldTestAccess::RemoveForceObjectAt(const CVector2<float>& point)
{
    return myTask->GetImpl()->RemoveForceObjectAt(point);
}

CForceObject* CWorldTestAccess::FindForceObjectAt(const CVector2<float>& point) const
{
    return myTask->GetImpl()->FindForceObjectAt(point);
}

const std::vector<std::unique_ptr<CUserPin> >& CWorldTestAccess::GetUserPins() const
{
    // The holder of the user pins may be null. The empty list is static because the method returns
    // a reference, which has to outlive the call.
    static const std::vector<std::unique_ptr<CUserPin> > none;
    const CUserPins* pins = myTask->GetImpl()->myUserPins.get();
    return pins ? pins->GetPins() : none;
}

const std::vector<std::unique_ptr<IPhysicsConstantForce> >& CWorldTestAccess::GetConstantForces() const
{
    return myTask->GetImpl()->myConstantForces;
}

bool CWorldTestAccess::UsesConstantForces() const { return myTask->GetImpl()->myUseConstantForces; }

bool CWorldTestAccess::CanCollide(const b2Body* a, const b2Body* b) const { return myTask->GetImpl()->CanCollide(a, b); }

bool CWorldTestAccess::IsOverloaded() const { return myTask->GetImpl()->IsOverloaded(); }

} // namespace quillo
