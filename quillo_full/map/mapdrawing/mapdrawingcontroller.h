// The pen of the level map: the stroke being drawn (its world points and
// the live canvas that shows it under the pointer) and the eraser. The map
// view decides where a stroke may start and where the result goes; this
// only keeps the state. While disabled (the in-game menu is open over the
// map) every operation does nothing. Main thread only; made after the
// graphics factory is current.
#ifndef QUILLO_MAP_MAPDRAWING_MAPDRAWINGCONTROLLER_H
#define QUILLO_MAP_MAPDRAWING_MAPDRAWINGCONTROLLER_H

#include "quillo_full/look/drawing/strokecanvas.h"
#include "quillo_full/map/eraser/drawingeraser.h"
#include "quillo_full/play/stroke/mousepath.h"

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"

#include <memory>
#include <vector>

namespace quillo {

class CQuilloDrawingData;

class CMapDrawingController
{
public:
    CMapDrawingController();
    ~CMapDrawingController();

    void BeginStroke(const CVector2<int>& screen, const CVector2<float>& world);
    void StrokeTo(const CVector2<int>& screen, const CVector2<float>& world);
    // The finished stroke's sprite (the caller holds it); empty when no
    // stroke was in progress.
    kest::CSpritePtr FinishStroke();

    // The sprites the eraser paints on, the drawing it erases from (not
    // owned) and its working scale.
    void SetEraserTarget(const std::vector<kest::CSpritePtr>& sprites, CQuilloDrawingData* target, float scale);
    void BeginErase(const CVector2<float>& world);
    void EraseTo(const CVector2<float>& world);
    void EndErase();

    CMousePath myMousePath;
    std::unique_ptr<CStrokeCanvas> myCanvas;
    bool myStroking;
    bool myErasing;
    CDrawingEraser myEraser;
    bool myEnabled;

private:
    CMapDrawingController(const CMapDrawingController&) = delete;
    CMapDrawingController& operator=(const CMapDrawingController&) = delete;
};

} // namespace quillo

#endif
