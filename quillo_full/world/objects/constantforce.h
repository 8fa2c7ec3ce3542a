// The rocket: a constant force at a point of one body, pushed every world
// step while the level's constant forces are on. It may turn with the body,
// adds a torque of its own, and holds back once the body moves faster than
// the force's length roughly along it. Physics units. The level world owns
// it (IPhysicsConstantForce) and drops it when its body goes.
#ifndef QUILLO_WORLD_OBJECTS_CONSTANTFORCE_H
#define QUILLO_WORLD_OBJECTS_CONSTANTFORCE_H

#include "quillo_full/world/objects/levelobjects.h"

namespace quillo {

class CPhysicsRelativeForce : public IPhysicsConstantForce
{
public:
    // applyPosition: in the body's frame.
    CPhysicsRelativeForce(b2Body* body, const CVector2<float>& force, float angularForce,
                          const CVector2<float>& applyPosition, bool isRelative);

    void Apply(float dt) override;
    bool IsAttachedTo(const b2Body* body) const override { return body == myBody; }

    // The body's speed is above both |v - force| and the force's length
    // (the force as stored, never turned).
    bool IsHoldingBack() const;

    b2Body* GetBody() const { return myBody; }
    const CVector2<float>& GetForce() const { return myForce; }
    float GetAngularForce() const { return myAngularForce; }
    const CVector2<float>& GetApplyPosition() const { return myApplyPosition; }
    bool IsRelative() const { return myIsRelative; }

private:
    b2Body* myBody;
    CVector2<float> myForce;
    float myAngularForce;
    CVector2<float> myApplyPosition;
    bool myIsRelative;
    float myForceLength;
};

} // namespace quillo

#endif
