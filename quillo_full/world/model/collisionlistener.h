// Collision listeners: what a body does when it touches another body. A
// listener belongs to the body's graphics bridge and is stored in the
// bridge's data as "CollisionListener" with a "type" attribute; the level
// world's contact dispatch calls the listener of each body of a contact after
// the world step (never inside it). Kinds are made by name with CreateNew:
// "cannon" is built in; other kinds ("scripted", made by the level world's
// scripts) register a maker.
//
// CCannonCollision: when hit, runs "SetTimeout" on the application console
// so that an explosion near the body follows after a delay; it fires at most
// once per delay plus one second of application time, counted from its last
// shot.
// Main thread only.
#ifndef QUILLO_WORLD_MODEL_COLLISIONLISTENER_H
#define QUILLO_WORLD_MODEL_COLLISIONLISTENER_H

#include "kest/utils/math/vector2.h"

#include <functional>
#include <string>

class b2Body;

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class ICollisionListener
{
public:
    typedef std::function<ICollisionListener*()> Maker;

    virtual ~ICollisionListener() {}
    virtual std::string GetName() = 0;
    // Drops the state of the level played so far.
    virtual void Reset() = 0;
    virtual void SetBody(b2Body* body) { myBody = body; }
    // speed: the two bodies' relative speed at point (physics units).
    virtual void OnCollision(b2Body* other, float speed, const CVector2<float>& point) = 0;
    // A number unique in the program run, given after the listener was read.
    virtual void SetNumber(int number) { (void)number; }
    virtual void Serialize(kest::CXmlSerializeContext& context) = 0;

    b2Body* GetBody() const { return myBody; }

    // A new listener of the kind (the caller owns it); an unknown kind logs
    // an error and gives null.
    static ICollisionListener* CreateNew(const std::string& kind);
    // Replaces the maker of the kind; an empty maker removes it.
    static void RegisterKind(const std::string& kind, Maker maker);

protected:
    b2Body* myBody = nullptr;
};

class CCannonCollision : public ICollisionListener
{
public:
    std::string GetName() override { return "cannon"; }
    void Reset() override {}
    void OnCollision(b2Body* other, float speed, const CVector2<float>& point) override;
    void Serialize(kest::CXmlSerializeContext& context) override;

    // The console line a shot runs, or the empty text when a value in it is
    // not finite. Numbers are written in fixed-point form, which the console
    // reads back exactly as written (no exponent form).
    std::string MakeShotLine() const;

    unsigned myLastShot = 0;
    // Whether it fired since it was read: the wait counts from a shot, never
    // from the clock's 0 (the program's start).
    bool myFired = false;
    CVector2<float> myRelativePosition;
    float myExplosionRadius = 0;
    float myExplosionForce = 0;
    unsigned myExplosionTime = 0;
};

} // namespace quillo

#endif
