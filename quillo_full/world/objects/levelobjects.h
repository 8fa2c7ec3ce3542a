// What else a level holds besides its bodies, as far as the level world's
// own rules need it: constant forces (rockets) and the hit-sound chooser
// (user pins: userpins.h; wall pins: wallpins.h; scripted events:
// scriptedevents.h; metadata: levelmetadata.h). Each is the interface its
// owner builds on; the level world keeps them per level and lets go of a body
// in all of them before the body goes.
//
// Joints: the user data of a joint is null or the CWallPin it belongs to.
// When a body is destroyed Box2D destroys its joints, and the level world
// takes them out of their pins (ForgetJoint), so no pin keeps a freed joint.
// Main thread only; nothing here is called inside a Box2D callback or step.
#ifndef QUILLO_WORLD_OBJECTS_LEVELOBJECTS_H
#define QUILLO_WORLD_OBJECTS_LEVELOBJECTS_H

#include "kest/utils/math/vector2.h"

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillo {

class IPhysicsConstantForce
{
public:
    virtual ~IPhysicsConstantForce() {}
    // Adds the force for one step of dt seconds.
    virtual void Apply(float dt) = 0;
    virtual bool IsAttachedTo(const b2Body* body) const = 0;
};

// Chooses and plays the hit sounds; its table of when a pair last sounded
// belongs to one level world.
class IHitSounds
{
public:
    virtual ~IHitSounds() {}
    virtual void OnCollision(b2Body* a, b2Body* b, float speed) = 0;
    virtual void ForgetBody(const b2Body* body) = 0;
    virtual void Clear() = 0;
};

} // namespace quillo

#endif
