#include "quillo_full/editor/handles/draggable.h"

#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/world/core/bodyqueries.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

CVector2<float> ToVector(const b2Vec2& v) { return CVector2<float>(v.x, v.y); }

CVector2<float> Turned(CVector2<float> v, float angle)
{
    v.Rotate(angle);
    return v;
}

void TellBridge(b2Body* body)
{
    if (CQuilloGraphicsBridge* bridge = GetBridge(body))
        bridge->Update(ToVector(body->GetPosition()), body->GetAngle(), CVector2<float>(0, 0));
}

bool CanMove(CPhysicsTask* task)
{
    return task && task->CanMoveBodies();
}

} // namespace

CVector2<float> PhysicsToPixels(const CVector2<float>& physics)
{
    const CCamera& camera = *CCamera::GetSingletonPtr();
    return CVector2<float>(camera.GetPixelsPerUnit().x * physics.x + camera.GetPhysicsOrigin().x,
                           camera.GetPixelsPerUnit().y * physics.y + camera.GetPhysicsOrigin().y);
}

CVector2<float> PixelsToPhysics(const CVector2<float>& pixels)
{
    const CCamera& camera = *CCamera::GetSingletonPtr();
    return CVector2<float>((pixels.x - camera.GetPhysicsOrigin().x) / camera.GetPixelsPerUnit().x,
                           (pixels.y - camera.GetPhysicsOrigin().y) / camera.GetPixelsPerUnit().y);
}

// --- common ---------------------------------------------------------------------------

void CDraggableBase::Serialize(kest::CXmlSerializeContext& context)
{
    int type = GetDraggableType();
    kest::XmlSerializeAttribute(context, type, "type");
}

void CDraggableBase::RotateHandleAround(const CVector2<float>& centre, float angle)
{
    CVector2<float> p = GetScreenPosition();
    p.RotateAround(centre, angle);
    DragTo(p);
}

bool CDraggableBase::HasBody(const b2Body* body) const
{
    return myTask && myTask->HasBody(body);
}

// --- wall pin -------------------------------------------------------------------------

CDraggableWallPin::CDraggableWallPin(CPhysicsTask* task, CWallPin* pin) : CDraggableBase(task), myPin(pin)
{
    if (CWallPin* p = Pin()) {
        const CVector2<int> at = CCamera::GetSingletonPtr()->PhysicsToWorld(p->position);
        myPosition = CVector2<float>(static_cast<float>(at.x), static_cast<float>(at.y));
    }
}

CWallPin* CDraggableWallPin::Pin() const
{
    return myTask && myTask->HasWallPin(myPin) ? myPin : nullptr;
}

bool CDraggableWallPin::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == WALL_PIN && static_cast<const CDraggableWallPin*>(other)->myPin == myPin;
}

void CDraggableWallPin::DragTo(const CVector2<float>& position)
{
    myPosition = position;
    if (CWallPin* pin = Pin())
        pin->position = CCamera::GetSingletonPtr()->WorldToPhysics(
            CVector2<int>(static_cast<int>(position.x), static_cast<int>(position.y)));
}

// --- star -----------------------------------------------------------------------------

bool CDraggableCollectable::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == COLLECTABLE &&
           static_cast<const CDraggableCollectable*>(other)->myDragPos == myDragPos;
}

CCollectable* CDraggableCollectable::Star() const
{
    return myTask ? myTask->GetCollectable(myDragPos) : nullptr;
}

CVector2<float> CDraggableCollectable::GetScreenPosition() const
{
    const CCollectable* star = Star();
    if (!star) {
        kest::CLog::GetSingletonPtr()->Error()
            << "CDraggableCollectable::GetScreenPosition() - myDragPos isn't legal anymore." << std::endl;
        return CVector2<float>(0, 0);
    }
    return PhysicsToPixels(star->position);
}

void CDraggableCollectable::DragTo(const CVector2<float>& position)
{
    CCollectable* star = Star();
    if (!star) {
        kest::CLog::GetSingletonPtr()->Error() << "CDraggableCollectable::DragTo() - myDragPos isn't legal anymore."
                                               << std::endl;
        return;
    }
    star->position = PixelsToPhysics(position);
    if (star->sprite.IsNull()) return;
    if (star->sprite->GetLayer() != -10) {
        mySavedLayer = star->sprite->GetLayer();
        star->sprite->SetLayer(-10);
    }
    star->PlaceSprite();
}

void CDraggableCollectable::Refresh()
{
    CCollectable* star = Star();
    if (star && star->sprite.IsValid() && mySavedLayer != -1) star->sprite->SetLayer(mySavedLayer);
}

void CDraggableCollectable::SetHighlight(bool on)
{
    CCollectable* star = Star();
    if (star && star->sprite.IsValid()) star->sprite->PlayAnimation(on ? "highlight" : "default");
}

// --- body -----------------------------------------------------------------------------

bool CDraggableBody::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == BODY && static_cast<const CDraggableBody*>(other)->myBody == myBody;
}

CVector2<float> CDraggableBody::GetScreenPosition() const
{
    const b2Body* body = GetBody();
    return body ? PhysicsToPixels(ToVector(body->GetPosition())) : CVector2<float>(0, 0);
}

