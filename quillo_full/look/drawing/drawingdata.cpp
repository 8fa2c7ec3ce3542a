/*
 * Holds drawn strokes as points plus the brush stamps made from them, and moves, scales, rotates,
 * erases and jitters them. Stamps are first made by an erase that comes near the stroke; from then
 * on erasing changes the stamps while the points stay, until nothing is left and both are emptied.
 * A collection owns its members and passes moving, scaling, rotating and erasing on to them. The
 * box in myMin and myMax is stored: scaling, rotating and jittering leave it as it was, and
 * EraseAt relies on it, so UpdateBounds belongs after such a change.
 */
#include "quillo_full/look/drawing/drawingdata.h"

#include "kest/utils/log/log.h"
#include "kest/utils/math/math_utils.h"
#include "kest/utils/random/random.h"
#include "kest/utils/xml/xmlserialize.h"

#include <algorithm>
#include <cmath>

namespace quillo {

const char* const CQuilloDrawingData::DEFAULT_BRUSH_FILE = "data/gfx/quillo_brush.xml";

namespace {

// Not owned and shared by all drawings; null means nobody is told. Whoever sets it must reset it
// before the watcher dies, as destructors call it.
IDrawingDestroyWatcher* theDestroyWatcher = nullptr;

// Start for the min/max search. With no points it leaves an inside-out box, min above max, in
// which PointInRect finds nothing.
const float BOUNDS_START = 1000000.0f;

// x of the first point beyond these is suspicious, beyond the outer ones
// the drawing is refused.
const float SUSPICIOUS_LOW = -1024.0f;
const float SUSPICIOUS_HIGH = 2048.0f;
const float REFUSED_LOW = -10000.0f;
const float REFUSED_HIGH = 11024.0f;

inline int TruncToInt(float value) { return static_cast<int>(std::trunc(value)); }

// Needed besides range tests: a less-than or greater-than test with NaN is false, so NaN would
// pass as neither too low nor too high.
bool AllFinite(const std::vector<CVector2<float> >& points)
{
    for (const CVector2<float>& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

void MovePoints(std::vector<CVector2<float> >& points, const CVector2<float>& delta)
{
    for (CVector2<float>& p : points) p += delta;
}

void ScalePoints(std::vector<CVector2<float> >& points, const CVector2<float>& scale,
                 const CVector2<float>& centre)
{
    for (CVector2<float>& p : points)
        p = CVector2<float>((p.x - centre.x) * scale.x + centre.x, (p.y - centre.y) * scale.y + centre.y);
}

void RotatePoints(std::vector<CVector2<float> >& points, float angle, const CVector2<float>& centre)
{
    for (CVector2<float>& p : points) p.RotateAround(centre, angle);
}

} // namespace

void SetDrawingDestroyWatcher(IDrawingDestroyWatcher* watcher) { theDestroyWatcher = watcher; }

// The low edges count as inside and the high edges do not: in a box from 0 to 10, 0 is in and 10
// is out.
bool PointInRect(const CVector2<float>& point, const CVector2<float>& min, const CVector2<float>& max)
{
    return min.x <= point.x && point.x < max.x && min.y <= point.y && point.y < max.y;
}

//-----------------------------------------------------------------------------

CQuilloDrawingData::CQuilloDrawingData()
    : myIsErasable(true), myColor(0, 0, 0, 255), myPosition(0, 0), myBrush(),
      myBrushFile(DEFAULT_BRUSH_FILE), myMin(0.0f, 0.0f), myMax(0.0f, 0.0f), myTransform(nullptr)
{
}

CQuilloDrawingData::CQuilloDrawingData(const std::vector<CVector2<float> >& points,
                                       const kest::CColor<unsigned char>& color,
                                       const CVector2<int>& position)
    : myPoints(points), myIsErasable(true), myColor(color), myPosition(position), myBrush(),
      myBrushFile(DEFAULT_BRUSH_FILE), myMin(0.0f, 0.0f), myMax(0.0f, 0.0f), myTransform(nullptr)
{
    UpdateBounds();
}

// The copy gets no transform: each drawing deletes its own in the destructor, so a shared pointer
// would be deleted twice.
CQuilloDrawingData::CQuilloDrawingData(const CQuilloDrawingData& other)
    : myPoints(other.myPoints), myStamps(other.myStamps), myIsErasable(other.myIsErasable),
      myColor(other.myColor), myPosition(other.myPosition), myBrush(other.myBrush),
      myBrushFile(other.myBrushFile), myMin(other.myMin), myMax(other.myMax), myTransform(nullptr)
{
}

CQuilloDrawingData::~CQuilloDrawingData()
{
    // Told before the transform is freed. For a collection this runs after its own destructor
    // body, so its members have been deleted and reported already.
    if (theDestroyWatcher) theDestroyWatcher->OnDrawingDestroyed(this);
    delete myTransform;
    myTransform = nullptr;
}

void CQuilloDrawingData::SetTransform(DrawingTransform* transform)
{
    // Setting the pointer already held must not delete it. Otherwise the drawing takes ownership
    // of the new one; null just drops the old.
    if (transform == myTransform) return;
    delete myTransform;
    myTransform = transform;
}

void CQuilloDrawingData::LoadBrushIfNeeded()
{
    if (!myBrush.IsEmpty() || myBrushFile.empty()) return;
    kest::XmlFileToValue(myBrush, myBrushFile, "Brush");
}

void CQuilloDrawingData::MoveBy(const CVector2<float>& delta)
{
    MovePoints(myPoints, delta);
    MovePoints(myStamps, delta);
    myPosition += CVector2<int>(TruncToInt(delta.x), TruncToInt(delta.y));
    myMin += delta;
    myMax += delta;
}

void CQuilloDrawingData::UpdateBounds()
{
    myMin = CVector2<float>(BOUNDS_START, BOUNDS_START);
    myMax = CVector2<float>(-BOUNDS_START, -BOUNDS_START);
    for (const CVector2<float>& p : myPoints)
    {
        myMin.x = std::min(myMin.x, p.x);
        myMin.y = std::min(myMin.y, p.y);
        myMax.x = std::max(myMax.x, p.x);
        myMax.y = std::max(myMax.y, p.y);
    }
}

// Works from the points and not from myMin, so it is right even before UpdateBounds; without
// points the start values come back.
CVector2<float> CQuilloDrawingData::GetMinPoint() const
{
    // The start values are the game's own and differ per axis.
    CVector2<float> result(100000000.0f, 10000000.0f);
    for (const CVector2<float>& p : myPoints)
    {
        result.x = std::min(result.x, p.x);
        result.y = std::min(result.y, p.y);
    }
    return result;
}

void CQuilloDrawingData::ScaleAround(const CVector2<float>& scale, const CVector2<float>& centre)
{
    ScalePoints(myPoints, scale, centre);
    ScalePoints(myStamps, scale, centre);
    const int cx = TruncToInt(centre.x);
    const int cy = TruncToInt(centre.y);
    // Scales the distance to the centre and adds a half before truncating: centre 10, position 15
    // and scale 1.5 give 7.5 + 0.5 = 8, so 18.
    myPosition.x = cx + TruncToInt(static_cast<float>(myPosition.x - cx) * scale.x + 0.5f);
    myPosition.y = cy + TruncToInt(static_cast<float>(myPosition.y - cy) * scale.y + 0.5f);
}

void CQuilloDrawingData::RotateAround(float angle, const CVector2<float>& centre)
{
    RotatePoints(myPoints, angle, centre);
    RotatePoints(myStamps, angle, centre);
    myPosition = CVector2<int>(TruncToInt(centre.x + 0.5f), TruncToInt(centre.y + 0.5f));
}

void CQuilloDrawingData::EraseAt(const CVector2<float>& point, float radius)
{
    if (!myIsErasable) return;

    CVector2<float> p = point;
    if (myTransform)
    {
        // Takes the eraser point through the transform once, in place of transforming every stamp.
        p += myTransform->offset;
        if (myTransform->angle != 0.0f) p.RotateAround(myTransform->centre, myTransform->angle);
    }
    const CVector2<float> grow(radius, radius);
    // A cheap way out for far points, before the brush is loaded or stamps are made. With a left
    // edge of 100 and radius 10, an x of 90 goes on and 89 does not.
    if (!PointInRect(p, myMin - grow, myMax + grow)) return;

    // Made once and then kept, since erasing is recorded in the stamps; making them again would
    // bring erased parts back. A single point gives no stamps.
    if (myStamps.empty() && myPoints.size() >= 2)
    {
        LoadBrushIfNeeded();
        for (std::size_t i = 1; i < myPoints.size(); ++i)
        {
            const CVector2<int> from(TruncToInt(myPoints[i - 1].x), TruncToInt(myPoints[i - 1].y));
            const CVector2<int> to(TruncToInt(myPoints[i].x), TruncToInt(myPoints[i].y));
            kest::CBrush::GetStampPositions(from, to, &myBrush, myStamps);
        }
    }
    if (myStamps.empty()) return;

    // Erased stamps collapse onto a neighbour, so the visible stroke keeps
    // its order; a drawing whose stamps all sit where the first one does is
    // gone.
    const float r2 = radius * radius;
    const CVector2<float> first = myStamps[0];
    int kept = 0;
    for (std::size_t i = 0; i < myStamps.size(); ++i)
    {
        CVector2<float>& s = myStamps[i];
        const float dx = s.x - p.x;
        const float dy = s.y - p.y;
        if (dx * dx + dy * dy < r2)
        {
            if (myStamps.size() >= 2)
            {
                // Stamp i - 1 has been handled already, so a run of erased stamps collapses onto
                // the last one before it: x 0, 10, 20, 30 erased at 15 with radius 8 gives 0, 0,
                // 0, 30.
                s = myStamps[i == 0 ? 1 : i - 1];
            }
            else
            {
                myPoints.clear();
                myStamps.clear();
                break;
            }
        }
        else if (s.x != first.x || s.y != first.y)
        {
            ++kept;
        }
    }
    if (kept == 0)
    {
        // The points go too; otherwise the next erase would make fresh stamps from them.
        myPoints.clear();
        myStamps.clear();
    }
}

//-----------------------------------------------------------------------------

CQuilloDrawingDataCollection::CQuilloDrawingDataCollection() : myMoveBy(0, 0) {}

CQuilloDrawingDataCollection::CQuilloDrawingDataCollection(const CQuilloDrawingDataCollection& other)
    : CQuilloDrawingData(other), myMoveBy(other.myMoveBy)
{
    myDrawings.reserve(other.myDrawings.size());
    for (const CQuilloDrawingData* member : other.myDrawings)
        if (CQuilloDrawingData* copy = CloneDrawingData(member)) myDrawings.push_back(copy);
}

CQuilloDrawingDataCollection::~CQuilloDrawingDataCollection() { Clear(); }

void CQuilloDrawingDataCollection::Clear()
{
    // The list is emptied before the deletes, so a destroy watcher called from them finds no
    // deleted members in it.
    std::vector<CQuilloDrawingData*> members;
    members.swap(myDrawings);
    for (CQuilloDrawingData* member : members) delete member;
}

void CQuilloDrawingDataCollection::MoveBy(const CVector2<float>& delta)
{
    for (CQuilloDrawingData* member : myDrawings) member->MoveBy(delta);
}

void CQuilloDrawingDataCollection::UpdateBounds()
{
    myMin = CVector2<float>(BOUNDS_START, BOUNDS_START);
    myMax = CVector2<float>(-BOUNDS_START, -BOUNDS_START);
    for (CQuilloDrawingData* member : myDrawings)
    {
        // Members refresh their own boxes first. An empty one reports the start values, which
        // change nothing here.
        member->UpdateBounds();
        myMin.x = std::min(myMin.x, member->myMin.x);
        myMin.y = std::min(myMin.y, member->myMin.y);
        myMax.x = std::max(myMax.x, member->myMax.x);
        myMax.y = std::max(myMax.y, member->myMax.y);
    }
}

CVector2<float> CQuilloDrawingDataCollection::GetMinPoint() const
{
    CVector2<float> result(1000000.0f, 100000.0f);
    for (const CQuilloDrawingData* member : myDrawings)
    {
        const CVector2<float> m = member->GetMinPoint();
        result.x = std::min(result.x, m.x);
        result.y = std::min(result.y, m.y);
    }
    return result;
}

void CQuilloDrawingDataCollection::ScaleAround(const CVector2<float>& scale, const CVector2<float>& centre)
{
    for (CQuilloDrawingData* member : myDrawings) member->ScaleAround(scale, centre);
}

void CQuilloDrawingDataCollection::RotateAround(float angle, const CVector2<float>& centre)
{
    for (CQuilloDrawingData* member : myDrawings) member->RotateAround(angle, centre);
}

void CQuilloDrawingDataCollection::EraseAt(const CVector2<float>& point, float radius)
{
    for (CQuilloDrawingData* member : myDrawings) member->EraseAt(point, radius);
}

void CQuilloDrawingDataCollection::AddDrawingData(CQuilloDrawingData* drawing)
{
    // A single drawing or a collection is taken over: it ends up stored or deleted, so the caller
    // must no longer delete it, nor count on it still existing.
    if (!drawing) return;
    const int type = drawing->GetDrawingType();
    if (type == TYPE_COLLECTION)
    {
        CQuilloDrawingDataCollection* collection = static_cast<CQuilloDrawingDataCollection*>(drawing);
        // Copies of the members are added one by one, nested collections included, so the list
        // stays flat.
        for (const CQuilloDrawingData* member : collection->myDrawings)
            AddDrawingData(CloneDrawingData(member));
        delete drawing;
        return;
    }
    if (type != TYPE_SINGLE) return;
    if (drawing->myPoints.empty())
    {
        delete drawing;
        return;
    }

    kest::CLog* log = kest::CLog::GetSingletonPtr();
    // Points that are no numbers at all are refused like points far out.
    const bool finite = AllFinite(drawing->myPoints) && AllFinite(drawing->myStamps);
    // Just the first x is range-checked: 3000 is logged and kept, 12000 is logged and refused.
    const float x0 = drawing->myPoints[0].x;
    if (!finite || x0 < SUSPICIOUS_LOW || x0 > SUSPICIOUS_HIGH)
        log->Error() << "Level structure corrupted contains #ind elements" << std::endl;
    if (!finite || x0 < REFUSED_LOW || x0 > REFUSED_HIGH)
    {
        log->Error() << "Skipping this drawing for safty" << std::endl;
        delete drawing;
        return;
    }
    myDrawings.push_back(drawing);
}

//-----------------------------------------------------------------------------

CQuilloDrawingData* CloneDrawingData(const CQuilloDrawingData* drawing)
{
    if (!drawing) return nullptr;
    // The type picks the copy constructor; copying a collection as a plain drawing would lose its
    // members. The caller owns the result.
    switch (drawing->GetDrawingType())
    {
    case CQuilloDrawingData::TYPE_COLLECTION:
        return new CQuilloDrawingDataCollection(*static_cast<const CQuilloDrawingDataCollection*>(drawing));
    case CQuilloDrawingData::TYPE_SINGLE:
        return new CQuilloDrawingData(*drawing);
    default:
        return nullptr;
    }
}

void RemoveErasableDrawings(CQuilloDrawingDataCollection* collection)
{
    if (!collection) return;
    std::vector<CQuilloDrawingData*> kept;
    for (CQuilloDrawingData* member : collection->myDrawings)
    {
        if (member->myIsErasable)
            delete member;
        else
            kept.push_back(member);
    }
    collection->myDrawings.swap(kept);
}

void EraseDrawingAlongPath(CQuilloDrawingData* drawing, const std::vector<CVector2<float> >& path,
                           float radius, float spacing)
{
    if (!drawing || path.empty()) return;
    // A spacing that is no positive number would never end the walk.
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) return;
    for (std::size_t i = 1; i < path.size(); ++i)
    {
        const CVector2<float>& a = path[i - 1];
        const CVector2<float>& b = path[i];
        const float length = (b - a).Length();
        // An infinite length would never be walked down to zero.
        if (!std::isfinite(length)) continue;
        // Also catches length 0, which has no direction to normalize.
        if (length < spacing)
        {
            drawing->EraseAt(a, radius);
            continue;
        }
        CVector2<float> step = (b - a).Normalize();
        step *= spacing;
        CVector2<float> current = a;
        // Erases after each step and not at a itself. Length 25 with spacing 10 gives steps at 10,
        // 20 and 30, the last one past b.
        for (float rest = length; rest > 0.0f; rest -= spacing)
        {
            current += step;
            drawing->EraseAt(current, radius);
        }
    }
}

void JitterDrawing(CQuilloDrawingData* drawing, float amount)
{
    if (!drawing) return;
    if (drawing->GetDrawingType() == CQuilloDrawingData::TYPE_COLLECTION)
    {
        for (CQuilloDrawingData* member : static_cast<CQuilloDrawingDataCollection*>(drawing)->myDrawings)
            JitterDrawing(member, amount);
        return;
    }
    for (CVector2<float>& p : drawing->myPoints)
    {
        p.x += kest::Randomf(-amount, amount);
        p.y += kest::Randomf(-amount, amount);
    }
    // Neighbouring stamps share a drifting offset in place of separate random ones: with amount 5
    // it changes by at most 0.5 per stamp and axis and stays within 5 either way.
    CVector2<float> walk(0.0f, 0.0f);
    const float step = 0.1f * amount;
    for (CVector2<float>& s : drawing->myStamps)
    {
        walk.x = kest::Clamp<float>(walk.x + kest::Randomf(-step, step), -amount, amount);
        walk.y = kest::Clamp<float>(walk.y + kest::Randomf(-step, step), -amount, amount);
        s += walk;
    }
}

void ReverseDrawingPoints(CQuilloDrawingData* drawing)
{
    if (!drawing) return;
    std::reverse(drawing->myPoints.begin(), drawing->myPoints.end());
    std::reverse(drawing->myStamps.begin(), drawing->myStamps.end());
}

CQuilloDrawingData* CreateMarkerDrawing(const CVector2<int>& point)
{
    // One point keeps AddDrawingData from discarding the marker as empty, and is too few for
    // EraseAt to make stamps from. The caller owns it.
    CQuilloDrawingData* marker = new CQuilloDrawingData;
    marker->myPoints.push_back(CVector2<float>(static_cast<float>(point.x), static_cast<float>(point.y)));
    marker->myColor = kest::CColor<unsigned char>(0, 0, 0, 0);
    return marker;
}

} // namespace quillo
