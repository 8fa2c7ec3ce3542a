// The level world's small services: constant forces, explosions, the look-ups
// of pins and force objects at a point, the handles it gives out, the stroke
// tool's bare rope and the hit-sound chooser.
#include "quillo_full/world/core/bodyqueries.h"
#include "quillo_full/world/draggable.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

namespace quillo {

void CPhysicsTask::AddExplosion(const CVector2<float>& point, float radius, float force)
{
    if (b2World* world = myImpl->GetWorld()) ApplyExplosion(*world, point, radius, force, true);
}

CUserPin* CPhysicsTask::FindUserPinAt(const CVector2<float>& point, float margin) const
{
    return myImpl->myUserPins ? myImpl->myUserPins->FindPinAt(point, margin) : nullptr;
}

void CPhysicsTask::DeleteDraggable(IDraggableInterface* handle) { delete handle; }

std::vector<b2Body*> CPhysicsTask::CreateRopePieces(const CVector2<float>& base,
                                                    const std::vector<CVector2<float> >& points, short groupIndex)
{
    return myImpl->CreateRopePieces(base, points, groupIndex);
}

void CPhysicsTask::SetHitSounds(IHitSounds* sounds) { myImpl->SetHitSounds(sounds); }

CWallPin* CPhysicsTask::CPhysicsTaskImpl::FindWallPinAt(const CVector2<float>& point, float margin) const
{
    for (const auto& pin : myWallPins) {
        const float reach = pin->radius + margin;
        if ((point - pin->position).LengthSquared() < reach * reach) return pin.get();
    }
    return nullptr;
}

CForceObject* CPhysicsTask::CPhysicsTaskImpl::FindForceObjectAt(const CVector2<float>& point) const
{
    for (const auto& force : myForceObjects)
        if (force->HitTest(point)) return dynamic_cast<CForceObject*>(force.get());
    return nullptr;
}

} // namespace quillo
