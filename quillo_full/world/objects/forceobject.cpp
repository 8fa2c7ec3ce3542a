/*
 * Keeps a force arrow's tail and direction, and matches an editor sprite to them. The direction
 * carries both heading and strength, so moving, turning or resizing the arrow changes these
 * vectors first and the sprite afterwards. UpdateSprite sets the sprite's angle and centre, and
 * loads a picture only when there is none. Code that needs another size must therefore clear or
 * replace the sprite itself.
 */
#include "quillo_full/world/objects/forceobject.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/world/model/worldmode.h"

#include <cmath>
#include <utility>

namespace quillo {

namespace {

const char* const DEFAULT_ARROW = "data/gfx/forcearrow.xml";

float AngleOf(const CVector2<float>& v)
{
    const CVector2<float> unit = v.Normalize();
    return std::atan2(unit.y, unit.x);
}

} // namespace

CForceObject::CForceObject() : myDirection(0, -5), myPosition(0, 0)
{
    // The default arrow leaves mySpriteFile empty, so the first SetStrength finds a different name
    // and loads a sized arrow.
    if (IsEditorModeSet()) mySprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(DEFAULT_ARROW);
    UpdateSprite();
}

CForceObject::~CForceObject() { Release(); }

void CForceObject::Release()
{
    mySpriteFile.clear();
    mySprite = nullptr;
}

void CForceObject::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerialize(context, myPosition, "ForcePosition");
    kest::XmlSerialize(context, myDirection, "ForceDirection");
    if (context.IsReading()) {
        // Dropping the old sprite makes UpdateSprite choose the size again; otherwise the arrow
        // would keep the picture of its former strength.
        mySprite = nullptr;
        UpdateSprite();
    }
}

std::string CForceObject::ArrowFileForLength(float strength)
{
    // Single-precision steps, as the sizes were chosen.
    const float scaled = strength * 40.0f;
    // A strength of 5 gives 200, less 10 is 190; the first bound above that is 200, the fifth, so
    // arrow 05 is chosen.
    const float a = scaled - 10.0f;
    static const float bounds[] = {117, 137, 159, 178, 200, 217, 236, 252, 270};
    for (int i = 0; i < 9; ++i)
        if (a < bounds[i]) return "data/gfx/forcearrow_0" + std::to_string(i + 1) + ".xml";
    return "data/gfx/forcearrow_10.xml";
}

void CForceObject::UpdateSprite()
{
    if (IsEditorModeSet() && mySprite.IsNull()) {
        mySpriteFile = ArrowFileForLength(myDirection.Length());
        mySprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(mySpriteFile);
    }
    if (mySprite.IsNull()) return;
    mySprite->SetAngle(AngleOf(myDirection));
    const CVector2<int> at = GetScreenPositionInt();
    mySprite->SetCenterPosition(at.x, at.y);
}

CVector2<float> CForceObject::GetScreenPosition() const
{
    return CCamera::GetSingletonPtr()->PhysicsToPixels(myPosition);
}

CVector2<int> CForceObject::GetScreenPositionInt() const
{
    return CCamera::GetSingletonPtr()->PhysicsToWorld(myPosition);
}

CVector2<float> CForceObject::GetRotateHandle() const { return GetScreenPosition() + 40.0f * myDirection; }

void CForceObject::SetPosition(const CVector2<float>& position)
{
    myPosition = position;
    UpdateSprite();
}

void CForceObject::RotateAround(float angle, const CVector2<float>& centre)
{
    // The head is turned as a point of its own, so the difference afterwards is the direction
    // turned by the same angle with its length kept.
    CVector2<float> head = myPosition + myDirection;
    myPosition.RotateAround(centre, angle);
    head.RotateAround(centre, angle);
    myDirection = head - myPosition;
    UpdateSprite();
}

void CForceObject::SetStrength(float length)
{
    if (mySprite.IsNull()) return;
    const float strength = length / 40.0f;
    myDirection = myDirection.Normalize() * strength;
    const std::string file = ArrowFileForLength(strength);
    // Angle and centre do not depend on the length, so a change within the same size needs no
    // sprite update.
    if (file == mySpriteFile) return;
    mySpriteFile = file;
    mySprite = kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(file);
    UpdateSprite();
}

bool CForceObject::HitTest(const CVector2<float>& point) const
{
    const float length = myDirection.Length();
    CVector2<float> low(myPosition.x, myPosition.y - 0.5f), high(myPosition.x + length, myPosition.y + 0.5f);
    if (low.x > high.x) std::swap(low.x, high.x);
    CVector2<float> turned = point;
    // Turning the point back about the tail lays the arrow along the x axis, where a plain
    // rectangle test is enough. For a tail at (0, 0) and direction (0, -5), the point (0, -3)
    // becomes (3, 0), inside 0 to 5 and half a unit either side.
    turned.RotateAround(myPosition, -AngleOf(myDirection));
    return PointInRect(turned, low, high);
}

} // namespace quillo
