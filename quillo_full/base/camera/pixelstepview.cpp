/*
 * Compares camera views by where they place the screen's corners, and holds the camera on the last
 * shown view until the difference is a step or more. Follow measures the camera's view against the
 * kept one through ScreenShift, then keeps the new view or writes the old one back.
 */
#include "quillo_full/base/camera/pixelstepview.h"

#include "kest/utils/math/mat22.h"
#include "quillo_full/base/camera/camera.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

bool SameView(const SCameraView& a, const SCameraView& b)
{
    return a.angle == b.angle && a.scale == b.scale && a.offset.x == b.offset.x && a.offset.y == b.offset.y;
}

} // namespace

SCameraView GetCameraView(const CCamera& camera)
{
    SCameraView view;
    view.angle = camera.GetAngle();
    view.scale = camera.GetScale();
    view.offset = camera.GetOffset();
    return view;
}

void SetCameraView(CCamera& camera, const SCameraView& view)
{
    camera.SetAngle(view.angle);
    camera.SetScale(view.scale);
    camera.SetOffset(view.offset);
}

CVector2<float> ViewPoint(const SCameraView& view, const CVector2<float>& world)
{
    // Zoom and offset come before the turn, so the offset turns with the view. Offset (612, 384),
    // scale 1 and angle 0 put world (100, 100) at (200, 100).
    const CVector2<float> zoomed(view.offset.x + view.scale * (world.x - ScreenCentre.x),
                                 view.offset.y + view.scale * (world.y - ScreenCentre.y));
    return ScreenCentre + Mul(CMat22(view.angle), zoomed - ScreenCentre);
}

float ScreenShift(const SCameraView& a, const SCameraView& b)
{
    const CVector2<float> corners[] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}};
    float farthest = 0;
    for (const CVector2<float>& corner : corners)
    {
        const CVector2<float> d = ViewPoint(a, corner) - ViewPoint(b, corner);
        farthest = std::max(farthest, std::sqrt(d.x * d.x + d.y * d.y));
    }
    return farthest;
}

void CPixelStepView::Follow(CCamera& camera, bool exact)
{
    const SCameraView wanted = GetCameraView(camera);
    // Measured from the view last shown, not from the previous frame's, so that small moves add
    // up.
    if (!myHasShown || exact || ScreenShift(myShown, wanted) >= myStep)
    {
        myShown = wanted;
        myHasShown = true;
        return;
    }
    if (!SameView(myShown, wanted)) SetCameraView(camera, myShown);
}

} // namespace quillo
