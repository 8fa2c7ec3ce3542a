// Handles through which the level editor moves, turns, stretches and
// highlights the objects of a level: wall pins, stars, bodies, force
// objects, user pins and ropes. A handle does not own its object; it keeps
// the level world it came from and, before every use, checks that its object
// is still in that world (an erase or a reload may have freed it), answering
// neutral values and changing nothing when it is not. A handle must not
// outlive its level world. Positions are world pixels as floats (the game
// camera's pixels per unit and physics origin), angles radians.
// Main thread only, never during a world step.
#ifndef QUILLO_EDITOR_HANDLES_DRAGGABLE_H
#define QUILLO_EDITOR_HANDLES_DRAGGABLE_H

#include "quillo_full/world/core/physicstask.h"

#include "kest/utils/math/vector2.h"

#include <vector>

class b2Body;

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CForceObject;
class CWallPin;
struct CCollectable;
class CUserPin;

class IDraggableInterface
{
public:
    enum EKind
    {
        WALL_PIN = 1,
        COLLECTABLE = 2,
        BODY = 3,
        FORCE_OBJECT = 4,
        USER_PIN = 5,
        EDITOR_SELECTION = 6,
        ROPE = 7
    };

    virtual ~IDraggableInterface() {}
    virtual int GetDraggableType() const = 0;
    virtual bool IsSame(const IDraggableInterface* other) const = 0;
    virtual CVector2<float> GetScreenPosition() const = 0;
    virtual void DragTo(const CVector2<float>& position) = 0;
    virtual void DragBy(const CVector2<float>& delta) { DragTo(GetScreenPosition() + delta); }
    virtual void Refresh() = 0;
    virtual void RotateAround(const CVector2<float>& centre, float angle) = 0;
    virtual void SetHighlight(bool on) { (void)on; }
    virtual bool CanRotate() const { return false; }
    virtual CVector2<float> GetRotateHandle() const { return CVector2<float>(0, 0); }
    virtual bool CanResize() const { return false; }
    virtual void ResizeBetween(const CVector2<float>& a, const CVector2<float>& b)
    {
        (void)a;
        (void)b;
    }
    // The attribute "type" with the kind; the object's own element follows
    // where this world writes one.
    virtual void Serialize(kest::CXmlSerializeContext& context) = 0;
};

// Deletes a handle (null passes).
inline void DeleteDraggable(IDraggableInterface* handle) { delete handle; }

// World pixels of a physics position and back, through the game camera.
CVector2<float> PhysicsToPixels(const CVector2<float>& physics);
CVector2<float> PixelsToPhysics(const CVector2<float>& pixels);

// Common to the handles of one level world.
class CDraggableBase : public IDraggableInterface
{
public:
    explicit CDraggableBase(CPhysicsTask* task) : myTask(task) {}
    void Serialize(kest::CXmlSerializeContext& context) override;

protected:
    // A point-like object turns by moving its handle about the centre.
    void RotateHandleAround(const CVector2<float>& centre, float angle);
    bool HasBody(const b2Body* body) const;

    CPhysicsTask* myTask;  // not owned
};

class CDraggableWallPin : public CDraggableBase
{
public:
    // pin may be null; the handle sits at its whole-pixel position.
    CDraggableWallPin(CPhysicsTask* task, CWallPin* pin);
    int GetDraggableType() const override { return WALL_PIN; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override { return myPosition; }
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override {}
    void RotateAround(const CVector2<float>& centre, float angle) override { RotateHandleAround(centre, angle); }

private:
    CWallPin* Pin() const;

    CWallPin* myPin;
    CVector2<float> myPosition;
};

class CDraggableCollectable : public CDraggableBase
{
public:
    CDraggableCollectable(CPhysicsTask* task, unsigned index) : CDraggableBase(task), myDragPos(index) {}
    int GetDraggableType() const override { return COLLECTABLE; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override;
    // The star's sprite is lifted to layer -10 while dragged.
    void DragTo(const CVector2<float>& position) override;
    // Puts the sprite back on its layer.
    void Refresh() override;
    void RotateAround(const CVector2<float>& centre, float angle) override { RotateHandleAround(centre, angle); }
    // The sprite plays "highlight" or "default".
    void SetHighlight(bool on) override;
    unsigned GetIndex() const { return myDragPos; }

private:
    CCollectable* Star() const;

    unsigned myDragPos;
    int mySavedLayer = -1;
};

class CDraggableBody : public CDraggableBase
{
public:
    CDraggableBody(CPhysicsTask* task, b2Body* body) : CDraggableBase(task), myBody(body) {}
    int GetDraggableType() const override { return BODY; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override;
    // Keeps the body's rotation.
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override {}
    // The body's rotation grows by the angle as its handle turns.
    void RotateAround(const CVector2<float>& centre, float angle) override;
    // The bridge's dashed outline.
    void SetHighlight(bool on) override;
    bool CanRotate() const override { return true; }
    // Just outside the body along its rotation.
    CVector2<float> GetRotateHandle() const override;
    b2Body* GetBody() const { return HasBody(myBody) ? myBody : nullptr; }

private:
    b2Body* myBody;
};

class CDraggableForceObject : public CDraggableBase
{
public:
    CDraggableForceObject(CPhysicsTask* task, CForceObject* force) : CDraggableBase(task), myForce(force) {}
    int GetDraggableType() const override { return FORCE_OBJECT; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override;
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override {}
    void RotateAround(const CVector2<float>& centre, float angle) override;
    bool CanRotate() const override { return true; }
    CVector2<float> GetRotateHandle() const override;
    bool CanResize() const override { return true; }
    // The strength becomes the distance between the points (40 pixels a unit).
    void ResizeBetween(const CVector2<float>& a, const CVector2<float>& b) override;
    void Serialize(kest::CXmlSerializeContext& context) override;

private:
    CForceObject* Force() const;

    CForceObject* myForce;
};

class CDraggableUserPin : public CDraggableBase
{
public:
    CDraggableUserPin(CPhysicsTask* task, CUserPin* pin) : CDraggableBase(task), myPin(pin) {}
    int GetDraggableType() const override { return USER_PIN; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override;
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override {}
    void RotateAround(const CVector2<float>& centre, float angle) override { RotateHandleAround(centre, angle); }

private:
    CUserPin* Pin() const;

    CUserPin* myPin;
};

// The bodies of one rope, moved and turned together.
class CDraggableBodies : public CDraggableBase
{
public:
    CDraggableBodies(CPhysicsTask* task, const std::vector<b2Body*>& bodies) : CDraggableBase(task), myBodies(bodies)
    {
    }
    int GetDraggableType() const override { return ROPE; }
    bool IsSame(const IDraggableInterface* other) const override;
    // The middle body's position.
    CVector2<float> GetScreenPosition() const override;
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override {}
    void RotateAround(const CVector2<float>& centre, float angle) override;
    bool CanRotate() const override { return true; }
    CVector2<float> GetRotateHandle() const override;

private:
    // The bodies still in the world, in order.
    std::vector<b2Body*> Bodies() const;

    std::vector<b2Body*> myBodies;
};

} // namespace quillo

#endif
