/*
 * Pushes a body with a fixed force and torque until the body is already moving fast enough along
 * that force. Apply asks IsHoldingBack before each push, and all instances share one log counter.
 */
#include "quillo_full/world/objects/constantforce.h"

#include "kest/utils/log/log.h"
#include "quillo_full/base/options/globaloptions.h"

namespace quillo {

namespace {

// One line for every 11 applications, of all rockets together.
int theRocketLogCounter = 0;

bool IsRunningDebug()
{
    // As read at program start: the option record is read once then.
    static const bool running = CGlobalOptions::GetSingletonPtr()->myDebug->runningDebug;
    return running;
}

} // namespace

CPhysicsRelativeForce::CPhysicsRelativeForce(b2Body* body, const CVector2<float>& force, float angularForce,
                                             const CVector2<float>& applyPosition, bool isRelative)
    : myBody(body), myForce(force), myAngularForce(angularForce), myApplyPosition(applyPosition),
      myIsRelative(isRelative), myForceLength(force.Length())
{
}

bool CPhysicsRelativeForce::IsHoldingBack() const
{
    if (!myBody) return false;
    const b2Vec2 v = myBody->GetLinearVelocity();
    const float speed = v.Length();
    // With a force of (3, 0), a velocity of (4, 0) gives speed 4 and away 1, so the push is held
    // back. At (-4, 0) away is 7, and the push goes on to brake the body.
    const float away = (v - b2Vec2(myForce.x, myForce.y)).Length();
    return speed > away && speed > myForceLength;
}

void CPhysicsRelativeForce::Apply(float dt)
{
    (void)dt;
    if (!myBody) return;
    if (!myBody->IsAwake()) myBody->SetAwake(true);
    const float speed = myBody->GetLinearVelocity().Length();
    const bool holdBack = IsHoldingBack();
    b2Vec2 force(myForce.x, myForce.y);
    // The flag turns only the direction of the force; the point of application moves with the body
    // either way.
    if (myIsRelative) force = b2Mul(myBody->GetTransform().q, force);
    const b2Vec2 at = myBody->GetWorldPoint(b2Vec2(myApplyPosition.x, myApplyPosition.y));
    if (!holdBack) {
        myBody->ApplyForce(force, at, true);
        myBody->ApplyTorque(myAngularForce, true);
    }
    // The counter advances only in debug runs, because the left test is evaluated first.
    if (IsRunningDebug() && ++theRocketLogCounter > 10) {
        theRocketLogCounter = 0;
        kest::CLog::GetSingletonPtr()->Debug() << "Rocket_force: " << speed << std::endl;
    }
}

} // namespace quillo
