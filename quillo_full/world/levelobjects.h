// What else a level holds besides its bodies, as far as the level world's
// own rules need it: constant forces (rockets), user pins, wall pins, the
// scripted events, the hit-sound chooser and the level's metadata. Each is
// the interface its owner builds on; the level world keeps them per level
// and lets go of a body in all of them before the body goes.
//
// Joints: the user data of a joint is null or the CWallPin it belongs to.
// When a body is destroyed Box2D destroys its joints, and the level world
// takes them out of their pins (ForgetJoint), so no pin keeps a freed joint.
// Main thread only; nothing here is called inside a Box2D callback or step.
#ifndef QUILLO_WORLD_LEVELOBJECTS_H
#define QUILLO_WORLD_LEVELOBJECTS_H

#include "kest/utils/math/vector2.h"
#include "quillo_full/progress/levelstats.h"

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
    virtual bool IsOnBody(const b2Body* body) const = 0;
};

// A pin the player placed: at a stored position, or fixed to a first body at
// a point of that body's frame; its joints hold further bodies.
struct CUserPin
{
    CVector2<float> position;
    float radius = 0.25f;
    bool erasable = true;
    b2Body* body = nullptr;
    b2Vec2 localAnchor = b2Vec2(0, 0);
    std::vector<b2Joint*> joints;

    // The local anchor carried along with the first body, or the stored position.
    CVector2<float> GetWorldPosition() const;
    // Squared distance from the stored position below (radius + extra) squared.
    bool IsAt(const CVector2<float>& point, float extra) const;
    // A pin that holds a body already takes one more: a pivot at the stored
    // position between its first body and this one, which do not collide.
    void AttachBody(b2Body* newBody);
};

class CUserPins
{
public:
    // Destroys a joint of the level world, letting its owners go of it first.
    typedef std::function<void(b2Joint*)> JointDestroyer;

    explicit CUserPins(JointDestroyer destroyJoint) : myDestroyJoint(std::move(destroyJoint)) {}

    // Takes ownership.
    void AddPin(CUserPin* pin) { myPins.emplace_back(pin); }
    CUserPin* FindPinAt(const CVector2<float>& point, float extra) const;
    int CountPinsNear(const CVector2<float>& point, float limit) const;
    const std::vector<std::unique_ptr<CUserPin> >& GetPins() const { return myPins; }

    // Every pin destroys its joints on the body; a pin fixed to the body
    // stays where the body last held it.
    void LetGo(b2Body* body);
    // Every pin whose position lies on the new body (closer than its radius)
    // takes it too.
    void AttachBody(b2Body* newBody);
    // Recomputes every pin's position from its body.
    void FollowBodies();
    // The joint was destroyed elsewhere: no pin refers to it any more.
    void ForgetJoint(const b2Joint* joint);

private:
    JointDestroyer myDestroyJoint;
    std::vector<std::unique_ptr<CUserPin> > myPins;
};

class CWallPin
{
public:
    CVector2<float> position;
    float radius = 0.25f;
    std::vector<b2Joint*> joints;

    void MoveTo(const b2Vec2& point) { position = CVector2<float>(point.x, point.y); }
    void ForgetJoint(const b2Joint* joint);
};

class CScriptedEvents
{
public:
    virtual ~CScriptedEvents() {}
    // Level time, advanced in ticks by the world's step.
    virtual void Tick(unsigned ms) { myLevelTime += ms; }
    unsigned GetLevelTime() const { return myLevelTime; }
    // Everything scheduled for the body is dropped.
    virtual void ForgetBody(const b2Body* body) { (void)body; }
    virtual void OnLevelEnd() { ++myLevelEnds; }
    // The player drew an object of that type (not in the editor).
    virtual void OnObjectDrawn(int objectType) { (void)objectType; }
    int GetLevelEndCount() const { return myLevelEnds; }
    // The current play's statistics record.
    virtual CLevelStats& GetLevelStats() { return *CLevelStats::GetSingletonPtr(); }
    virtual void Reset()
    {
        myLevelTime = 0;
        myLevelEnds = 0;
    }

private:
    unsigned myLevelTime = 0;
    int myLevelEnds = 0;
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

struct CLevelMetaData
{
    std::string UID, Author, DateCreated, GameVersion, LevelName, LevelDescription;
    bool is_editable = true;

    void Reset() { *this = CLevelMetaData(); }
};

} // namespace quillo

#endif
