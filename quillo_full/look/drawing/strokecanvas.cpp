/*
 * Paints the stroke under the pen into one surface that outlives the strokes, and hands each
 * finished stroke out as a sprite of its own. BeginStroke lays two rectangles around the first
 * point, StrokeTo widens both and paints the segment, and FinishStroke cuts the tight one out of
 * the canvas, then hides and cleans the canvas. The coarse rectangle decides what the canvas
 * sprite shows. Without a BeginStroke, StrokeTo only notes the point and FinishStroke returns an
 * empty pointer.
 */
#include "quillo_full/look/drawing/strokecanvas.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"

#include <algorithm>
#include <cstdlib>

namespace quillo {

namespace {

const kest::CRect<int> IDLE_CLIP(0, 0, 1, 1);

// Keeps a cut-out at least one pixel wide; a stroke longer than the limit loses its right or
// bottom part, as the copy starts at the top left.
int SurfaceSide(int side) { return std::max(1, std::min(side, MAX_CANVAS_SIDE)); }

} // namespace

class CStrokeCanvas::Impl
{
public:
    explicit Impl(bool useCamera)
        : myBrushFile(CQuilloDrawingData::DEFAULT_BRUSH_FILE), myCanvasSurface(nullptr), myColor(55, 68, 223, 0),
          myLastPoint(0, 0), myStrokeInProgress(false), myUseCamera(useCamera), myCanvasZ(100), myStrokeZ(110)
    {
        LoadBrushFile(myBrush, myBrushFile);
        // A new buffer is clear already.
        myCanvasSurface = kest::Gfx::NewBuffer(CANVAS_W, CANVAS_H);
        // Each stroke step tells the screen layer the area it painted; the
        // upload of the canvas need not redraw all of it.
        myCanvasSurface->SetAttribute(kest::PIXEL_ATTRIBUTE_CHANGES_TOLD, kest::CAnyContainer(true));
        kest::CSprite* sprite = new kest::CSprite(myCanvasSurface);
        myCanvasSprite = kest::CSpritePtr(sprite);
        sprite->SetUseCamera(myUseCamera);
        sprite->SetLayer(myCanvasZ);
        sprite->SetKeepBackground(false);
        // Puts canvas pixel (50, 50) on screen point (0, 0), so StrokeTo can hand screen points to
        // the brush unshifted.
        sprite->MoveTo(-BORDER, -BORDER);
        sprite->SetClipRect(IDLE_CLIP);
        sprite->SetParent(kest::CScreenLayer::GetSingletonPtr());
    }

    // The brush paints only inside the stroke's bounds, which the dirty
    // rectangle mostly holds: the rest of the canvas is still clear.
    void CleanStrokeArea()
    {
        // The union is needed because the dirty rectangle grows by at most 50 pixels per side and
        // call, so a fast pen can get ahead of it. Pixels left behind would show up in a later
        // stroke.
        const kest::CRect<int> area = kest::UniteRects(myDirtyRect, myStrokeBounds);
        myCanvasSurface->Clean(kest::CRect<int>(area.x + BORDER, area.y + BORDER, area.w, area.h));
    }

    // During a running stroke this only lifts the pen to p: the next segment starts there, and
    // both rectangles and the brush's stroke state are kept.
    void BeginStroke(const CVector2<int>& p)
    {
        myLastPoint = p;
        if (myStrokeInProgress) return;
        const CVector2<int> half = myBrush.GetHalfExtent();
        myStrokeBounds = kest::CRect<int>(p.x - half.x, p.y - half.y, 2 * half.x, 2 * half.y);
        myDirtyRect = kest::CRect<int>(p.x - 100, p.y - 100, 200, 200);
        // The dirty rectangle ends at the canvas's right and bottom edges.
        const int right = CANVAS_W - BORDER;
        const int bottom = CANVAS_H - BORDER;
        // At p.x = 1000 the right edge is 1074, so the width becomes 1074 + 100 - 1000 = 174 and
        // the rectangle spans 900 to 1074.
        if (p.x + 100 > right) myDirtyRect.w = right + 100 - p.x;
        if (p.y + 100 > bottom) myDirtyRect.h = bottom + 100 - p.y;
        myCanvasSprite->SetClipRect(myDirtyRect);
        myBrush.ResetStroke();
        myStrokeInProgress = true;
    }

    void StrokeTo(const CVector2<int>& p)
    {
        if (myStrokeInProgress)
        {
            const CVector2<int> e = myBrush.GetExtent();
            Grow(myStrokeBounds.x, myStrokeBounds.w, p.x, e.x);
            Grow(myStrokeBounds.y, myStrokeBounds.h, p.y, e.y);
            GrowInSteps(myDirtyRect.x, myDirtyRect.w, p.x, e.x);
            GrowInSteps(myDirtyRect.y, myDirtyRect.h, p.y, e.y);
            if (myCanvasSprite->GetClipRect() != myDirtyRect) myCanvasSprite->SetClipRect(myDirtyRect);
            // Only the step's own area is drawn again, not all the canvas
            // shows: the brush's stamps would make the sprite dirty.
            const bool wasDirty = myCanvasSprite->IsDirty();
            kest::CBrush::DrawLine(myLastPoint, p, &myBrush, myCanvasSprite.Get());
            // The flag was read after the clip change, so a redraw asked for by a new clip
            // survives; only a mark left by DrawLine is dropped.
            if (!wasDirty) myCanvasSprite->ClearDirty();
            // Covers both ends with the brush around them. From x = 10 to 20 with an extent of 4
            // it starts at 6 and is 10 + 8 + 1 = 19 wide, up to pixel 24.
            const kest::CRect<int> step(std::min(myLastPoint.x, p.x) - e.x, std::min(myLastPoint.y, p.y) - e.y,
                                        std::abs(p.x - myLastPoint.x) + 2 * e.x + 1,
                                        std::abs(p.y - myLastPoint.y) + 2 * e.y + 1);
            const kest::CRect<int> shown = kest::IntersectRects(step, myDirtyRect);
            if (shown.w > 0 && shown.h > 0)
                kest::CScreenLayer::GetSingletonPtr()->AddDirtyArea(myCanvasSprite.Get(), shown);
        }
        myLastPoint = p;
    }