void CDraggableBody::DragTo(const CVector2<float>& position)
{
    b2Body* body = GetBody();
    if (!body || !CanMove(myTask)) return;
    const CVector2<float> p = PixelsToPhysics(position);
    body->SetTransform(b2Vec2(p.x, p.y), body->GetAngle());
    TellBridge(body);
}

void CDraggableBody::RotateAround(const CVector2<float>& centre, float angle)
{
    b2Body* body = GetBody();
    if (!body || !CanMove(myTask)) return;
    CVector2<float> p = GetScreenPosition();
    p.RotateAround(centre, angle);
    body->SetTransform(body->GetPosition(), body->GetAngle() + angle);
    DragTo(p);
}

void CDraggableBody::SetHighlight(bool on)
{
    if (CQuilloGraphicsBridge* bridge = GetBridge(GetBody())) bridge->SetSelectionHighlight(on ? 1 : 0);
}

CVector2<float> CDraggableBody::GetRotateHandle() const
{
    const b2Body* body = GetBody();
    if (!body) return CVector2<float>(0, 0);
    const float angle = body->GetAngle();
    const CVector2<float> far = ToVector(body->GetPosition()) + Turned(CVector2<float>(400, -400), angle);
    const CVector2<float> edge = ClosestPointOnBody(far, body) + Turned(CVector2<float>(0.25f, -0.25f), angle);
    return PhysicsToPixels(edge);
}

// --- force object ---------------------------------------------------------------------

CForceObject* CDraggableForceObject::Force() const
{
    return myTask && myTask->HasForceObject(myForce) ? myForce : nullptr;
}

bool CDraggableForceObject::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == FORCE_OBJECT &&
           static_cast<const CDraggableForceObject*>(other)->myForce == myForce;
}

CVector2<float> CDraggableForceObject::GetScreenPosition() const
{
    const CForceObject* force = Force();
    return force ? force->GetScreenPosition() : CVector2<float>(0, 0);
}

void CDraggableForceObject::DragTo(const CVector2<float>& position)
{
    if (CForceObject* force = Force()) force->SetPosition(PixelsToPhysics(position));
}

void CDraggableForceObject::RotateAround(const CVector2<float>& centre, float angle)
{
    if (CForceObject* force = Force()) force->RotateAround(angle, PixelsToPhysics(centre));
}

CVector2<float> CDraggableForceObject::GetRotateHandle() const
{
    const CForceObject* force = Force();
    return force ? force->GetRotateHandle() : CVector2<float>(0, 0);
}

void CDraggableForceObject::ResizeBetween(const CVector2<float>& a, const CVector2<float>& b)
{
    if (CForceObject* force = Force()) force->SetStrength((b - a).Length());
}

void CDraggableForceObject::Serialize(kest::CXmlSerializeContext& context)
{
    CDraggableBase::Serialize(context);
    if (CForceObject* force = Force()) kest::XmlSerialize(context, *force, "ForceObject");
}

// --- user pin -------------------------------------------------------------------------

CUserPin* CDraggableUserPin::Pin() const
{
    return myTask && myTask->HasUserPin(myPin) ? myPin : nullptr;
}

bool CDraggableUserPin::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == USER_PIN && static_cast<const CDraggableUserPin*>(other)->myPin == myPin;
}

CVector2<float> CDraggableUserPin::GetScreenPosition() const
{
    const CUserPin* pin = Pin();
    return pin ? PhysicsToPixels(pin->position) : CVector2<float>(0, 0);
}

void CDraggableUserPin::DragTo(const CVector2<float>& position)
{
    if (CUserPin* pin = Pin()) pin->position = PixelsToPhysics(position);
}

// --- rope -----------------------------------------------------------------------------

std::vector<b2Body*> CDraggableBodies::Bodies() const
{
    std::vector<b2Body*> alive;
    for (b2Body* body : myBodies)
        if (HasBody(body)) alive.push_back(body);
    return alive;
}

bool CDraggableBodies::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == ROPE && static_cast<const CDraggableBodies*>(other)->myBodies == myBodies;
}

CVector2<float> CDraggableBodies::GetScreenPosition() const
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty()) return CVector2<float>(0, 0);
    const size_t middle = std::min(bodies.size() / 2, bodies.size() - 1);
    return PhysicsToPixels(ToVector(bodies[middle]->GetPosition()));
}

void CDraggableBodies::DragTo(const CVector2<float>& position)
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty() || !CanMove(myTask)) return;
    const CVector2<float> by = PixelsToPhysics(position) - PixelsToPhysics(GetScreenPosition());
    for (b2Body* body : bodies) body->SetTransform(body->GetPosition() + b2Vec2(by.x, by.y), body->GetAngle());
    for (b2Body* body : bodies) TellBridge(body);
}

void CDraggableBodies::RotateAround(const CVector2<float>& centre, float angle)
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty() || !CanMove(myTask)) return;
    const CVector2<float> c = PixelsToPhysics(centre);
    for (b2Body* body : bodies) {
        CVector2<float> p = ToVector(body->GetPosition());
        p.RotateAround(c, angle);
        body->SetTransform(b2Vec2(p.x, p.y), body->GetAngle() + angle);
        TellBridge(body);
    }
}

CVector2<float> CDraggableBodies::GetRotateHandle() const
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty()) return CVector2<float>(0, 0);
    return CDraggableBody(myTask, bodies.back()).GetRotateHandle();
}

} // namespace quillo
