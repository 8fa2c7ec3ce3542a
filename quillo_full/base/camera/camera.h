// CCamera: the game's three coordinate spaces. Physics units map to world
// pixels (the virtual 1024 x 768 screen) by a fixed origin and scale; world
// pixels reach the screen through the view (offset, zoom, angle) of the
// transformer, which is the engine's current camera (kest::GetCamera) for as
// long as the camera lives.
//
// The inverse mappings are the game's own and are kept as they are:
// ScreenToWorld undoes the rotation about the offset, not about the screen
// centre, and PanZoomPoint shifts the other way from Transform; both agree
// with Transform only in the default view.
//
// Made on first use of the accessor; main thread only.
#ifndef QUILLO_CAMERA_CAMERA_H
#define QUILLO_CAMERA_CAMERA_H

#include "kest/designpatterns/singleton.h"
#include "kest/gfx/core/camera.h"
#include "kest/utils/math/mat22.h"
#include "kest/utils/math/vector2.h"

namespace quillo {

// Half the virtual screen, (512, 384): the centre the view zooms and turns
// about.
extern const CVector2<float> ScreenCentre;

class CCamera : public kest::CStaticSingleton<CCamera>
{
public:
    class CCameraTransformer : public kest::ICamera
    {
    public:
        CCameraTransformer();

        bool IsNull() const override { return false; }
        void Transform(kest::CRect<float>& resultRect, float& resultAngle,
                       const kest::CRect<float>& rect, float angle) override;
        // ScreenToWorld of the point, each coordinate rounded half up.
        CVector2<int> TransformPoint(const CVector2<int>& point) override;

        float myAngle;
        CMat22 myRotation;
        CVector2<float> myZoom;
        CVector2<float> myCentre;
        CVector2<float> myOffset;
    };

    ~CCamera() override;

    // Each product is truncated before the origin is added.
    CVector2<int> PhysicsToWorld(const CVector2<float>& physics) const;
    CVector2<float> WorldToPhysics(const CVector2<int>& world) const;
    // The same without whole pixels: the one rule between world pixels and
    // physics units.
    CVector2<float> PhysicsToPixels(const CVector2<float>& physics) const;
    CVector2<float> PixelsToPhysics(const CVector2<float>& pixels) const;
    // Rounded half up per axis.
    CVector2<int> ScaleToPixels(const CVector2<float>& size) const;
    const CVector2<float>& GetPixelsPerUnit() const { return myPixelsPerUnit; }
    const CVector2<float>& GetPhysicsOrigin() const { return myPhysicsOrigin; }

    void SetAngle(float angle);
    float GetAngle() const;
    // Both zoom factors.
    void SetScale(float scale);
    // The x zoom factor.
    float GetScale() const;
    void SetOffset(const CVector2<float>& offset);
    CVector2<float> GetOffset() const;

    CVector2<float> ScreenToWorld(const CVector2<int>& screen) const;
    CVector2<float> PanZoomPoint(const CVector2<float>& point) const;
    // Undoes ScreenToWorld exactly, in every view: where a point the
    // pointer gave in world pixels was on the screen.
    CVector2<float> WorldToScreen(const CVector2<float>& world) const;

    // Owned by the camera.
    CCameraTransformer* GetTransformer() const { return myTransformer; }

private:
    friend class kest::CStaticSingleton<CCamera>;
    CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    CVector2<float> myPhysicsOrigin;
    CVector2<float> myPixelsPerUnit;
    CCameraTransformer* myTransformer;
};

} // namespace quillo

#endif
