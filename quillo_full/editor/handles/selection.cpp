/*
 * Treats a group of owned handles as one handle: each drag or turn goes to the members, and the
 * same change is applied to two cached points, the grip and the rotation point. AddDraggable and
 * the reading half of Serialize fill the group, then UpdateHandles derives the rotation point, the
 * resize flag and the sprites from it. IsNearRotateHandle comes before the first RotateByHandle of
 * a drag, because it stores the mouse position from which the angle is measured.
 */
#include "quillo_full/editor/handles/selection.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"

#include <cmath>

namespace quillo {

const char* const SELECTION_CENTER_SPRITE = "data/gfx/editor/center_point.xml";
const char* const SELECTION_ROTATION_SPRITE = "data/gfx/editor/rotation_point.xml";

namespace {

kest::CSpritePtr LoadSprite(const char* file)
{
    return kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

void CenterOn(const kest::CSpritePtr& sprite, const CVector2<float>& point)
{
    if (sprite.IsValid()) sprite->SetCenterPosition(point);
}

} // namespace

CEditorSelection::CEditorSelection(IEditFront* world, IDraggableInterfaceFactory* factory)
    : myWorld(world), myFactory(factory)
{
}

CEditorSelection::~CEditorSelection()
{
    // After a normal release the list is empty, so the loop below deletes nothing twice; false
    // leaves the members' highlights as they are.
    ReleaseDraggable(false);
    // Without a task the members could not be released above.
    for (IDraggableInterface* handle : myDraggables) DeleteDraggable(handle);
    myDraggables.clear();
    myCenterSprite = kest::CSpritePtr();
    myRotateSprite = kest::CSpritePtr();
}

bool CEditorSelection::IsSame(const IDraggableInterface* other) const
{
    (void)other;
    return false;
}

void CEditorSelection::AddDraggable(IDraggableInterface* handle)
{
    if (!handle) return;
    // The first member fixes the grip; later ones leave it where it is and are compared with the
    // group first.
    if (myDraggables.empty()) {
        myCenterPoint = handle->GetScreenPosition();
    } else if (Contains(handle)) {
        // Ownership passed with the call, so the duplicate is freed here and the caller must not
        // use it again.
        DeleteDraggable(handle);
        UpdateHandles();
        return;
    }
    myDraggables.push_back(handle);
    handle->SetHighlight(true);
    UpdateHandles();
}

bool CEditorSelection::Contains(const IDraggableInterface* handle) const
{
    if (!handle) return false;
    for (const IDraggableInterface* member : myDraggables)
        if (member->IsSame(handle)) return true;
    return false;
}

void CEditorSelection::UpdateHandles()
{
    if (myDraggables.empty()) {
        myCenterSprite = kest::CSpritePtr();
        myRotateSprite = kest::CSpritePtr();
        myResizable = false;
        return;
    }
    bool anyRotates = false;
    bool allResize = true;
    for (IDraggableInterface* member : myDraggables) {
        if (member->CanRotate()) {
            // The first member that can turn supplies the rotation point: with a wall pin, then a
            // body, it is the body's.
            if (!anyRotates) myRotatePoint = member->GetRotateHandle();
            anyRotates = true;
        }
        allResize = allResize && member->CanResize();
    }
    if (myCenterSprite.IsNull()) myCenterSprite = LoadSprite(SELECTION_CENTER_SPRITE);
    if (anyRotates && myRotateSprite.IsNull()) myRotateSprite = LoadSprite(SELECTION_ROTATION_SPRITE);
    if (!anyRotates) myRotateSprite = kest::CSpritePtr();
    // Once resizable, the selection stays so until it is emptied.
    if (allResize && anyRotates) myResizable = true;
    PlaceSprites();
}

void CEditorSelection::PlaceSprites()
{
    CenterOn(myCenterSprite, myCenterPoint);
    CenterOn(myRotateSprite, myRotatePoint);
}

void CEditorSelection::DragTo(const CVector2<float>& position)
{
    // From grip (512, 584) to (544, 648), each member is asked to move by (32, 64) from its own
    // position.
    const CVector2<float> delta = position - myCenterPoint;
    for (IDraggableInterface* member : myDraggables) member->DragBy(delta);
    myCenterPoint = position;
    myRotatePoint += delta;
    PlaceSprites();
}

void CEditorSelection::RotateAround(const CVector2<float>& centre, float angle)
{
    for (IDraggableInterface* member : myDraggables) member->RotateAround(centre, angle);
    myCenterPoint.RotateAround(centre, angle);
    myRotatePoint.RotateAround(centre, angle);
    PlaceSprites();
}

void CEditorSelection::Refresh()
{
    for (IDraggableInterface* member : myDraggables) member->Refresh();
}

bool CEditorSelection::IsNearRotateHandle(const CVector2<float>& mouse)
{
    myLastMousePosition = mouse;
    return (mouse - myRotatePoint).Length() < ROTATE_HANDLE_REACH;
}

void CEditorSelection::UpdateHover(const CVector2<float>& mouse)
{
    if (mouse.x == myLastMousePosition.x && mouse.y == myLastMousePosition.y) return;
    // This is also the reference of RotateByHandle, so a hover update between two steps of a drag
    // discards a turn still waiting.
    myLastMousePosition = mouse;
    if (myRotateSprite.IsNull()) return;
    myRotateSprite->PlayAnimation((mouse - myRotatePoint).Length() < ROTATE_HANDLE_REACH ? "mouse_over" : "mouse_out");
}

void CEditorSelection::RotateByHandle(const CVector2<float>& mouse)
{
    const CVector2<float> grip = GetScreenPosition();
    const CVector2<float> u = (mouse - grip).Normalize();
    const CVector2<float> v = (myLastMousePosition - grip).Normalize();
    const float angle = std::atan2(u.y, u.x) - std::atan2(v.y, v.x);
    if (std::fabs(angle) > MIN_ROTATION_STEP) {
        // The reference moves only with an applied turn: steps at 0.04 and 0.08 radians from the
        // start give one turn of 0.08.
        myLastMousePosition = mouse;
        RotateAround(GetScreenPosition(), angle);
    }
    // Runs even when the turn was too small, so the stretch follows the mouse at every step.
    if (myResizable)
        for (IDraggableInterface* member : myDraggables) member->ResizeBetween(GetScreenPosition(), mouse);
}

void CEditorSelection::ReleaseDraggable(bool unhighlight)
{
    if (!myWorld) {
        kest::CLog::GetSingletonPtr()->Error() << "CEditorSelection::ReleaseDraggable() - myPhysicsTask == NULL"
                                               << std::endl;
        return;
    }
    for (IDraggableInterface* member : myDraggables) {
        if (unhighlight) member->SetHighlight(false);
        DeleteDraggable(member);
    }
    myDraggables.clear();
    myCenterSprite = kest::CSpritePtr();
    myRotateSprite = kest::CSpritePtr();
    // UpdateHandles clears the flag only for an empty group, so without this a group read next
    // would inherit it.
    myResizable = false;
}

void CEditorSelection::Serialize(kest::CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        int type = GetDraggableType();
        kest::XmlSerializeAttribute(context, type, "type");
        kest::XmlWriteChild(context, myCenterPoint, "CenterPoint");
        kest::XmlWriteChild(context, myRotatePoint, "RotateSpritePoint");
        for (IDraggableInterface* member : myDraggables) kest::XmlWriteChild(context, *member, "Draggable");
        return;
    }
    const kest::CXmlNode* node = context.GetCurrentNode();
    if (node) {
        kest::XmlNodeToValue(kest::XmlFindChild(node, "CenterPoint"), myCenterPoint);
        kest::XmlNodeToValue(kest::XmlFindChild(node, "RotateSpritePoint"), myRotatePoint);
    }
    // The old members go before new ones are pushed, and the points just read survive because a
    // release does not touch them.
    ReleaseDraggable(false);
    if (node && myFactory) {
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (child->GetName() != "Draggable") continue;
            // Pushed directly, since AddDraggable would replace the centre point just read with
            // the first member's position.
            if (IDraggableInterface* member = myFactory->CreateFromXml(child)) myDraggables.push_back(member);
        }
    }
    // Replaces the rotation point read from the file if a member can turn.
    UpdateHandles();
}

} // namespace quillo
