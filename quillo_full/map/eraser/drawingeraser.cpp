/*
 * Grows a stroke point by point in EraseTo, which brushes the newest segment onto the sprites that
 * pass SegmentTouchesSprite. ApplyToDrawing later uses the collected points, so myTarget must be
 * set and the EraseTo calls made before it. For a turned sprite the hit test turns the box, while
 * the painting turns the segment back instead.
 */
#include "quillo_full/map/eraser/drawingeraser.h"

#include "kest/utils/math/geometry.h"
#include "kest/utils/math/math_utils.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"

#include <algorithm>
#include <cmath>

namespace quillo {

const char* const ERASER_BRUSH_FILE = "data/gfx/eraser_brush.xml";

namespace {

const float SCALE_EPSILON = 0.00001f;

CVector2<float> RotateAbout(CVector2<float> p, const CVector2<float>& centre, float angle)
{
    p.RotateAround(centre, angle);
    return p;
}

CVector2<float> Centre(const kest::CRect<int>& r)
{
    return CVector2<float>(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
}

} // namespace

// Takes the extremes of the four turned corners. For (100, 100, 40, 20) and a quarter turn, the
// corner offsets (±20, ±10) from the centre (120, 110) become (±10, ±20), giving (110, 90, 20,
// 40).
kest::CRect<int> RotatedRectBounds(const kest::CRect<int>& rect, float angle)
{
    const CVector2<float> centre = Centre(rect);
    const float x0 = static_cast<float>(rect.x), y0 = static_cast<float>(rect.y);
    const float x1 = x0 + rect.w, y1 = y0 + rect.h;
    const CVector2<float> corners[] = {CVector2<float>(x0, y0), CVector2<float>(x1, y0), CVector2<float>(x1, y1),
                                       CVector2<float>(x0, y1)};
    CVector2<float> low = RotateAbout(corners[0], centre, angle);
    CVector2<float> high = low;
    for (const CVector2<float>& corner : corners) {
        const CVector2<float> p = RotateAbout(corner, centre, angle);
        low = CVector2<float>(std::min(low.x, p.x), std::min(low.y, p.y));
        high = CVector2<float>(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    return kest::CRect<int>(static_cast<int>(low.x), static_cast<int>(low.y), static_cast<int>(high.x - low.x),
                            static_cast<int>(high.y - low.y));
}

CDrawingEraser::CDrawingEraser() : myTarget(nullptr), myRadius(5.0f), myScale(1.0f) { LoadBrush(); }

CDrawingEraser::~CDrawingEraser() {}

void CDrawingEraser::LoadBrush() { kest::XmlFileToValue(myBrush, ERASER_BRUSH_FILE, "Brush"); }

bool CDrawingEraser::SegmentTouchesSprite(const CVector2<float>& a, const CVector2<float>& b,
                                          const kest::CSpritePtr& sprite) const
{
    if (sprite.IsNull()) return false;
    kest::CRect<int> r = sprite->GetRect();
    const float angle = sprite->GetAngle();
    if (angle != 0) r = RotatedRectBounds(r, angle);
    const CVector2<float> scale = sprite->GetScale();
    r.w = static_cast<int>(r.w * scale.x);
    r.h = static_cast<int>(r.h * scale.y);
    // With radius 5, a plain 40 x 20 sprite at (100, 100) is tested as (95, 95) to (145, 125).
    const CVector2<float> low(r.x - myRadius, r.y - myRadius);
    const CVector2<float> high(r.x + r.w + myRadius, r.y + r.h + myRadius);
    return kest::LineIntersectsRect(a, b, low, high);
}

void CDrawingEraser::EraseTo(const CVector2<float>& point)
{
    const CVector2<float> previous = myStroke.empty() ? point + CVector2<float>(1, 1) : myStroke.back();
    // The made-up start of a new stroke is only about 1.4 away, so without the empty check a first
    // point would be dropped.
    if (!myStroke.empty() && (point - previous).LengthSquared() <= MIN_POINT_DISTANCE * MIN_POINT_DISTANCE) return;
    for (const kest::CSpritePtr& sprite : mySprites) {
        if (sprite.IsNull() || !SegmentTouchesSprite(previous, point, sprite)) continue;
        CVector2<float> from = previous;
        CVector2<float> to = point;
        const float angle = sprite->GetAngle();
        if (angle != 0) {
            const CVector2<float> centre = Centre(sprite->GetRect());
            // The brush draws into the unturned image, so the segment is turned by the opposite
            // angle about the same centre.
            from = RotateAbout(from, centre, -angle);
            to = RotateAbout(to, centre, -angle);
        }
        kest::CBrush::DrawLine(CVector2<int>(static_cast<int>(from.x), static_cast<int>(from.y)),
                               CVector2<int>(static_cast<int>(to.x), static_cast<int>(to.y)), &myBrush, sprite.Get());
    }
    // Kept even when no sprite was touched, so ApplyToDrawing gets the whole path.
    myStroke.push_back(point);
}

void CDrawingEraser::ApplyToDrawing()
{
    if (!myTarget || myTarget->IsEmpty() || myStroke.empty()) return;
    const CVector2<float> m = myTarget->GetMinPoint();
    const bool scaled = !kest::FloatEqual(myScale, 1.0f, SCALE_EPSILON);
    std::vector<CVector2<float> > path = myStroke;
    if (scaled) {
        myTarget->ScaleAround(CVector2<float>(myScale, myScale), m);
        // With scale 2 and m (100, 100), the point (100, 110) moves to (100, 120).
        for (CVector2<float>& p : path) p = m + (p - m) * myScale;
    }
    EraseDrawingAlongPath(myTarget, path, myRadius, APPLY_SPACING);
    // Uses the m read before erasing: the smallest point may have changed since, and scaling back
    // about another point would shift the drawing.
    if (scaled) myTarget->ScaleAround(CVector2<float>(1 / myScale, 1 / myScale), m);
    myStroke.clear();
    myTarget = nullptr;
}

// Since the stroke stays, a later EraseTo continues from its last point.
void CDrawingEraser::Clear()
{
    mySprites.clear();
    myTarget = nullptr;
}

} // namespace quillo
