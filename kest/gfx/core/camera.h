// ICamera: how drawing in world coordinates reaches the screen. Texture
// surfaces with the use-camera flag pass their quad through the current
// camera (GetCamera); the game's camera installs itself with SetCamera when it
// is made and clears the pointer when it goes. Without one, GetCamera installs
// the identity camera CCameraNull (made on first use, never deleted).
// Main thread only.
#ifndef KEST_GFX_CORE_CAMERA_H
#define KEST_GFX_CORE_CAMERA_H

#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"

namespace kest {

class ICamera
{
public:
    virtual ~ICamera() {}

    virtual bool IsNull() const = 0;
    // The rectangle and angle (radians) as seen through the camera.
    virtual void Transform(CRect<float>& resultRect, float& resultAngle, const CRect<float>& rect,
                           float angle) = 0;
    // Transforms the one-pixel box around the point and rounds its centre.
    virtual CVector2<int> TransformPoint(const CVector2<int>& point);
};

class CCameraNull : public ICamera
{
public:
    bool IsNull() const override { return true; }
    void Transform(CRect<float>& resultRect, float& resultAngle, const CRect<float>& rect,
                   float angle) override
    {
        resultRect = rect;
        resultAngle = angle;
    }
};

// The current camera; never null.
ICamera* GetCamera();
// Null clears it; not owned.
void SetCamera(ICamera* camera);
ICamera* GetNullCamera();

} // namespace kest

#endif
