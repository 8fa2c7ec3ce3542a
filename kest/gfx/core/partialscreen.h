// Redrawing only what changed. A screen surface that keeps its back buffer
// from frame to frame offers IPartialScreen: the root screen layer then
// measures where the changed sprites were and are, redraws only those areas
// (each one cleared and drawn with a scissor, every sprite that meets it from
// the back to the front) and the frame presents only them. Whole frames are
// still drawn after a camera move, a mode change or anything else that
// changes the picture behind the sprites' backs.
//
// Areas are in the internal screen's coordinates (1024 x 768), after the
// camera. CDirtyRegion gathers them into a few rectangles.
//
// Main thread only.
#ifndef KEST_GFX_CORE_PARTIALSCREEN_H
#define KEST_GFX_CORE_PARTIALSCREEN_H

#include "kest/utils/math/rect.h"

#include <vector>

namespace kest {

class IPartialScreen
{
public:
    virtual ~IPartialScreen() {}
    // False when the device cannot keep or present parts of its frame: then
    // every frame is drawn whole.
    virtual bool CanDrawPartially() const = 0;
    // While measuring, blits into the screen draw nothing and only count
    // towards the drawn bounds.
    virtual void SetMeasuring(bool measuring) = 0;
    // The area every blit since the last call may have touched (empty when
    // none), and a fresh start.
    virtual CRect<int> TakeDrawnBounds() = 0;
    // From now on the frame is partial: blits land inside the area only,
    // which is cleared first; the frame presents the areas begun since its
    // start and nothing else.
    virtual void BeginArea(const CRect<int>& area) = 0;
    // Back to drawing over the whole screen (the frame stays partial).
    virtual void EndAreas() = 0;
    // A copy of the frame as drawn so far, to begin later whole frames with:
    // the root layer keeps what lies behind the sprites that change while
    // nothing there does (a paused level under its menu). One copy; false
    // where the screen cannot keep one.
    virtual bool KeepBackdrop() { return false; }
    // Begins a whole frame with the copy in place of a cleared screen; false,
    // nothing done, without a copy of the screen's present size.
    virtual bool PutBackdrop() { return false; }
};

// The bounds bookkeeping of a screen surface: its blits call NoteDrawn and,
// while measuring, draw nothing.
class CPartialScreenBase : public IPartialScreen
{
public:
    void SetMeasuring(bool measuring) override { myMeasuring = measuring; }
    CRect<int> TakeDrawnBounds() override;

    bool IsMeasuring() const { return myMeasuring; }
    // A blit into the screen covers the area (internal coordinates).
    void NoteDrawn(const CRect<int>& bounds);

private:
    bool myMeasuring = false;
    CRect<int> myDrawnBounds;
};

// False turns partial frames off for the process (KEST_WHOLE_FRAMES=1 in
// the environment does so at start): for comparisons and benchmarks.
void SetPartialFramesAllowed(bool allowed);
bool GetPartialFramesAllowed();

// The smallest whole-pixel rectangle that holds the points, grown by a
// pixel on each side (filtering may reach a pixel beyond a quad's edge).
CRect<int> BoundsOfPoints(const float* xs, const float* ys, int count);
// The rectangle that holds both (an empty one adds nothing).
CRect<int> UniteRects(const CRect<int>& a, const CRect<int>& b);

// A few rectangles covering every area added: one that meets or lies close
// to another is merged with it, and past the limit the two whose union
// wastes least are merged.
class CDirtyRegion
{
public:
    explicit CDirtyRegion(int maxRects = 12) : myMaxRects(maxRects) {}

    // Cut to the bounds given to SetBounds (when set); empty areas add nothing.
    void Add(const CRect<int>& area);
    void SetBounds(const CRect<int>& bounds) { myBounds = bounds; }
    void Clear() { myRects.clear(); }
    bool IsEmpty() const { return myRects.empty(); }
    const std::vector<CRect<int> >& GetRects() const { return myRects; }
    // Sum of the rectangles' areas (overlaps counted twice).
    long long GetArea() const;

private:
    void MergeAround(std::size_t index);

    std::vector<CRect<int> > myRects;
    CRect<int> myBounds;
    int myMaxRects;
};

} // namespace kest

#endif
