/*
 * Keeps pins in step with the bodies they hold. Joints and hit tests use a pin's stored position,
 * while a pin fixed to a body works out its place from that body's transform. FollowBodies copies
 * the worked-out place back into the stored one, so it has to run after bodies move and before the
 * stored one is relied on. LetGo needs the body still alive, since it reads its joints and
 * transform.
 */
#include "quillo_full/world/levelobjects.h"

#include "quillo_full/world/bodyqueries.h"

#include <algorithm>

namespace quillo {

CVector2<float> CUserPin::GetWorldPosition() const
{
    if (!body) return position;
    const b2Vec2 p = body->GetWorldPoint(localAnchor);
    return CVector2<float>(p.x, p.y);
}

bool CUserPin::IsAt(const CVector2<float>& point, float extra) const
{
    return (point - position).LengthSquared() < (radius + extra) * (radius + extra);
}

void CUserPin::AttachBody(b2Body* newBody)
{
    // A pin without a first body makes no joint, and a locked world is left alone because Box2D
    // forbids creating joints during a step.
    if (!body || !newBody || body == newBody || newBody->GetWorld()->IsLocked()) return;
    b2RevoluteJointDef def;
    def.Initialize(body, newBody, b2Vec2(position.x, position.y));
    def.collideConnected = false;
    if (b2Joint* joint = newBody->GetWorld()->CreateJoint(&def)) joints.push_back(joint);
}

void CUserPins::AttachBody(b2Body* newBody)
{
    if (!newBody) return;
    std::vector<CUserPin*> on;
    for (const auto& pin : myPins)
        if (DistanceToBody(pin->GetWorldPosition(), newBody) < pin->radius) on.push_back(pin.get());
    for (CUserPin* pin : on) pin->AttachBody(newBody);
}

CUserPin* CUserPins::FindPinAt(const CVector2<float>& point, float extra) const
{
    for (const auto& pin : myPins)
        if (pin->IsAt(point, extra)) return pin.get();
    return nullptr;
}

// The limit is compared with a squared distance: a limit of 4 counts pins up to 2 units away, the
// edge included.
int CUserPins::CountPinsNear(const CVector2<float>& point, float limit) const
{
    int count = 0;
    for (const auto& pin : myPins)
        if ((point - pin->position).LengthSquared() <= limit) ++count;
    return count;
}

void CUserPins::LetGo(b2Body* body)
{
    if (!body) return;
    for (auto& pin : myPins) {
        // Matches are gathered first because ForgetJoint erases from pin->joints, which would
        // invalidate a loop running over it.
        std::vector<b2Joint*> going;
        for (b2Joint* joint : pin->joints)
            if (joint->GetBodyA() == body || joint->GetBodyB() == body) going.push_back(joint);
        // The destroyer takes each joint out of every pin, this one included.
        for (b2Joint* joint : going) {
            ForgetJoint(joint);
            if (myDestroyJoint) myDestroyJoint(joint);
        }
        if (pin->body == body) {
            // Has to come before the body is cleared: without a body GetWorldPosition just returns
            // the old stored position.
            pin->position = pin->GetWorldPosition();
            pin->body = nullptr;
        }
    }
}

void CUserPins::FollowBodies()
{
    for (auto& pin : myPins)
        if (pin->body) pin->position = pin->GetWorldPosition();
}

void CUserPins::ForgetJoint(const b2Joint* joint)
{
    for (auto& pin : myPins) pin->joints.erase(std::remove(pin->joints.begin(), pin->joints.end(), joint), pin->joints.end());
}

void CWallPin::ForgetJoint(const b2Joint* joint)
{
    joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
}

} // namespace quillo
