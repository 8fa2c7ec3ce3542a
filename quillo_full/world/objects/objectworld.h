// The level's objects: user pins, wall pins, ropes, the ball and the stars
// (collectables), force objects, constant forces and collision listeners.
// Each keeps its own rules here; the level world (core/) owns the objects
// and calls them, and they reach back only through the narrow handle below:
// the Box2D world and its ground body, the pair table's no-collision links
// and the joint destruction that keeps pins and break records in step.
//
// Main thread only; nothing here runs inside a Box2D callback or step.
#ifndef QUILLO_WORLD_OBJECTS_OBJECTWORLD_H
#define QUILLO_WORLD_OBJECTS_OBJECTWORLD_H

#include "kest/physics/additions.h"

#include <box2d/box2d.h>

namespace quillo {

// What an object may use of the world that holds it.
class IObjectWorld
{
public:
    virtual b2World* GetWorld() const = 0;
    virtual b2Body* GetGroundBody() const = 0;
    virtual kest::physics::CNoCollisionLinks& GetNoCollisionLinks() = 0;
    // Every joint the level destroys goes through here, so that no pin or
    // break record keeps it; not while the world steps.
    virtual void DestroyJoint(b2Joint* joint) = 0;

protected:
    ~IObjectWorld() {}
};

// One reason for two bodies not to collide, held by its owner (a user pin,
// say): made, it raises the pair's count in the world's table and refilters
// both bodies; destroyed, it lowers the count again. It may outlive its
// bodies: their removal drops the link, and destroying the record then does
// nothing. It must not outlive the links it was made with.
class CNoCollisionPair
{
public:
    CNoCollisionPair(kest::physics::CNoCollisionLinks& links, b2Body* a, b2Body* b)
        : myLinks(links), myId(links.Link(a, b)), myA(a), myB(b)
    {
    }
    ~CNoCollisionPair() { myLinks.Unlink(myId); }
    CNoCollisionPair(const CNoCollisionPair&) = delete;
    CNoCollisionPair& operator=(const CNoCollisionPair&) = delete;

    b2Body* GetBodyA() const { return myA; }
    b2Body* GetBodyB() const { return myB; }

private:
    kest::physics::CNoCollisionLinks& myLinks;
    kest::physics::CNoCollisionLinks::LinkId myId;
    b2Body* myA;
    b2Body* myB;
};

} // namespace quillo

#endif
