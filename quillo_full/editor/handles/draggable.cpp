/*
 * Gives the editor one kind of handle for the different things in a level, so that picking,
 * dragging, turning, highlighting and storing work alike. A handle refers to an object of the
 * level and mostly looks it up again through the task before use, so one whose object has gone
 * does nothing or answers with zero. Handles speak in world pixels while most objects are placed
 * in physics units, and the camera converts between them. Reading an object file creates an empty
 * handle by type, fills it from XML and then, where the object was read apart from the level,
 * hands it to the task.
 */
#include "quillo_full/editor/handles/draggable.h"

#include "quillo_full/editor/handles/selection.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/document/leveldocument.h"
#include "quillo_full/world/objects/collectable.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/objects/userpins.h"
#include "quillo_full/world/objects/wallpins.h"

#include <algorithm>
#include <cmath>

namespace quillo {

const char* const ROPE_HIGHLIGHT_SPRITE = "data/gfx/rope_highlight.png";

namespace {

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

// The cast cuts toward zero: 10.9 becomes 10 and -0.5 becomes 0.
CVector2<int> WholePixels(const CVector2<float>& p) { return CVector2<int>(static_cast<int>(p.x), static_cast<int>(p.y)); }

CVector2<float> ToVector(const b2Vec2& v) { return CVector2<float>(v.x, v.y); }

// Takes the vector by value because Rotate changes it in place; the caller's copy stays as it was.
CVector2<float> Turned(CVector2<float> v, float angle)
{
    v.Rotate(angle);
    return v;
}

// Passes the body's present place and angle on to its graphics, so it has to follow SetTransform.
// A body without a bridge is skipped.
void TellBridge(b2Body* body)
{
    if (CQuilloGraphicsBridge* bridge = GetBridge(body))
        bridge->Update(ToVector(body->GetPosition()), body->GetAngle(), CVector2<float>(0, 0));
}

// A missing task counts as one that forbids moving, so callers need no null test of their own.
bool CanMove(IEditFront* task)
{
    return task && task->CanMoveBodies();
}

} // namespace

CVector2<float> PhysicsToPixels(const CVector2<float>& physics)
{
    return CCamera::GetSingletonPtr()->PhysicsToPixels(physics);
}

CVector2<float> PixelsToPhysics(const CVector2<float>& pixels)
{
    return CCamera::GetSingletonPtr()->PixelsToPhysics(pixels);
}

// --- common ---------------------------------------------------------------------------

void CDraggableBase::Serialize(kest::CXmlSerializeContext& context)
{
    // Reading: the factory has taken the type already.
    if (context.IsWriting()) {
        // CreateFromXml reads this attribute to choose the class, so a type's number must stay the
        // same for stored files to load.
        int type = GetDraggableType();
        kest::XmlSerializeAttribute(context, type, "type");
    }
    SerializeObject(context);
}

// Moves only the handle's position around the centre, in pixels, through the class's own DragTo.
// The object's own angle is left alone.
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

CDraggableWallPin::CDraggableWallPin(IEditFront* task, CWallPin* pin) : CDraggableBase(task), myPin(pin)
{
    // The factory passes a null pin; the position is then filled in later, by AddReadObject.
    if (CWallPin* p = Pin()) {
        const CVector2<int> at = CCamera::GetSingletonPtr()->PhysicsToWorld(p->position);
        myPosition = CVector2<float>(static_cast<float>(at.x), static_cast<float>(at.y));
    }
}

// Asks the task on each use whether it still has the pin. The stored pointer may outlive its pin,
// so other methods should go through here before following it.
CWallPin* CDraggableWallPin::Pin() const
{
    return myTask && myTask->HasWallPin(myPin) ? myPin : nullptr;
}

// The type is compared before the static_cast, which does no check itself. The pointers are
// compared without being followed, so this also works for a pin that has gone.
bool CDraggableWallPin::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == WALL_PIN && static_cast<const CDraggableWallPin*>(other)->myPin == myPin;
}

void CDraggableWallPin::DragTo(const CVector2<float>& position)
{
    // The handle keeps the exact position while the pin gets whole pixels, so fractions are not
    // lost from the handle's side of a drag.
    myPosition = position;
    if (CWallPin* pin = Pin()) pin->DragTo(WholePixels(position));
}

void CDraggableWallPin::Refresh()
{
    if (CWallPin* pin = Pin()) pin->EndDrag();
}

