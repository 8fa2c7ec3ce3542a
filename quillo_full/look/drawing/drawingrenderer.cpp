/*
 * Paints strokes into sprites with brushes, in one go or step by step. CreateDrawing picks by
 * drawing type and by the animation setting; both ways size a transparent canvas from the points,
 * then either stamp it through StampPolyline or hand it to a CSlowDrawer. Each drawer copies its
 * path and brush, registers in one shared list and advances in Step until Stop paints the
 * remainder and lets the sprite go. The list is how drawers are found when a drawing dies or
 * everything must finish. Brushes have to be loaded before a canvas is made, because the brush
 * radius is its margin.
 */
#include "quillo_full/look/drawing/drawingrenderer.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/utils/log/log.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/drawing/drawingdata.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

// Read when a drawing is built, so changing the animation settings leaves running drawers at the
// speed they started with.
bool theAnimationOn = false;
unsigned theAnimationDuration = 1000;
// Checked in each Step: switching it off pauses running drawers, which go on from the same place
// later. Stop ignores it and still paints the rest.
bool theSlowDrawingAllowed = true;

std::vector<CSlowDrawer*>& LiveDrawers()
{
    // Built on first use and filled with plain pointers that own nothing: the drawer's constructor
    // adds itself and its destructor takes itself out.
    static std::vector<CSlowDrawer*> drawers;
    return drawers;
}

// Coordinates far outside any level (a drawing file may hold anything) are
// cut before they become ints, so that no stroke walks millions of stamps.
const float FAR_AWAY = 100000.0f;

int Trunc(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, ends here too and never
    // reaches the cast. Otherwise the fraction is cut toward zero: 7.9 gives 7 and -7.9 gives -7.
    if (!(value > -FAR_AWAY)) return -static_cast<int>(FAR_AWAY);
    if (value > FAR_AWAY) return static_cast<int>(FAR_AWAY);
    return static_cast<int>(std::trunc(value));
}

CVector2<int> Trunc(const CVector2<float>& point) { return CVector2<int>(Trunc(point.x), Trunc(point.y)); }

int CanvasSide(float extent, float scale, int margin)
{
    // Side in buffer pixels: an extent of 100 at scale 2 with margin 8 gives 50 + 16 = 66. NaN and
    // negative sides fall to 1, so a buffer is never asked for with a side of zero or less.
    const float side = std::trunc(extent / scale) + 2.0f * static_cast<float>(margin);
    if (!(side >= 1.0f)) return 1;
    if (side > static_cast<float>(MAX_CANVAS_SIDE)) return MAX_CANVAS_SIDE;
    return static_cast<int>(side);
}

// The renderer learns here that a drawing is gone: its drawers finish.
class CDestroyWatcher : public IDrawingDestroyWatcher
{
public:
    // Runs while the drawing is being destroyed. Stopping paints from the drawer's own copies of
    // path and brush, and the pointer is only compared, so nothing is read from the dying drawing.
    void OnDrawingDestroyed(const CQuilloDrawingData* drawing) override { StopSlowDrawersOf(drawing); }
};

void WatchDrawings()
{
    // One static object serves all drawers. Every new drawer sets it again, which changes nothing
    // unless another watcher had taken the single place meanwhile.
    static CDestroyWatcher watcher;
    SetDrawingDestroyWatcher(&watcher);
}

kest::CSpritePtr CreateSlowSingleDrawing(CQuilloDrawingData* drawing, unsigned duration)
{
    // Comes before the canvas is made, since the radius passed as margin is read from the loaded
    // brush.
    drawing->LoadBrushIfNeeded();
    if (drawing->myPoints.empty()) return kest::CSpritePtr();
    kest::CSpritePtr sprite(
        CreateCanvasSprite(drawing->myPoints, drawing->myBrush, drawing->myColor, drawing->myBrush.GetRadius(), 1.0f));
    StartSlowDrawing(drawing, duration, sprite);
    return sprite;
}

