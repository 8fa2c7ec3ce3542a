// Handles through which the level editor moves, turns, stretches and
// highlights the objects of a level: wall pins, stars, bodies, force
// objects, user pins and ropes. A handle does not own its object; it keeps
// the level world it came from and, before every use, checks that its object
// is still in that world (an erase or a reload may have freed it), answering
// neutral values and changing nothing when it is not. A handle must not
// outlive its level world. Positions are world pixels as floats (the game
// camera's pixels per unit and physics origin), angles radians.
// A handle writes its object in the object's level document element after
// the attribute "type"; read back through the factory below, it makes a new
// object of the level (the export and import files of the editor, root
// "Draggable").
// Main thread only, never during a world step.
#ifndef QUILLO_EDITOR_HANDLES_DRAGGABLE_H
#define QUILLO_EDITOR_HANDLES_DRAGGABLE_H

#include "quillo_full/world/core/editfront.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include "kest/utils/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

class b2Body;

namespace kest {
class CXmlNode;
class CXmlSerializeContext;
}

namespace quillo {

struct CCollectable;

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
    // The attribute "type" with the kind, then the object's element.
    virtual void Serialize(kest::CXmlSerializeContext& context) = 0;
};

// Rebuilds handles, and their objects, from XML elements with a "type".
class IDraggableInterfaceFactory
{
public:
    virtual ~IDraggableInterfaceFactory() {}
    // Null for a null element, a missing type, type 0 or an unknown type.
    virtual IDraggableInterface* CreateFromXml(const kest::CXmlNode* element) = 0;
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
    explicit CDraggableBase(IEditFront* task) : myTask(task) {}
    // The type, then SerializeObject.
    void Serialize(kest::CXmlSerializeContext& context) final;
    // After reading: the object read joins the level (the factory calls it).
    virtual void AddReadObject() {}

protected:
    virtual void SerializeObject(kest::CXmlSerializeContext& context) = 0;

    // A point-like object turns by moving its handle about the centre.
    void RotateHandleAround(const CVector2<float>& centre, float angle);
    bool HasBody(const b2Body* body) const;

    IEditFront* myTask;  // not owned
};

class CDraggableWallPin : public CDraggableBase
{
public:
    // pin may be null; the handle sits at its whole-pixel position.
    CDraggableWallPin(IEditFront* task, CWallPin* pin);
    int GetDraggableType() const override { return WALL_PIN; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override { return myPosition; }
    // The pin's sprite is lifted while dragged ("on_drag", layer -10).
    void DragTo(const CVector2<float>& position) override;
    // Ends the drag: "normal" and the layer it had.
    void Refresh() override;
    void RotateAround(const CVector2<float>& centre, float angle) override { RotateHandleAround(centre, angle); }
    void AddReadObject() override;
    CWallPin* GetPin() const { return Pin(); }

private:
    void SerializeObject(kest::CXmlSerializeContext& context) override;
    CWallPin* Pin() const;

    CWallPin* myPin;
    CVector2<float> myPosition;
    std::unique_ptr<CWallPin> myRead;
};

class CDraggableCollectable : public CDraggableBase
{
public:
    CDraggableCollectable(IEditFront* task, unsigned index) : CDraggableBase(task), myDragPos(index) {}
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
    void SerializeObject(kest::CXmlSerializeContext& context) override;
    CCollectable* Star() const;

    unsigned myDragPos;
    int mySavedLayer = -1;
};

class CDraggableBody : public CDraggableBase
{
public:
    CDraggableBody(IEditFront* task, b2Body* body) : CDraggableBase(task), myBody(body) {}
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
    void SerializeObject(kest::CXmlSerializeContext& context) override;

    b2Body* myBody;
};

class CDraggableForceObject : public CDraggableBase
{
public:
    CDraggableForceObject(IEditFront* task, CForceObject* force) : CDraggableBase(task), myForce(force) {}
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
    void AddReadObject() override;
    CForceObject* GetForce() const { return Force(); }

private:
    void SerializeObject(kest::CXmlSerializeContext& context) override;
    CForceObject* Force() const;

    CForceObject* myForce;
    std::unique_ptr<CForceObject> myRead;
};

class CDraggableUserPin : public CDraggableBase
{
public:
    CDraggableUserPin(IEditFront* task, CUserPin* pin) : CDraggableBase(task), myPin(pin) {}
    int GetDraggableType() const override { return USER_PIN; }
    bool IsSame(const IDraggableInterface* other) const override;
    CVector2<float> GetScreenPosition() const override;
    // The sprite goes along; a pin on a body stays at the new point of it.
    void DragTo(const CVector2<float>& position) override;
    void Refresh() override {}
    void RotateAround(const CVector2<float>& centre, float angle) override { RotateHandleAround(centre, angle); }
    void AddReadObject() override;
    CUserPin* GetPin() const { return Pin(); }

private:
    void SerializeObject(kest::CXmlSerializeContext& context) override;
    CUserPin* Pin() const;

    CUserPin* myPin;
    std::unique_ptr<CUserPin> myRead;
};

// The bodies of one rope, moved and turned together.
class CDraggableBodies : public CDraggableBase
{
public:
    CDraggableBodies(IEditFront* task, const std::vector<b2Body*>& bodies) : CDraggableBase(task), myBodies(bodies)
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
    // Each piece's highlight sprite: the rope highlight picture, or none.
    void SetHighlight(bool on) override;
    const std::vector<b2Body*>& GetBodies() const { return myBodies; }

private:
    void SerializeObject(kest::CXmlSerializeContext& context) override;
    // The bodies still in the world, in order.
    std::vector<b2Body*> Bodies() const;

    std::vector<b2Body*> myBodies;
};

extern const char* const ROPE_HIGHLIGHT_SPRITE;  // "data/gfx/rope_highlight.png"

// Makes handles and their objects for one level world; made for each import
// or export.
class CDraggableInterfaceFactory : public IDraggableInterfaceFactory
{
public:
    explicit CDraggableInterfaceFactory(IEditFront* task) : myTask(task) {}
    // An empty handle of the type (2 appends a new star; 6 is a new editor
    // selection reading through this factory); null for other types.
    IDraggableInterface* CreateByType(int type);
    IDraggableInterface* CreateFromXml(const kest::CXmlNode* element) override;

private:
    IEditFront* myTask;  // not owned
};

// The handle of the object at the world point (world units), first found of
// wall pin, user pin, force object, star, then the bodies within the
// gameplay option "editorSelectionBuffer": with wholeObject any body (a
// rope piece gives its whole rope), without only the ball and rockets.
// Null when nothing is there; the caller owns the handle.
IDraggableInterface* GetDraggableAt(IEditFront* task, const CVector2<float>& point, bool wholeObject);

// The editor's object files: names are relative, without "..", and lie
// under the per-user folder (an import falls back to the game's own file of
// that name). Export writes root "Draggable" with the handle's
// serialisation; import makes the object anew and drags it to the world
// point, leaving no undo state (the caller records the whole object once).
// False, with a log line, when nothing was written or made.
bool ExportObject(IEditFront* task, IDraggableInterface* handle, const std::string& name);
bool ImportObject(IEditFront* task, const std::string& name, const CVector2<float>& point);

} // namespace quillo

#endif