// Writing takes the pin from the level. Reading builds a new one that belongs to the handle and is
// not yet part of the level; AddReadObject puts it there.
void CDraggableWallPin::SerializeObject(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        if (CWallPin* pin = Pin()) kest::XmlWriteChild(context, *pin, "WallPin");
        return;
    }
    const kest::CXmlNode* element = context.NextChild("WallPin");
    // Without the element myRead stays as it was, and a fresh handle then has nothing to add.
    if (!element) return;
    myRead.reset(new CWallPin);
    kest::XmlNodeToValue(element, *myRead);
}

void CDraggableWallPin::AddReadObject()
{
    if (!myRead || !myTask) return;
    // release() ends the handle's ownership before the task gets the pin; keeping both would leave
    // two owners. myRead is empty afterwards, so a second call adds nothing.
    myPin = myRead.release();
    myTask->AddWallPin(myPin);
    const CVector2<int> at = CCamera::GetSingletonPtr()->PhysicsToWorld(myPin->position);
    myPosition = CVector2<float>(static_cast<float>(at.x), static_cast<float>(at.y));
}

// --- star -----------------------------------------------------------------------------

bool CDraggableCollectable::IsSame(const IDraggableInterface* other) const
{
    return other && other->GetDraggableType() == COLLECTABLE &&
           static_cast<const CDraggableCollectable*>(other)->myDragPos == myDragPos;
}

// The handle keeps an index and not a pointer, because CreateByType appends to a std::vector of
// stars, which may move its elements.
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
    // Set before the sprite test, so a star without a sprite moves too.
    star->position = PixelsToPhysics(position);
    if (star->sprite.IsNull()) return;
    // The layer is saved only when the drag first changes it. A star on layer 5 saves 5 and goes
    // to -10; the next DragTo sees -10 and leaves the saved 5 alone. Without the test the second
    // call would save -10 and Refresh could not restore the star.
    if (star->sprite->GetLayer() != -10) {
        mySavedLayer = star->sprite->GetLayer();
        star->sprite->SetLayer(-10);
    }
    star->PlaceSprite();
}

void CDraggableCollectable::Refresh()
{
    CCollectable* star = Star();
    // -1 marks that no layer has been saved, so a star that was never dragged keeps its layer.
    if (star && star->sprite.IsValid() && mySavedLayer != -1) star->sprite->SetLayer(mySavedLayer);
}

void CDraggableCollectable::SerializeObject(kest::CXmlSerializeContext& context)
{
    // Unlike a pin, a star is read straight into the level: the factory has already appended an
    // empty one at myDragPos.
    CCollectable* star = Star();
    if (!star) return;
    if (context.IsWriting()) {
        kest::XmlWriteChild(context, *star, "Collectable");
        return;
    }
    kest::XmlReadChild(context, *star, "Collectable");
    // The file carries the id from the level it was written in. It is replaced by the star's index
    // here, as CreateByType set it, for example 3 in a level that already had three stars.
    star->id = static_cast<int>(myDragPos);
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
    // Bodies move only while the task allows it; otherwise the call passes without effect.
    if (!body || !CanMove(myTask)) return;
    const CVector2<float> p = PixelsToPhysics(position);
    body->SetTransform(b2Vec2(p.x, p.y), body->GetAngle());
    TellBridge(body);
}

// Turns the body around a centre given in pixels. The first SetTransform changes only the angle;
// DragTo then sets the new place, keeps that angle because it reads it from the body, and updates
// the graphics.
void CDraggableBody::RotateAround(const CVector2<float>& centre, float angle)
{
    b2Body* body = GetBody();
    if (!body || !CanMove(myTask)) return;
    // Worked on as a copy, so the body stays at its old place until DragTo.
    CVector2<float> p = GetScreenPosition();
    p.RotateAround(centre, angle);
    body->SetTransform(body->GetPosition(), body->GetAngle() + angle);
    DragTo(p);
}

void CDraggableBody::SetHighlight(bool on)
{
    if (CQuilloGraphicsBridge* bridge = GetBridge(GetBody())) bridge->SetSelectionHighlight(on ? 1 : 0);
}

// Reading works on the level's contents directly and keeps the body it gets back, so no separately
// read object waits to be added.
void CDraggableBody::SerializeObject(kest::CXmlSerializeContext& context)
{
    if (!myTask) return;
    if (context.IsWriting())
        WriteBodyElement(context, GetBody());
    else
        myBody = ReadBodyElement(context, myTask->GetLevelContents());
}