kest::CSpritePtr CreateSingleDrawing(CQuilloDrawingData* drawing, float scale)
{
    if (theAnimationOn) return CreateSlowSingleDrawing(drawing, theAnimationDuration);
    drawing->LoadBrushIfNeeded();
    kest::CSpritePtr sprite(CreateStampedSprite(drawing->myPoints, drawing->myStamps, drawing->myBrush,
                                                drawing->myColor, drawing->myBrush.GetRadius(), scale));
    // The centre is measured from the sprite's top left corner: position (120, 80) with the sprite
    // at (100, 50) gives (20, 30).
    if (sprite.Get())
        sprite->SetCenterPoint(drawing->myPosition.x - sprite->GetX(), drawing->myPosition.y - sprite->GetY());
    return sprite;
}

// Puts all members on one shared canvas. The first pass moves them by the pending offset and
// gathers their common box, the second paints them, so the canvas is large enough before the first
// stamp falls.
kest::CSpritePtr CreateCollectionDrawing(CQuilloDrawingDataCollection* collection, float scale)
{
    collection->LoadBrushIfNeeded();
    if (collection->myDrawings.empty()) return kest::CSpritePtr();

    const CVector2<float> moveBy(static_cast<float>(collection->myMoveBy.x),
                                 static_cast<float>(collection->myMoveBy.y));
    // Only the smallest and largest coordinates matter to CreateCanvasSprite, so two corners stand
    // in for all the members' points. They start inside out, and the first point pulls both into
    // place.
    std::vector<CVector2<float> > corners = {CVector2<float>(10000.0f, 10000.0f),
                                             CVector2<float>(-10000.0f, -10000.0f)};
    bool anchored = false;
    CVector2<int> anchor;
    for (CQuilloDrawingData* member : collection->myDrawings)
    {
        if (!member) continue;
        for (CVector2<float>& point : member->myPoints)
        {
            point += moveBy;
            corners[0].x = std::min(corners[0].x, point.x);
            corners[0].y = std::min(corners[0].y, point.y);
            corners[1].x = std::max(corners[1].x, point.x);
            corners[1].y = std::max(corners[1].y, point.y);
        }
        // A member without points is left alone: its position neither moves nor becomes the
        // anchor.
        if (member->myPoints.empty()) continue;
        // The stamps of an erased member go with its points.
        for (CVector2<float>& stamp : member->myStamps) stamp += moveBy;
        member->myPosition += collection->myMoveBy;
        // Position (0, 0) counts as not set. Of several members with a position, the last one
        // gives the anchor.
        if (member->myPosition.x != 0 || member->myPosition.y != 0)
        {
            anchored = true;
            anchor = member->myPosition;
        }
    }
    // Applied once: a second build must not move the members again.
    collection->myMoveBy = CVector2<int>(0, 0);

    kest::CSpritePtr sprite(CreateCanvasSprite(corners, collection->myBrush, kest::CColor<unsigned char>(0, 0, 0, 255),
                                               collection->myBrush.GetRadius(), scale));
    for (CQuilloDrawingData* member : collection->myDrawings)
    {
        if (!member) continue;
        member->LoadBrushIfNeeded();
        // StampPolyline ignores its colour argument and a slow drawer copies the brush as it is,
        // so the colour must be in the brush before either is called.
        member->myBrush.SetColor(member->myColor);
        if (theAnimationOn)
            StartSlowDrawing(member, theAnimationDuration, sprite);
        else
            StampPolyline(member->myPoints, member->myStamps, member->myBrush, member->myColor,
                          member->myBrush.GetRadius(), sprite.Get());
    }
    // Comes after the members because StartSlowDrawing sets the centre from its own member each
    // time; the anchor has to have the last word.
    if (sprite.Get() && anchored) sprite->SetCenterPoint(anchor.x - sprite->GetX(), anchor.y - sprite->GetY());
    return sprite;
}

} // namespace

void SetDrawingAnimation(bool on, unsigned durationMs)
{
    theAnimationOn = on;
    theAnimationDuration = durationMs;
}

bool IsDrawingAnimationOn() { return theAnimationOn; }
unsigned GetDrawingAnimationDuration() { return theAnimationDuration; }
void SetSlowDrawingAllowed(bool allowed) { theSlowDrawingAllowed = allowed; }
bool IsSlowDrawingAllowed() { return theSlowDrawingAllowed; }

