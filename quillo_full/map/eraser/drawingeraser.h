// Erasing hand-drawn lines with the mouse, in two layers: while the mouse
// moves, the erase stroke is painted with the eraser brush straight onto the
// sprites that show the drawings, so the lines vanish at once; when the
// stroke ends, ApplyToDrawing erases the stroke from the drawing data. The
// owner (the editor's mouse controller, the level map's drawing input)
// chooses the sprites, the target drawing and the working scale. Main
// thread only.
#ifndef QUILLO_MAP_ERASER_DRAWINGERASER_H
#define QUILLO_MAP_ERASER_DRAWINGERASER_H

#include "kest/gfx/brush/brush.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/rect.h"
#include "kest/utils/math/vector2.h"

#include <vector>

namespace quillo {

class CQuilloDrawingData;

extern const char* const ERASER_BRUSH_FILE;   // "data/gfx/eraser_brush.xml"

// The axis-aligned bounds of the rectangle turned about its centre by the
// angle (radians), truncated to whole pixels.
kest::CRect<int> RotatedRectBounds(const kest::CRect<int>& rect, float angle);

class CDrawingEraser
{
public:
    static constexpr float MIN_POINT_DISTANCE = 2.0f;
    static constexpr float APPLY_SPACING = 2.0f;

    // Radius 5, scale 1, the brush read from ERASER_BRUSH_FILE (the default
    // brush when it cannot be read).
    CDrawingEraser();
    ~CDrawingEraser();

    // Paints from the last stroke point (a new stroke: from point + (1, 1))
    // and appends the point; points within 2.0 of the last are dropped.
    void EraseTo(const CVector2<float>& point);
    // Erases the stroke from the target, then empties the stroke and forgets
    // the target. Without a target, with an empty target or without points
    // nothing changes.
    void ApplyToDrawing();
    // Forgets the sprites and the target; the stroke stays.
    void Clear();
    // The coarse test before painting: the segment against the sprite's
    // (turned, scaled) bounds widened by the radius.
    bool SegmentTouchesSprite(const CVector2<float>& a, const CVector2<float>& b, const kest::CSpritePtr& sprite) const;

    // Set by the owner.
    std::vector<kest::CSpritePtr> mySprites;
    std::vector<CVector2<float> > myStroke;
    CQuilloDrawingData* myTarget;   // not owned
    float myRadius;
    kest::CBrush myBrush;
    float myScale;

private:
    CDrawingEraser(const CDrawingEraser&) = delete;
    CDrawingEraser& operator=(const CDrawingEraser&) = delete;

    void LoadBrush();
};

} // namespace quillo

#endif
