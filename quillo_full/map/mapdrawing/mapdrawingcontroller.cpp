/*
 * Keeps a pen stroke and an erase stroke, each opened by its Begin call, fed by its To call and
 * closed by Finish or End; calls out of that order are ignored. The pen sends screen points to the
 * canvas and world points to myMousePath. SetEraserTarget() belongs before BeginErase(), and
 * ApplyToDrawing() runs once, when the erasing ends.
 */
#include "quillo_full/map/mapdrawing/mapdrawingcontroller.h"

namespace quillo {

// The map's canvas stays on the screen whatever the camera does.
CMapDrawingController::CMapDrawingController()
    : myCanvas(new CStrokeCanvas(false)), myStroking(false), myErasing(false), myEnabled(true)
{
}

CMapDrawingController::~CMapDrawingController() {}

void CMapDrawingController::BeginStroke(const CVector2<int>& screen, const CVector2<float>& world)
{
    if (!myEnabled || myStroking) return;
    myStroking = true;
    myMousePath.AddPoint(world);
    myCanvas->BeginStroke(screen);
}

void CMapDrawingController::StrokeTo(const CVector2<int>& screen, const CVector2<float>& world)
{
    if (!myEnabled || !myStroking) return;
    myCanvas->StrokeTo(screen);
    myMousePath.AddPoint(world);
}

kest::CSpritePtr CMapDrawingController::FinishStroke()
{
    if (!myEnabled || !myStroking) return kest::CSpritePtr();
    myStroking = false;
    // The world points are gone after this, so a caller that needs them must take them from
    // myMousePath before finishing.
    myMousePath.Clear();
    return myCanvas->FinishStroke();
}

void CMapDrawingController::SetEraserTarget(const std::vector<kest::CSpritePtr>& sprites, CQuilloDrawingData* target,
                                            float scale)
{
    if (!myEnabled) return;
    myEraser.mySprites = sprites;
    myEraser.myTarget = target;
    myEraser.myScale = scale;
}

void CMapDrawingController::BeginErase(const CVector2<float>& world)
{
    if (!myEnabled || myErasing) return;
    myErasing = true;
    // Without this the new stroke would carry on from the points of the last one.
    myEraser.myStroke.clear();
    // Twice: the first point only starts the stroke, the second paints.
    myEraser.EraseTo(world);
    myEraser.EraseTo(world);
}

void CMapDrawingController::EraseTo(const CVector2<float>& world)
{
    if (!myEnabled || !myErasing) return;
    myEraser.EraseTo(world);
}

void CMapDrawingController::EndErase()
{
    if (!myEnabled || !myErasing) return;
    myErasing = false;
    myEraser.ApplyToDrawing();
}

} // namespace quillo