kest::CSpritePtr CreateDrawing(CQuilloDrawingData* drawing, int, float scale)
{
    if (drawing && drawing->GetDrawingType() == CQuilloDrawingData::TYPE_SINGLE)
        return CreateSingleDrawing(drawing, scale);
    // The type number alone justifies the static_cast, so a class that answers TYPE_COLLECTION
    // must derive from CQuilloDrawingDataCollection. Null fails both tests and reaches the error
    // line.
    if (drawing && drawing->GetDrawingType() == CQuilloDrawingData::TYPE_COLLECTION)
        return CreateCollectionDrawing(static_cast<CQuilloDrawingDataCollection*>(drawing), scale);
    kest::CLog::GetSingletonPtr()->Error() << "CreateDrawing - couldn't recognize the type of CQuilloDrawingData"
                                           << std::endl;
    return kest::CSpritePtr();
}

kest::CSprite* CreateCanvasSprite(const std::vector<CVector2<float> >& points, kest::CBrush& brush,
                                  const kest::CColor<unsigned char>& color, int margin, float scale)
{
    // Zero, negative and NaN scales become 1, because CanvasSide divides by the scale.
    if (!(scale > 0.0f)) scale = 1.0f;
    CVector2<float> lower(10000.0f, 10000.0f);
    CVector2<float> upper(-10000.0f, -10000.0f);
    for (const CVector2<float>& p : points)
    {
        lower.x = std::min(lower.x, p.x);
        lower.y = std::min(lower.y, p.y);
        upper.x = std::max(upper.x, p.x);
        upper.y = std::max(upper.y, p.y);
    }
    const int w = CanvasSide(upper.x - lower.x, scale, margin);
    const int h = CanvasSide(upper.y - lower.y, scale, margin);
    // A new buffer is transparent already: clearing it again would cost as
    // much as making it.
    kest::IPixel* surface = kest::Gfx::NewBuffer(w, h);
    brush.SetColor(color);

    kest::CSprite* sprite = new kest::CSprite(surface);
    sprite->MoveTo(Trunc(lower.x) - margin, Trunc(lower.y) - margin);
    // The buffer was made smaller by the scale, so it is shown larger by the same factor: 66
    // buffer pixels at scale 2 cover 132 on screen.
    sprite->SetSize(Trunc(static_cast<float>(surface->GetWidth()) * scale),
                    Trunc(static_cast<float>(surface->GetHeight()) * scale));
    sprite->SetLayer(110);
    sprite->SetParent(kest::CScreenLayer::GetSingletonPtr());
    return sprite;
}

int StampPolyline(const std::vector<CVector2<float> >& points, const std::vector<CVector2<float> >& stamps,
                  kest::CBrush& brush, const kest::CColor<unsigned char>&, int, kest::CSprite* target)
{
    if (!stamps.empty())
    {
        // Stamps closer than a third of a step add nothing but time.
        const float step = 0.33f * brush.GetRepeat();
        // Distances are compared as squares to spare the root. With a repeat of 6 and scale 1 the
        // step is 1.98 and the limit about 3.92: a stamp 1 pixel from the one before it in the
        // list is skipped, one 2 pixels away is painted.
        const float limit = step * step * (target ? target->GetScale().x : 1.0f);
        CVector2<float> previous(0.0f, 0.0f);
        for (const CVector2<float>& stamp : stamps)
        {
            const float dx = stamp.x - previous.x;
            const float dy = stamp.y - previous.y;
            if (dx * dx + dy * dy > limit) kest::CBrush::Stamp(Trunc(stamp), &brush, target);
            previous = stamp;
        }
        // Counts the whole list, including stamps skipped as too close.
        return static_cast<int>(stamps.size());
    }
    // Without this an empty list would return -1 below. A single point gives 0 segments and paints
    // nothing.
    if (points.empty()) return 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        kest::CBrush::DrawLine(Trunc(points[i]), Trunc(points[i + 1]), &brush, target);
    return static_cast<int>(points.size()) - 1;
}

kest::CSprite* CreateStampedSprite(const std::vector<CVector2<float> >& points,
                                   const std::vector<CVector2<float> >& stamps, kest::CBrush& brush,
                                   const kest::CColor<unsigned char>& color, int margin, float scale)
{
    kest::CSprite* sprite = CreateCanvasSprite(points, brush, color, margin, scale);
    StampPolyline(points, stamps, brush, color, margin, sprite);
    return sprite;
}

