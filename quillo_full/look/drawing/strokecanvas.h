// The live stroke canvas: while the player draws, the stroke under the pen is
// painted into one persistent surface the size of the screen plus 50 pixels
// on every side, and only the part around the stroke (the dirty rectangle,
// grown in steps of 50 pixels) is shown. A finished stroke is cut out of the
// canvas into a sprite of just its bounds, and the canvas is cleaned.
//
// Points are screen coordinates; screen point (x, y) is canvas pixel
// (x + 50, y + 50). The canvas owns its sprite; finished strokes belong to
// the caller. Made after the graphics factory is current. Main thread only.
#ifndef QUILLO_DRAWING_STROKECANVAS_H
#define QUILLO_DRAWING_STROKECANVAS_H

#include "kest/gfx/brush/brush.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"

#include <string>

namespace quillo {

class CStrokeCanvas
{
public:
    static constexpr int BORDER = 50;
    static constexpr int CANVAS_W = 1024 + 2 * BORDER;
    static constexpr int CANVAS_H = 768 + 2 * BORDER;

    // The mouse controller's canvas follows the camera, the level map's not.
    explicit CStrokeCanvas(bool useCamera);
    ~CStrokeCanvas();

    void BeginStroke(const CVector2<int>& point);
    void StrokeTo(const CVector2<int>& point);
    // The stroke as a new sprite (the caller owns it); empty without a stroke.
    kest::CSpritePtr FinishStroke();

    // Alpha 0 reaches the brush as 255.
    void SetColor(const kest::CColor<unsigned char>& color);
    kest::CColor<unsigned char> GetColor() const;
    kest::CBrush& GetBrush();
    std::string GetBrushFile() const;
    // Loads the brush when the name is new.
    void SetBrushFile(const std::string& fileName);
    void SetCanvasZ(int z);
    void SetStrokeZ(int z);

    // For the tests and the controller's own checks.
    bool IsStrokeInProgress() const;
    kest::CRect<int> GetDirtyRect() const;
    kest::CRect<int> GetStrokeBounds() const;
    kest::CSprite* GetCanvasSprite() const;

    class Impl;

private:
    CStrokeCanvas(const CStrokeCanvas&) = delete;
    CStrokeCanvas& operator=(const CStrokeCanvas&) = delete;

    Impl* myImpl;
};

} // namespace quillo

#endif
