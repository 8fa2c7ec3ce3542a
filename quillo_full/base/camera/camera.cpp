/*
 * Converts points and rectangles between physics units, world pixels and the screen. The physics
 * conversions use only the fixed origin and scale. The setters change the view held in the
 * transformer, which the constructor registers with the engine; Transform and the view's point
 * conversions read those same fields, so a setter affects them all from the next call on.
 */
#include "quillo_full/base/camera/camera.h"

#include <algorithm>
#include <cmath>

namespace quillo {

const CVector2<float> ScreenCentre(1024.0f * 0.5f, 768.0f * 0.5f);

namespace {

// Truncated to whole pixels. Not a number or infinity gives 0 and what is
// beyond any screen is held at a billion either way, so the conversion (and
// adding an origin after it) stays defined.
inline int TruncToPixels(float value)
{
    if (!std::isfinite(value)) return 0;
    // PhysicsToWorld adds two such results, and 2 billion still fits a 32-bit int.
    const float limit = 1e9f;
    return static_cast<int>(std::trunc(std::max(-limit, std::min(limit, value))));
}

} // namespace

// Offset equal to the centre and zoom 1 leave pixels where they are. SetAngle(0) returns early on
// a new camera, so the default myRotation has to mean no turn.
CCamera::CCameraTransformer::CCameraTransformer()
    : myAngle(0.0f), myRotation(), myZoom(1.0f, 1.0f), myCentre(ScreenCentre),
      myOffset(512.0f, 384.0f)
{
}

void CCamera::CCameraTransformer::Transform(kest::CRect<float>& resultRect, float& resultAngle,
                                            const kest::CRect<float>& rect, float angle)
{
    const CVector2<float> centre(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
    // At zoom 2 and the default offset, a centre at x 612 goes to 512 + 2 * 100 = 712. The turn
    // comes afterwards and about myCentre, so a moved offset is turned as well.
    const CVector2<float> zoomed(myOffset.x + myZoom.x * (centre.x - myCentre.x),
                                 myOffset.y + myZoom.y * (centre.y - myCentre.y));
    const CVector2<float> turned = myCentre + Mul(myRotation, zoomed - myCentre);
    resultRect.w = rect.w * myZoom.x;
    resultRect.h = rect.h * myZoom.y;
    resultRect.x = turned.x - resultRect.w * 0.5f;
    resultRect.y = turned.y - resultRect.h * 0.5f;
    resultAngle = myAngle + angle;
}

CVector2<int> CCamera::CCameraTransformer::TransformPoint(const CVector2<int>& point)
{
    const CVector2<float> world = CCamera::GetSingletonPtr()->ScreenToWorld(point);
    return CVector2<int>(TruncToPixels(world.x + 0.5f),
                         TruncToPixels(world.y + 0.5f));
}

//-----------------------------------------------------------------------------

CCamera::CCamera()
    : myPhysicsOrigin(512.0f, 584.0f), myPixelsPerUnit(32.0f, 32.0f),
      myTransformer(new CCameraTransformer)
{
    kest::SetCamera(myTransformer);
}

CCamera::~CCamera()
{
    // Another camera may have been set since, and that one stays. Clearing comes before the delete
    // so that the engine keeps no dangling pointer.
    if (kest::GetCamera() == myTransformer) kest::SetCamera(nullptr);
    delete myTransformer;
    myTransformer = nullptr;
}

CVector2<int> CCamera::PhysicsToWorld(const CVector2<float>& physics) const
{
    // Truncation is towards 0: physics x -0.05 gives -1.6, cut to -1, and so 511, where truncating
    // the sum 510.4 would give 510.
    return CVector2<int>(
        TruncToPixels(myPixelsPerUnit.x * physics.x) + TruncToPixels(myPhysicsOrigin.x),
        TruncToPixels(myPixelsPerUnit.y * physics.y) + TruncToPixels(myPhysicsOrigin.y));
}

CVector2<float> CCamera::WorldToPhysics(const CVector2<int>& world) const
{
    return PixelsToPhysics(CVector2<float>(static_cast<float>(world.x), static_cast<float>(world.y)));
}

CVector2<float> CCamera::PhysicsToPixels(const CVector2<float>& physics) const
{
    return CVector2<float>(myPixelsPerUnit.x * physics.x + myPhysicsOrigin.x,
                           myPixelsPerUnit.y * physics.y + myPhysicsOrigin.y);
}

CVector2<float> CCamera::PixelsToPhysics(const CVector2<float>& pixels) const
{
    return CVector2<float>((pixels.x - myPhysicsOrigin.x) / myPixelsPerUnit.x,
                           (pixels.y - myPhysicsOrigin.y) / myPixelsPerUnit.y);
}

CVector2<int> CCamera::ScaleToPixels(const CVector2<float>& size) const
{
    return CVector2<int>(TruncToPixels(size.x * myPixelsPerUnit.x + 0.5f),
                         TruncToPixels(size.y * myPixelsPerUnit.y + 0.5f));
}

void CCamera::SetAngle(float angle)
{
    if (angle == myTransformer->myAngle) return;
    // Both fields must change together, since Transform turns positions by myRotation and adds
    // myAngle to the sprite's own angle.
    myTransformer->myAngle = angle;
    myTransformer->myRotation = CMat22(angle);
}

float CCamera::GetAngle() const { return myTransformer->myAngle; }

void CCamera::SetScale(float scale) { myTransformer->myZoom = CVector2<float>(scale, scale); }

float CCamera::GetScale() const { return myTransformer->myZoom.x; }

void CCamera::SetOffset(const CVector2<float>& offset) { myTransformer->myOffset = offset; }

CVector2<float> CCamera::GetOffset() const { return myTransformer->myOffset; }

CVector2<float> CCamera::ScreenToWorld(const CVector2<int>& screen) const
{
    const CCameraTransformer& view = *myTransformer;
    const CVector2<float> s(static_cast<float>(screen.x), static_cast<float>(screen.y));
    // Both zoom factors must be non-zero, as they divide below. At zoom 2 with no turn and the
    // default offset, screen x 712 gives 512 + 200 / 2 = 612.
    const CVector2<float> unturned = Mul(view.myRotation.Invert(), s - view.myOffset);
    return CVector2<float>(view.myCentre.x + unturned.x / view.myZoom.x,
                           view.myCentre.y + unturned.y / view.myZoom.y);
}

CVector2<float> CCamera::PanZoomPoint(const CVector2<float>& point) const
{
    const CCameraTransformer& view = *myTransformer;
    // With offset x 612 and zoom 1, x 512 goes to 412, where Transform would give 612.
    return CVector2<float>((point.x - view.myOffset.x) * view.myZoom.x + view.myCentre.x,
                           (point.y - view.myOffset.y) * view.myZoom.y + view.myCentre.y);
}

CVector2<float> CCamera::WorldToScreen(const CVector2<float>& world) const
{
    const CCameraTransformer& view = *myTransformer;
    const CVector2<float> unturned((world.x - view.myCentre.x) * view.myZoom.x,
                                   (world.y - view.myCentre.y) * view.myZoom.y);
    return view.myOffset + Mul(view.myRotation, unturned);
}

} // namespace quillo