CVector2<float> CDraggableBody::GetRotateHandle() const
{
    const b2Body* body = GetBody();
    if (!body) return CVector2<float>(0, 0);
    const float angle = body->GetAngle();
    // Starts from a point far off on one diagonal of the body, takes the closest point on the body
    // to it and goes a little further out. Both offsets turn with the body, so the handle stays on
    // the same side of it. At angle 0 with the body at (10, 10) the far point is (410, -390); if
    // the closest point is (12, 8), the handle lies at (12.25, 7.75) before conversion to pixels.
    const CVector2<float> far = ToVector(body->GetPosition()) + Turned(CVector2<float>(400, -400), angle);
    const CVector2<float> edge = ClosestPointOnBody(far, body) + Turned(CVector2<float>(0.25f, -0.25f), angle);
    return PhysicsToPixels(edge);
}

// --- force object ---------------------------------------------------------------------

CForceObject* CDraggableForceObject::Force() const
{
    // The same lookup as for wall pins: null once the task no longer has the object.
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
    // The centre arrives in pixels and is converted first; the angle needs no conversion.
    if (CForceObject* force = Force()) force->RotateAround(angle, PixelsToPhysics(centre));
}

CVector2<float> CDraggableForceObject::GetRotateHandle() const
{
    const CForceObject* force = Force();
    return force ? force->GetRotateHandle() : CVector2<float>(0, 0);
}

void CDraggableForceObject::ResizeBetween(const CVector2<float>& a, const CVector2<float>& b)
{
    // Only the distance counts, in the units of the two points: (0, 0) and (3, 4) give a strength
    // of 5, and swapping them changes nothing.
    if (CForceObject* force = Force()) force->SetStrength((b - a).Length());
}

void CDraggableForceObject::SerializeObject(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        if (CForceObject* force = Force()) kest::XmlWriteChild(context, *force, "ForceObject");
        return;
    }
    const kest::CXmlNode* element = context.NextChild("ForceObject");
    if (!element) return;
    // Owned by the handle until AddReadObject; a handle deleted before that takes the unused
    // object with it.
    myRead.reset(new CForceObject);
    kest::XmlNodeToValue(element, *myRead);
}

void CDraggableForceObject::AddReadObject()
{
    if (!myRead || !myTask) return;
    // From here on Force() finds the object only once the task has it, so the pointer is of use
    // after the next line.
    myForce = myRead.release();
    myTask->AddForceObject(myForce);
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
    CUserPin* pin = Pin();
    if (!pin) return;
    // The anchor and the sprite below are both derived from this position, so it has to be set
    // first.
    pin->position = PixelsToPhysics(position);
    // The step carries a pin on a body along with it: anchor it anew there.
    if (pin->anchorBody)
        pin->localAnchor = pin->anchorBody->GetLocalPoint(b2Vec2(pin->position.x, pin->position.y));
    // Placed here at once, so the picture follows the drag without waiting for a simulation step.
    CenterSpriteOn(pin->sprite.Get(), pin->position);
}

void CDraggableUserPin::SerializeObject(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        if (CUserPin* pin = Pin()) kest::XmlWriteChild(context, *pin, "UserPin");
        return;
    }
    const kest::CXmlNode* element = context.NextChild("UserPin");
    // The new pin is constructed with the level's objects, so reading it needs a task, which
    // reading a wall pin does not.
    if (!element || !myTask) return;
    myRead.reset(new CUserPin(myTask->GetLevelContents().objects));
    kest::XmlNodeToValue(element, *myRead);
}

void CDraggableUserPin::AddReadObject()
{
    if (!myRead || !myTask) return;
    // Ownership passes on as for the wall pin: released here, handed to the task on the next line.
    myPin = myRead.release();
    myTask->AddUserPin(myPin);
}

// --- rope -----------------------------------------------------------------------------

std::vector<b2Body*> CDraggableBodies::Bodies() const
{
    // Bodies the task no longer has are left out and the rest keep their order, so the first and
    // last entries are the ends of what remains.
    std::vector<b2Body*> alive;
    for (b2Body* body : myBodies)
        if (HasBody(body)) alive.push_back(body);
    return alive;
}

bool CDraggableBodies::IsSame(const IDraggableInterface* other) const
{
    // Compares the stored lists, order included, and not just the bodies still alive. Two handles
    // on the same rope differ if their lists were gathered in another order.
    return other && other->GetDraggableType() == ROPE && static_cast<const CDraggableBodies*>(other)->myBodies == myBodies;
}

CVector2<float> CDraggableBodies::GetScreenPosition() const
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty()) return CVector2<float>(0, 0);
    // The rope's position is that of its middle body: index 2 for five bodies, and also 2 for
    // four.
    const size_t middle = std::min(bodies.size() / 2, bodies.size() - 1);
    return PhysicsToPixels(ToVector(bodies[middle]->GetPosition()));
}

