// A slow camera drift shown in steps of a given size. A drift over many
// seconds moves the view by a small fraction of a pixel each frame, and each
// such move makes the screen draw a whole frame. CPixelStepView keeps the
// view the screen last showed and puts it back on the camera while the view
// wanted would shift no point of the screen by a step: the drift is drawn
// only in the frames where it shows. Main thread only.
#ifndef QUILLO_CAMERA_PIXELSTEPVIEW_H
#define QUILLO_CAMERA_PIXELSTEPVIEW_H

#include "kest/utils/math/vector2.h"

namespace quillo {

class CCamera;

struct SCameraView
{
    float angle = 0;
    float scale = 1;
    CVector2<float> offset{512, 384};
};

SCameraView GetCameraView(const CCamera& camera);
void SetCameraView(CCamera& camera, const SCameraView& view);
// Where the view draws a world point on the screen (as the camera's
// transformer places a sprite's centre).
CVector2<float> ViewPoint(const SCameraView& view, const CVector2<float>& world);
// How far the farthest point of the 1024 x 768 screen lies between the two
// views, in pixels. The mapping is affine, so a corner moves farthest.
float ScreenShift(const SCameraView& a, const SCameraView& b);

class CPixelStepView
{
public:
    // The smallest move shown, in pixels.
    explicit CPixelStepView(float step) : myStep(step) {}

    // The camera as the drift left it is kept when it shows a move of a
    // step or more (or when exact: the drift's last step lands where it
    // should); else the view shown before is put back.
    void Follow(CCamera& camera, bool exact);
    // The next Follow takes the camera as it is.
    void Forget() { myHasShown = false; }
    bool HasShown() const { return myHasShown; }
    const SCameraView& GetShown() const { return myShown; }

private:
    float myStep;
    SCameraView myShown;
    bool myHasShown = false;
};

} // namespace quillo

#endif