    kest::CSpritePtr FinishStroke()
    {
        if (!myStrokeInProgress) return kest::CSpritePtr();
        const kest::CRect<int>& b = myStrokeBounds;
        // A new buffer is clear already.
        kest::IPixel* surface = kest::Gfx::NewBuffer(SurfaceSide(b.w), SurfaceSide(b.h));
        myCanvasSurface->BlitTo(surface, kest::CRect<int>(b.x + BORDER, b.y + BORDER, surface->GetWidth(), surface->GetHeight()),
                                kest::CRect<int>(0, 0, surface->GetWidth(), surface->GetHeight()));
        kest::CSprite* stroke = new kest::CSprite();
        stroke->SetKeepBackground(false);
        stroke->SetImage(surface);
        stroke->MoveTo(b.x, b.y);
        stroke->SetLayer(myStrokeZ);
        stroke->SetParent(kest::CScreenLayer::GetSingletonPtr());

        myStrokeInProgress = false;
        // All the canvas showed lies within the stroke's bounds, where the
        // new sprite shows the same pixels from now on: nothing else of the
        // screen need be drawn again.
        const bool wasDirty = myCanvasSprite->IsDirty();
        myCanvasSprite->SetClipRect(IDLE_CLIP);
        if (!wasDirty) myCanvasSprite->ClearDirty();
        // Comes last: the pixels are copied by now, and the idle clip already hides the area being
        // wiped.
        CleanStrokeArea();
        return kest::CSpritePtr(stroke);
    }

    // The span [start, start + size) takes in value +- extent.
    static void Grow(int& start, int& size, int value, int extent)
    {
        // Pen at 100 with 10 around it is start 90, size 20. A value of 130 reaches 140, so the
        // size becomes 50.
        if (value + extent >= start + size) size = value + extent - start;
        if (start >= value - extent)
        {
            // The size is corrected from the old start, so it must change first. Going on from 90
            // to 140, a value of 60 adds 40 and moves the start to 50; the far end stays at 140.
            size += start + extent - value;
            start = value - extent;
        }
    }

    // The same by 50 pixels per side and call.
    static void GrowInSteps(int& start, int& size, int value, int extent)
    {
        if (value + extent >= start + size) size += BORDER;
        if (start >= value - extent)
        {
            // Growing the size along with the moved start keeps the far end where it was.
            size += BORDER;
            start -= BORDER;
        }
    }

    kest::CBrush myBrush;
    std::string myBrushFile;
    kest::CSpritePtr myCanvasSprite;
    kest::IPixel* myCanvasSurface;
    // The colour as the caller gave it, kept apart from the brush, which may hold another alpha.
    kest::CColor<unsigned char> myColor;
    CVector2<int> myLastPoint;
    kest::CRect<int> myDirtyRect;
    kest::CRect<int> myStrokeBounds;
    bool myStrokeInProgress;
    bool myUseCamera;
    int myCanvasZ;
    int myStrokeZ;
};

CStrokeCanvas::CStrokeCanvas(bool useCamera) : myImpl(new Impl(useCamera)) {}

CStrokeCanvas::~CStrokeCanvas() { delete myImpl; }

void CStrokeCanvas::BeginStroke(const CVector2<int>& point) { myImpl->BeginStroke(point); }
void CStrokeCanvas::StrokeTo(const CVector2<int>& point) { myImpl->StrokeTo(point); }
kest::CSpritePtr CStrokeCanvas::FinishStroke() { return myImpl->FinishStroke(); }

void CStrokeCanvas::SetColor(const kest::CColor<unsigned char>& color)
{
    myImpl->myColor = color;
    myImpl->myBrush.SetColor(color);
}

kest::CColor<unsigned char> CStrokeCanvas::GetColor() const { return myImpl->myColor; }
kest::CBrush& CStrokeCanvas::GetBrush() { return myImpl->myBrush; }
std::string CStrokeCanvas::GetBrushFile() const { return myImpl->myBrushFile; }

void CStrokeCanvas::SetBrushFile(const std::string& fileName)
{
    // With the same name the brush is not loaded again, so changes made through GetBrush stay.
    if (fileName == myImpl->myBrushFile) return;
    myImpl->myBrushFile = fileName;
    LoadBrushFile(myImpl->myBrush, fileName);
}

void CStrokeCanvas::SetCanvasZ(int z)
{
    myImpl->myCanvasZ = z;
    myImpl->myCanvasSprite->SetLayer(z);
}

// Read when a stroke is finished: a running stroke still gets the new layer, sprites already
// handed out keep theirs.
void CStrokeCanvas::SetStrokeZ(int z) { myImpl->myStrokeZ = z; }
bool CStrokeCanvas::IsStrokeInProgress() const { return myImpl->myStrokeInProgress; }
kest::CRect<int> CStrokeCanvas::GetDirtyRect() const { return myImpl->myDirtyRect; }
kest::CRect<int> CStrokeCanvas::GetStrokeBounds() const { return myImpl->myStrokeBounds; }
kest::CSprite* CStrokeCanvas::GetCanvasSprite() const { return myImpl->myCanvasSprite.Get(); }

} // namespace quillo