// Turns the drawing into a path relative to the target, works out how many pixels the pen covers
// per step and creates the drawer. An erased drawing follows its stamps, any other its points.
void StartSlowDrawing(CQuilloDrawingData* drawing, unsigned durationMs, const kest::CSpritePtr& target)
{
    if (!target.Get() || !drawing) return;
    const bool stampMode = !drawing->myStamps.empty();
    const std::vector<CVector2<float> >& source = stampMode ? drawing->myStamps : drawing->myPoints;
    if (source.empty()) return;

    const CVector2<float> origin(static_cast<float>(target->GetX()), static_cast<float>(target->GetY()));
    std::vector<CVector2<float> > path;
    path.reserve(source.size());
    float length = 0.0f;
    for (const CVector2<float>& p : source)
    {
        if (!path.empty())
        {
            const CVector2<float>& q = path.back();
            const float dx = p.x - origin.x - q.x;
            const float dy = p.y - origin.y - q.y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        path.push_back(CVector2<float>(p.x - origin.x, p.y - origin.y));
    }

    const float seconds = static_cast<float>(durationMs) / 1000.0f;
    // Speed is in pixels per step, reckoned at 30 steps a second. A length of 1200 over 2000 ms
    // gives 1200 / 60 = 20, and the random factor makes it 20 to 25, so equal strokes don't move
    // in lockstep.
    float speed = 1.0f;
    if (seconds > 0.0f && length > 0.0f)
        speed = kest::Randomf(1.0f, 1.25f) * (length / (seconds * 30.0f));
    // Short animations get a floor: 300 pixels in 1000 ms would be 10 to 12.5 a step and becomes
    // 25.
    if (durationMs < 1500 && speed < 25.0f) speed = 25.0f;
    // A drawer that moves by nothing would never end.
    if (!(speed >= 1.0f)) speed = 1.0f;

    target->SetCenterPoint(drawing->myPosition.x - target->GetX(), drawing->myPosition.y - target->GetY());
    // Owned by the fake-thread run from here on.
    CSlowDrawer* drawer = new CSlowDrawer(drawing, path, target, drawing->myBrush, speed, stampMode);
    // Stop needs the fully built drawer, so this comes last. A lone stamp has length 0 and is set
    // by this call.
    if (durationMs == 0 || !(length > 0.0f)) drawer->Stop();
}

// A stopped drawer may stay in the list for a while, but Stop has cleared its drawing pointer, so
// it no longer matches.
void StopSlowDrawersOf(const CQuilloDrawingData* drawing)
{
    // Copied: a drawer may leave the list while another is stopped.
    const std::vector<CSlowDrawer*> drawers = LiveDrawers();
    for (CSlowDrawer* drawer : drawers)
        if (drawer->GetDrawing() == drawing) drawer->Stop();
}

void StopAllSlowDrawers()
{
    const std::vector<CSlowDrawer*> drawers = LiveDrawers();
    for (CSlowDrawer* drawer : drawers) drawer->Stop();
}

bool AreSlowDrawersRunning() { return !LiveDrawers().empty(); }

bool LoadBrushFile(kest::CBrush& brush, const std::string& fileName)
{
    return kest::XmlFileToValue(brush, fileName, "Brush");
}

// --- slow drawer -----------------------------------------------------------

CSlowDrawer::CSlowDrawer(CQuilloDrawingData* drawing, const std::vector<CVector2<float> >& path,
                         const kest::CSpritePtr& target, const kest::CBrush& brush, float speed, bool stampMode)
    : myStartDelay(kest::Random(0, MAX_START_DELAY_MS)), myDrawing(drawing), myPath(path), myTarget(target),
      myNextIndex(0), mySpeed(speed), myBrush(brush), myStampMode(stampMode), myPenStamped(false)
{
    // The pen starts on the first point and heads for index 1, so a path of one point is done from
    // the start. Without a drawing or a path the index goes to the end, which also counts as done.
    if (myDrawing && !myPath.empty())
    {
        myPen = myPath[0];
        myNextIndex = 1;
    }
    else
        myNextIndex = myPath.size();
    WatchDrawings();
    LiveDrawers().push_back(this);
    SetUpdateInterval(STEP_MS);
    Start();
}

CSlowDrawer::~CSlowDrawer()
{
    // Only destruction takes a drawer off the list; a stopped one still counts as running until
    // then.
    std::vector<CSlowDrawer*>& drawers = LiveDrawers();
    for (std::size_t i = 0; i < drawers.size(); ++i)
    {
        if (drawers[i] != this) continue;
        // The last entry fills the gap. If this drawer is the last, it is copied onto itself and
        // then dropped.
        drawers[i] = drawers.back();
        drawers.pop_back();
        break;
    }
    // What waits for a still picture (a reference frame) waits for this.
    if (drawers.empty())
        kest::CLog::GetSingletonPtr()->Debug() << "CSlowDrawer - every drawing is drawn in" << std::endl;
}

const std::vector<CSlowDrawer*>& CSlowDrawer::GetLiveDrawers() { return LiveDrawers(); }

CVector2<int> CSlowDrawer::OnTarget(const CVector2<float>& point) const
{
    // The target's position is added anew on each call, so a sprite moved while it is being drawn
    // still gets its strokes in the right place.
    const CVector2<int> p = Trunc(point);
    return CVector2<int>(p.x + myTarget->GetX(), p.y + myTarget->GetY());
}

void CSlowDrawer::Step()
{
    if (myBrush.IsEmpty()) LoadBrushFile(myBrush, CQuilloDrawingData::DEFAULT_BRUSH_FILE);
    // The random start delay makes the strokes of one collection begin at different moments
    // instead of all together.
    if (!theSlowDrawingAllowed || !myDrawing || !myTarget.Get() || GetTime() <= static_cast<unsigned>(myStartDelay))
        return;
    // The end is noticed one step after the last point was reached; Stop then sets a still missing
    // stamp and releases the sprite.
    if (IsDone())
    {
        Stop();
        return;
    }
    // Pixels the pen may travel in this step. With 25 and points 10 apart, a line passes two
    // points (15, then 5 left) and halts halfway to the third. Stamps are not split: three are
    // passed and the budget ends at -5.
    float budget = mySpeed;
    while (budget > 0.0f && !IsDone())
    {
        const CVector2<float> from = myPen;
        const CVector2<float>& next = myPath[myNextIndex];
        const float dx = next.x - from.x;
        const float dy = next.y - from.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (!myStampMode && budget < d)
        {
            // No division by zero here: d is greater than the budget, which is above 0.
            myPen = CVector2<float>(from.x + dx * budget / d, from.y + dy * budget / d);
            budget = 0.0f;
        }
        else
        {
            myPen = next;
            ++myNextIndex;
            budget -= d;
        }
        if (myStampMode)
        {
            // The stamp is set where the pen was, not where it arrives, so the one under the pen
            // stays owed until the pen moves on or the path ends.
            kest::CBrush::Stamp(OnTarget(from), &myBrush, myTarget.Get());
            myPenStamped = false;
            if (IsDone())
            {
                kest::CBrush::Stamp(OnTarget(myPen), &myBrush, myTarget.Get());
                myPenStamped = true;
            }
        }
        else
        {
            kest::CBrush::DrawLine(OnTarget(from), OnTarget(myPen), &myBrush, myTarget.Get());
            myPenStamped = true;
        }
    }
}

// Finishes the picture from wherever the pen stands, even if the start delay has not passed yet.
bool CSlowDrawer::Stop()
{
    if (IsFinished()) return true;
    if (myTarget.Get() && !myPath.empty())
    {
        if (myStampMode)
        {
            // Stamps, never lines: an erased gap must stay empty.
            if (!myPenStamped) kest::CBrush::Stamp(OnTarget(myPen), &myBrush, myTarget.Get());
            for (; myNextIndex < myPath.size(); ++myNextIndex)
                kest::CBrush::Stamp(OnTarget(myPath[myNextIndex]), &myBrush, myTarget.Get());
        }
        else
        {
            // Starts at the pen, which may lie between two points, so the line goes on without a
            // gap.
            CVector2<float> from = myPen;
            for (; myNextIndex < myPath.size(); ++myNextIndex)
            {
                kest::CBrush::DrawLine(OnTarget(from), OnTarget(myPath[myNextIndex]), &myBrush, myTarget.Get());
                from = myPath[myNextIndex];
            }
        }
        myPenStamped = true;
    }
    // Marks the path as done and drops sprite and drawing, so a later Step returns early and the
    // drawer holds on to nothing while it waits to be deleted.
    myNextIndex = myPath.size();
    myTarget = nullptr;
    myDrawing = nullptr;
    return kest::CFakeThread::Stop();
}

} // namespace quillo