void CDraggableBodies::DragTo(const CVector2<float>& position)
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty() || !CanMove(myTask)) return;
    // One offset for the whole rope, measured from its middle body, so the bodies keep their
    // distances. With the middle at (2, 3) and a target of (5, 3) in physics units, each body
    // moves by (3, 0).
    const CVector2<float> by = PixelsToPhysics(position) - PixelsToPhysics(GetScreenPosition());
    for (b2Body* body : bodies) body->SetTransform(body->GetPosition() + b2Vec2(by.x, by.y), body->GetAngle());
    // The graphics are told after the last body has moved, so no bridge is updated from a
    // half-moved rope.
    for (b2Body* body : bodies) TellBridge(body);
}

void CDraggableBodies::RotateAround(const CVector2<float>& centre, float angle)
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty() || !CanMove(myTask)) return;
    // Converted once, then each body's place is turned around this centre and its angle grows by
    // the same amount. The rope turns as a rigid whole and keeps its shape.
    const CVector2<float> c = PixelsToPhysics(centre);
    for (b2Body* body : bodies) {
        CVector2<float> p = ToVector(body->GetPosition());
        p.RotateAround(c, angle);
        body->SetTransform(b2Vec2(p.x, p.y), body->GetAngle() + angle);
        TellBridge(body);
    }
}

void CDraggableBodies::SetHighlight(bool on)
{
    for (b2Body* body : Bodies()) {
        CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge) continue;
        // Stays null when the highlight is switched off, and that null sprite replaces the earlier
        // one. When switched on, each body gets a sprite from its own LoadSprite call.
        kest::CSpritePtr sprite;
        if (on) sprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(ROPE_HIGHLIGHT_SPRITE));
        bridge->SetHighlightSprite(sprite);
    }
}

void CDraggableBodies::SerializeObject(kest::CXmlSerializeContext& context)
{
    if (!myTask) return;
    if (context.IsWriting()) {
        const std::vector<b2Body*> bodies = Bodies();
        // One body is enough to name the rope to the writer, which also gets the level's contents.
        // With no body left nothing is written.
        if (!bodies.empty()) WriteRopeElement(context, myTask->GetLevelContents(), bodies.front());
        return;
    }
    myBodies = ReadRopeElement(context, myTask->GetLevelContents());
}

CVector2<float> CDraggableBodies::GetRotateHandle() const
{
    const std::vector<b2Body*> bodies = Bodies();
    if (bodies.empty()) return CVector2<float>(0, 0);
    // A temporary body handle on the last living body does the calculation, so the rope's handle
    // sits at that end.
    return CDraggableBody(myTask, bodies.back()).GetRotateHandle();
}

// --- factory, picking, object files -------------------------------------------------

IDraggableInterface* CDraggableInterfaceFactory::CreateByType(int type)
{
    // Most handles start without an object and get it from reading. An unknown type gives null,
    // which CreateFromXml passes on.
    switch (type) {
    case IDraggableInterface::WALL_PIN:
        return new CDraggableWallPin(myTask, nullptr);
    case IDraggableInterface::COLLECTABLE: {
        // A star handle needs its star to exist already, so an empty one is appended first. The
        // old size is its index: with three stars the new one gets id 3. Without a task or a star
        // list there is nothing to append to.
        std::vector<CCollectable>* stars = myTask ? myTask->GetLevelContents().collectables : nullptr;
        if (!stars) return nullptr;
        CCollectable star;
        star.id = static_cast<int>(stars->size());
        stars->push_back(star);
        return new CDraggableCollectable(myTask, static_cast<unsigned>(star.id));
    }
    case IDraggableInterface::BODY:
        return new CDraggableBody(myTask, nullptr);
    case IDraggableInterface::FORCE_OBJECT:
        return new CDraggableForceObject(myTask, nullptr);
    case IDraggableInterface::USER_PIN:
        return new CDraggableUserPin(myTask, nullptr);
    case IDraggableInterface::EDITOR_SELECTION:
        return new CEditorSelection(myTask, this);
    case IDraggableInterface::ROPE:
        return new CDraggableBodies(myTask, std::vector<b2Body*>());
    default:
        return nullptr;
    }
}

