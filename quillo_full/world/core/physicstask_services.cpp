// The level world's small services: constant forces, explosions, the look-ups
// of pins and force objects at a point, the checks the editor's handles make, the stroke
// tool's bare rope and the hit-sound chooser.
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/core/internal/physicstaskimpl.h"

#include <algorithm>

namespace quillo {

// These calls mostly forward to the implementation object and answer null, false or an empty list
// when the world or the user pins are missing. The Has checks compare addresses against the live
// lists, so a handle can ask whether its object still exists before using it. The look-ups for
// wall pins and force objects return the first match in list order, not the nearest.
void CPhysicsTask::AddExplosion(const CVector2<float>& point, float radius, float force)
{
    if (b2World* world = myImpl->GetWorld()) ApplyExplosion(*world, point, radius, force, true);
}

CUserPin* CPhysicsTask::FindUserPinAt(const CVector2<float>& point, float margin) const
{
    return myImpl->myUserPins ? myImpl->myUserPins->FindPinAt(point, margin) : nullptr;
}

// Box2D locks the world while it steps, and bodies must not be moved, made or destroyed during
// that time.
bool CPhysicsTask::CanMoveBodies() const { return myImpl->GetWorld() && !myImpl->GetWorld()->IsLocked(); }

bool CPhysicsTask::HasBody(const b2Body* body) const
{
    const b2World* world = myImpl->GetWorld();
    if (!world || !body) return false;
    // The asked pointer is compared but never dereferenced, so it may point to a body that is
    // already destroyed.
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (b == body) return true;
    return false;
}

namespace {

template <typename T, typename U>
bool Holds(const std::vector<std::unique_ptr<T> >& list, const U* object)
{
    // The cast brings the asked pointer to the list's element type, so a list of base class
    // pointers can be searched for a derived object.
    return object && std::any_of(list.begin(), list.end(), [object](const std::unique_ptr<T>& o) {
               return o.get() == static_cast<const T*>(object);
           });
}

} // namespace

bool CPhysicsTask::HasWallPin(const CWallPin* pin) const { return Holds(myImpl->myWallPins, pin); }

bool CPhysicsTask::HasForceObject(const CForceObject* force) const { return Holds(myImpl->myForceObjects, force); }

bool CPhysicsTask::HasUserPin(const CUserPin* pin) const
{
    return myImpl->myUserPins && Holds(myImpl->myUserPins->GetPins(), pin);
}

CCollectable* CPhysicsTask::GetCollectable(size_t index)
{
    // The pointer leads into the vector and ends with any change that moves its elements. An index
    // of -1 becomes a huge size_t and gives null.
    return index < myImpl->myCollectables.size() ? &myImpl->myCollectables[index] : nullptr;
}

CWallPin* CPhysicsTask::FindWallPinAt(const CVector2<float>& point) const { return myImpl->FindWallPinAt(point, 0); }

CForceObject* CPhysicsTask::FindForceObjectAt(const CVector2<float>& point) const
{
    return myImpl->FindForceObjectAt(point);
}

int CPhysicsTask::FindCollectableIndexAt(const CVector2<float>& point) const
{
    return quillo::FindCollectableAt(myImpl->myCollectables, point);
}

std::vector<b2Body*> CPhysicsTask::GetBodiesNear(const CVector2<float>& point, bool includeAll,
                                                     float radius) const
{
    b2World* world = myImpl->GetWorld();
    return world ? quillo::GetBodiesAtOrNear(point, *world, includeAll, radius) : std::vector<b2Body*>();
}

void CPhysicsTask::AddForceObject(CForceObject* force)
{
    // The list takes ownership, so the caller must not delete the object.
    if (force) myImpl->myForceObjects.emplace_back(force);
}

void CPhysicsTask::AddUserPin(CUserPin* pin)
{
    // The caller gives the pin away for good: with no pin holder it is deleted here.
    if (!pin) return;
    if (myImpl->myUserPins)
        myImpl->myUserPins->AddPin(pin);
    else
        delete pin;
}

std::vector<b2Body*> CPhysicsTask::CreateRopePieces(const CVector2<float>& base,
                                                    const std::vector<CVector2<float> >& points, short groupIndex)
{
    return myImpl->CreateRopePieces(base, points, groupIndex);
}

void CPhysicsTask::SetHitSounds(IHitSounds* sounds) { myImpl->SetHitSounds(sounds); }

CWallPin* CPhysicsTask::CPhysicsTaskImpl::FindWallPinAt(const CVector2<float>& point, float margin) const
{
    for (const auto& pin : myWallPins) {
        // Squares are compared to spare a root: radius 0.5 and margin 0.25 give a reach of 0.75,
        // so the squared distance must be below 0.5625.
        const float reach = pin->radius + margin;
        if ((point - pin->position).LengthSquared() < reach * reach) return pin.get();
    }
    return nullptr;
}

CForceObject* CPhysicsTask::CPhysicsTaskImpl::FindForceObjectAt(const CVector2<float>& point) const
{
    // The first hit ends the search, even when the cast then gives null.
    for (const auto& force : myForceObjects)
        if (force->HitTest(point)) return dynamic_cast<CForceObject*>(force.get());
    return nullptr;
}

} // namespace quillo
