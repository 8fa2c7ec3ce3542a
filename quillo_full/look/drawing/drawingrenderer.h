// The drawing renderer: turns drawings (drawingdata.h) into sprites painted
// with their brushes, either at once or gradually. A gradual drawing gets an
// empty sprite at once and a slow drawer, a fake thread of the main loop that
// moves a pen along the drawing's path in 25 ms steps, so the picture appears
// as if being drawn over a set time. A drawer that is stopped early (its
// drawing destroyed, StopAllSlowDrawers) draws the rest at once.
//
// Sprites made here come from the sprite pool, are children of the screen
// layer and belong to whoever takes the handle (or the raw pointer). Slow
// drawers belong to the fake-thread run. The live stroke canvas under the pen
// is in strokecanvas.h.
//
// Main thread only.
#ifndef QUILLO_DRAWING_DRAWINGRENDERER_H
#define QUILLO_DRAWING_DRAWINGRENDERER_H

#include "kest/gfx/brush/brush.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/tasks/fakethread.h"
#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace quillo {

class CQuilloDrawingData;

// Renderer settings, process-wide: CreateDrawing draws gradually while the
// animation is on (initially off, 1000 ms); slow drawers advance only while
// slow drawing is allowed (initially true).
void SetDrawingAnimation(bool on, unsigned durationMs);
bool IsDrawingAnimationOn();
unsigned GetDrawingAnimationDuration();
void SetSlowDrawingAllowed(bool allowed);
bool IsSlowDrawingAllowed();

// A sprite of the drawing (single or collection), at once or gradually as
// the settings say; an empty handle, with an error line, for null or an
// unknown drawing type. The second argument has no effect. A collection's
// members are moved by its pending offset in place, and the offset is then
// cleared, so building it again gives the same picture.
kest::CSpritePtr CreateDrawing(CQuilloDrawingData* drawing, int unused, float scale);

// A new cleaned sprite (raw, the caller owns it) covering the points plus the
// margin on every side, at most MAX_CANVAS_SIDE pixels a side, in layer 110
// of the screen layer; the brush takes the colour.
constexpr int MAX_CANVAS_SIDE = 4096;
kest::CSprite* CreateCanvasSprite(const std::vector<CVector2<float> >& points, kest::CBrush& brush,
                                  const kest::CColor<unsigned char>& color, int margin, float scale);
// Stamps the stamps (when there are any) or draws the polyline through the
// points (screen coordinates) onto the target with the brush as it is
// (colour and margin play no part). Returns the number of stamps, or of
// segments.
int StampPolyline(const std::vector<CVector2<float> >& points, const std::vector<CVector2<float> >& stamps,
                  kest::CBrush& brush, const kest::CColor<unsigned char>& color, int margin,
                  kest::CSprite* target);
// CreateCanvasSprite, then StampPolyline onto it. The caller owns it.
kest::CSprite* CreateStampedSprite(const std::vector<CVector2<float> >& points,
                                   const std::vector<CVector2<float> >& stamps, kest::CBrush& brush,
                                   const kest::CColor<unsigned char>& color, int margin, float scale);

// Starts a slow drawer of the drawing onto the target (nothing for an empty
// target or a drawing with neither points nor stamps). A path of length 0 or
// a duration of 0 is drawn at once.
void StartSlowDrawing(CQuilloDrawingData* drawing, unsigned durationMs, const kest::CSpritePtr& target);
// Stopped drawers draw their rest at once.
void StopSlowDrawersOf(const CQuilloDrawingData* drawing);
void StopAllSlowDrawers();
// True until the fake-thread run has deleted the last drawer.
bool AreSlowDrawersRunning();

// The brush from the file's root element "Brush"; false when none was read
// (the brush then keeps what it had).
bool LoadBrushFile(kest::CBrush& brush, const std::string& fileName);

class CSlowDrawer : public kest::CFakeThread
{
public:
    static constexpr int STEP_MS = 25;
    static constexpr int MAX_START_DELAY_MS = 650;

    // Joins the live list and starts; path relative to the target.
    CSlowDrawer(CQuilloDrawingData* drawing, const std::vector<CVector2<float> >& path,
                const kest::CSpritePtr& target, const kest::CBrush& brush, float speed, bool stampMode);
    ~CSlowDrawer() override;

    void Step() override;
    // Draws the rest at once and finishes; a second call does nothing.
    bool Stop() override;

    const CQuilloDrawingData* GetDrawing() const { return myDrawing; }
    float GetSpeed() const { return mySpeed; }
    int GetStartDelay() const { return myStartDelay; }
    bool IsStampMode() const { return myStampMode; }
    bool IsDone() const { return myNextIndex >= myPath.size(); }

    // The live drawers in creation order.
    static const std::vector<CSlowDrawer*>& GetLiveDrawers();

private:
    CSlowDrawer(const CSlowDrawer&) = delete;
    CSlowDrawer& operator=(const CSlowDrawer&) = delete;

    // A path position relative to the target, on the target.
    CVector2<int> OnTarget(const CVector2<float>& point) const;

    int myStartDelay;
    CQuilloDrawingData* myDrawing;
    std::vector<CVector2<float> > myPath;
    kest::CSpritePtr myTarget;
    std::size_t myNextIndex;
    CVector2<float> myPen;
    float mySpeed;
    kest::CBrush myBrush;
    bool myStampMode;
    // In stamp mode: whether the stamp under the pen has been set.
    bool myPenStamped;
};

} // namespace quillo

#endif