IDraggableInterface* CDraggableInterfaceFactory::CreateFromXml(const kest::CXmlNode* element)
{
    int type = 0;
    // Type 0 is refused together with a missing or unreadable attribute, as both leave no class to
    // choose.
    if (!element || !kest::XmlReadAttribute(element, "type", type) || type == 0) return nullptr;
    IDraggableInterface* handle = CreateByType(type);
    if (!handle) return nullptr;
    kest::XmlNodeToValue(element, *handle);
    // Has to follow the reading, which fills the object that is added here. A handle that does not
    // derive from CDraggableBase skips the step.
    if (CDraggableBase* single = dynamic_cast<CDraggableBase*>(handle)) single->AddReadObject();
    return handle;
}

// Returns a new handle that the caller must delete, or null. The order of the tests decides what
// wins where things overlap: wall pins, user pins, force objects and stars come before bodies, so
// a pin on a body can still be grabbed.
IDraggableInterface* GetDraggableAt(IEditFront* task, const CVector2<float>& point, bool wholeObject)
{
    if (!task) return nullptr;
    if (CWallPin* pin = task->FindWallPinAt(point)) return new CDraggableWallPin(task, pin);
    if (CUserPin* pin = task->FindUserPinAt(point, 0)) return new CDraggableUserPin(task, pin);
    if (CForceObject* force = task->FindForceObjectAt(point)) return new CDraggableForceObject(task, force);
    const int star = task->FindCollectableIndexAt(point);
    // Zero is a valid index; only a negative one means that no star was found.
    if (star >= 0) return new CDraggableCollectable(task, static_cast<unsigned>(star));

    const float buffer = CGlobalOptions::GetSingletonPtr()->myGameplay->editorSelectionBuffer;
    for (b2Body* body : task->GetBodiesNear(point, wholeObject, buffer)) {
        const CQuilloGraphicsBridge* bridge = GetBridge(body);
        if (!bridge) continue;
        const std::string& id = bridge->myName;
        // A rope is several bodies whose bridges share one name, so the task's whole list is
        // searched, not only the bodies near the point.
        if (wholeObject && id.find("da_rope") != std::string::npos) {
            std::vector<b2Body*> rope;
            for (b2Body* other : task->GetBodies())
                if (GetBridge(other) && GetBridge(other)->myName == id) rope.push_back(other);
            return new CDraggableBodies(task, rope);
        }
        // For a part rather than a whole object, only "da_ball" and names starting with the nine
        // characters "da_rocket" count. Other bodies are passed over and the next one near the
        // point is tried.
        if (wholeObject || id == "da_ball" || id.compare(0, 9, "da_rocket") == 0) return new CDraggableBody(task, body);
    }
    return nullptr;
}

bool ExportObject(IEditFront* task, IDraggableInterface* handle, const std::string& name)
{
    if (!task || !handle) return false;
    // The name is checked before a path is built from it; a refused one leaves a warning and no
    // file.
    if (!kest::IsSafeRelativeName(name)) {
        Log().Warning() << "ExportObject() - refused file name: " << name << std::endl;
        return false;
    }
    const std::string path = kest::GetUserDataPath(name);
    if (path.empty()) return false;
    kest::CXmlNode* root = kest::XmlValueToNode(*handle, "Draggable");
    const bool written = kest::WriteXmlFile(root, path);
    // The tree belongs to this function and is freed whether or not the writing succeeded.
    kest::CXmlNode::FreeNode(root);
    return written;
}

bool ImportObject(IEditFront* task, const std::string& name, const CVector2<float>& point)
{
    if (!task) return false;
    if (!kest::IsSafeRelativeName(name)) {
        Log().Warning() << "ImportObject() - refused file name: " << name << std::endl;
        return false;
    }
    kest::CXmlNode* root = kest::XmlReadFile(kest::FindUserFile(name));
    // The object's parts (a rocket's thrust, its pin) would each leave an
    // undo state of their own: the caller records the whole object once.
    ILevelChangeListener* history = task->GetUndoHistory();
    // Must be undone by the second SetUndoHistory below. An early return added in between would
    // leave the task without its history.
    task->SetUndoHistory(nullptr);
    CDraggableInterfaceFactory factory(task);
    IDraggableInterface* handle = root ? factory.CreateFromXml(root) : nullptr;
    // Freed only after CreateFromXml, which reads the handle's contents out of these nodes.
    kest::CXmlNode::FreeNode(root);
    if (handle) {
        // The point is in physics units here, unlike for GetDraggableAt's handles, whose DragTo
        // takes pixels; hence the conversion. Only the handle is deleted afterwards: pins and
        // force objects were released to the task while reading.
        handle->DragTo(PhysicsToPixels(point));
        DeleteDraggable(handle);
    }
    task->SetUndoHistory(history);
    return handle != nullptr;
}

} // namespace quillo
