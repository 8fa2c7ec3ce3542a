/*
 * Keeps a wall pin's three places in step: position in physics units, which the hit tests use,
 * screenPosition in whole pixels, and the sprite's centre. Dragging starts from the screen and
 * derives position; SetWorldPosition, SetSinglePoint and reading start from position and derive
 * the screen point. LoadPicture also records the file name that Serialize writes, while LoadSprite
 * changes only what is shown. PlaceSprite uses screenPosition as it stands, so callers set that
 * first. The joints list holds plain pointers, and no code here destroys a joint.
 */
#include "quillo_full/world/objects/wallpins.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/utils/filenames.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/objects/constantforce.h"
#include "quillo_full/world/bridge/graphicsbridge.h"

#include <algorithm>
#include <map>

namespace quillo {

namespace {

const GameplayOptions& Gameplay() { return *CGlobalOptions::GetSingletonPtr()->myGameplay; }
CCamera& Camera() { return *CCamera::GetSingletonPtr(); }

} // namespace

std::string WallPinSpriteFile(int number) { return "data/gfx/pin_0" + std::to_string(number) + ".xml"; }

// --- one wall pin ---------------------------------------------------------------------

CWallPin::CWallPin() : radius(Gameplay().wallPinInGameRadius) { LoadPicture(WallPinSpriteFile(kest::Random(2, 5))); }

// The picture is loaded before the drag so that DragTo has a sprite to centre; EndDrag then puts
// back the layer and the normal animation, leaving a pin at rest.
CWallPin::CWallPin(const CVector2<int>& screenPoint, int number) : radius(Gameplay().wallPinInGameRadius)
{
    LoadPicture(WallPinSpriteFile(number));
    DragTo(screenPoint);
    EndDrag();
}

CWallPin::~CWallPin()
{
    joints.clear();
    sprite = kest::CSpritePtr();
}

void CWallPin::LoadPicture(const std::string& file)
{
    pictureFile = file;
    if (file.empty())
        sprite = kest::CSpritePtr();
    else
        LoadSprite(file);
}

void CWallPin::LoadSprite(const std::string& file)
{
    sprite = kest::CSpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file));
}

void CWallPin::PlaceSprite()
{
    if (!sprite.Get()) return;
    sprite->PlayAnimation("normal");
    sprite->SetCenterPosition(screenPosition.x, screenPosition.y);
}

bool CWallPin::IsAt(const CVector2<float>& point, float extra) const
{
    // Compares squares, so no root is needed. With radius 0.5 and extra 0.5, a point 0.9 away hits
    // (1 > 0.81) and one exactly 1 away misses.
    return (radius + extra) * (radius + extra) > (point - position).LengthSquared();
}

bool CWallPin::IsAtScreen(const CVector2<int>& screenPoint) const
{
    return IsAt(Camera().WorldToPhysics(screenPoint), 0);
}

void CWallPin::DragTo(const CVector2<int>& screenPoint)
{
    // The layer is saved only on the first call of a drag; saving it again would store -10 as the
    // layer to return to.
    if (!dragging) {
        dragging = true;
        if (sprite.Get()) {
            sprite->PlayAnimation("on_drag");
            savedLayer = sprite->GetLayer();
            sprite->SetLayer(-10);
        }
    }
    if (sprite.Get()) sprite->SetCenterPosition(screenPoint.x, screenPoint.y);
    screenPosition = screenPoint;
    position = Camera().WorldToPhysics(screenPoint);
}

void CWallPin::EndDrag()
{
    // Without a drag there is no layer to put back: savedLayer would be stale or still -10000.
    if (!dragging) return;
    dragging = false;
    if (sprite.Get()) {
        sprite->PlayAnimation("normal");
        sprite->SetLayer(savedLayer);
    }
}

void CWallPin::SetWorldPosition(const CVector2<float>& point)
{
    position = point;
    screenPosition = Camera().PhysicsToWorld(point);
    if (sprite.Get()) sprite->SetCenterPosition(screenPosition.x, screenPosition.y);
}

void CWallPin::SetSinglePoint(bool single)
{
    singlePoint = single;
    screenPosition = Camera().PhysicsToWorld(position);
    if (single)
        LoadSprite(SINGLE_POINT_PIN_SPRITE);
    else
        sprite = kest::CSpritePtr();
    PlaceSprite();
}

void CWallPin::SetCrossSprite()
{
    // Shown where the pin is: a drag to its screen point would move it to
    // whole pixels.
    LoadSprite(CROSS_PIN_SPRITE);
    PlaceSprite();
}

void CWallPin::Serialize(kest::CXmlSerializeContext& context)
{
    // A copy, so that a name just read passes through DataFileNameOr before LoadPicture stores it.
    // An empty name leaves the pin without a sprite.
    std::string file = pictureFile;
    kest::XmlSerializeAttribute(context, file, "gfx_file");
    kest::XmlSerialize(context, position, "Position");
    kest::XmlSerialize(context, radius, "Radius");
    if (!context.IsReading()) return;
    if (!file.empty()) file = DataFileNameOr(file, "", "CWallPin::Serialize()");
    LoadPicture(file);
    joints.clear();
    dragging = false;
    screenPosition = Camera().PhysicsToWorld(position);
    PlaceSprite();
}

void CWallPin::ForgetJoint(const b2Joint* joint)
{
    // Compares addresses only, so the joint may already be destroyed.
    joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
}

} // namespace quillo
