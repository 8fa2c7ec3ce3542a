/*
 * Turns a stroke into a box, circle, polygon or line record in physics units. Recognize works on a
 * copy: Classify orders the points, finds the centroid and takes a hint from the turns, and open,
 * straight or tangled strokes leave as lines. Other strokes are filled into a byte grid, and
 * candidates are scored by the cells they share with that fill. The centroid must be set before an
 * outline candidate is made, and the grid filled before the circle is measured or anything is
 * scored. Recognize then adds an outline where there is none and tests upright boxes once more.
 */
#include "quillo_full/play/stroke/shaperecognizer.h"

#include "kest/utils/log/log.h"
#include "kest/utils/math/geometry.h"
#include "kest/utils/math/statistics.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/play/stroke/rastergrid.h"
#include "quillo_full/world/objects/bodyqueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace quillo {

namespace {

typedef std::vector<CVector2<float> > Points;

kest::CLog& Log() { return *kest::CLog::GetSingletonPtr(); }

// Float to int without undefined behaviour for values no stroke has.
int ToInt(float v)
{
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31. The largest int itself is no float and would
    // round up to 2^31, which no longer fits. The cast cuts toward zero, so callers that want
    // rounding add 0.5 first.
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return static_cast<int>(v);
}

// Held to the range instead of cut to 16 bits, since a wrapped coordinate would land on the
// opposite side of the grid.
short ToShort(int v) { return static_cast<short>(std::max(-32768, std::min(32767, v))); }

CVector2<int> WholePixels(const CCamera& camera, const CVector2<float>& world) { return camera.PhysicsToWorld(world); }

CVector2<float> ToFloat(const CVector2<int>& v) { return CVector2<float>(static_cast<float>(v.x), static_cast<float>(v.y)); }

float Angle(const CVector2<float>& v) { return std::atan2(v.y, v.x); }


// The points as grid cells: whole pixels minus RectMin, times k, rounded.
int CountPolygon(CRasterGrid& grid, const Points& pixels, const CVector2<float>& rectMin, float k)
{
    // Expects the stroke to be filled into the grid already, as this only counts set cells. With a
    // k of 0.5, a pixel 101 to the right of rectMin lands on column 51.
    std::vector<short> xs, ys;
    for (const CVector2<float>& p : pixels) {
        xs.push_back(ToShort(ToInt((p.x - rectMin.x) * k + 0.5f)));
        ys.push_back(ToShort(ToInt((p.y - rectMin.y) * k + 0.5f)));
    }
    return RasterPolygon(grid, xs.data(), ys.data(), static_cast<int>(xs.size()), false);
}

// The bounding boxes of the segments p[i]-p[i+1], and of runs of BLOCK of
// them: segments whose boxes are apart cannot meet, so the loop checks over
// every pair of segments (which grow with the square of the points) skip a
// whole run far from the segment at hand and call the intersection only for
// the few segments near it.
class CSegmentBoxes
{
public:
    explicit CSegmentBoxes(const Points& p)
    {
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            const CBox box{std::min(p[i].x, p[i + 1].x), std::min(p[i].y, p[i + 1].y),
                           std::max(p[i].x, p[i + 1].x), std::max(p[i].y, p[i + 1].y), true};
            // Each run starts as a copy of its first segment's box and then grows with the
            // segments that follow, so myBlocks[i / BLOCK] covers segment i at all times.
            if (i % BLOCK == 0) myBlocks.push_back(box);
            CBox& block = myBlocks.back();
            block.lowX = std::min(block.lowX, box.lowX);
            block.lowY = std::min(block.lowY, box.lowY);
            block.highX = std::max(block.highX, box.highX);
            block.highY = std::max(block.highY, box.highY);
            // A point that is not a number goes to the intersection, as
            // before: its run is never skipped.
            const bool finite = std::isfinite(box.lowX) && std::isfinite(box.lowY) && std::isfinite(box.highX) &&
                                std::isfinite(box.highY);
            block.finite = block.finite && finite;
            myBoxes.push_back(box);
        }
    }
    // The first segment of [from, to) whose box is not apart from segment
    // s's; to when there is none.
    size_t NextNear(size_t s, size_t from, size_t to) const
    {
        const CBox& box = myBoxes[s];
        size_t i = from;
        while (i < to) {
            const CBox& block = myBlocks[i / BLOCK];
            // A run can be skipped only from its first segment. A search from 30 tests 30 and 31
            // singly and may then jump from 32 to 64. The jump may pass the end of the range,
            // which ends the loop and gives to.
            if (i % BLOCK == 0 && block.finite && Apart(block, box)) {
                i += BLOCK;
                continue;
            }
            if (!Apart(myBoxes[i], box)) return i;
            ++i;
        }
        return to;
    }

private:
    static const size_t BLOCK = 32;
    struct CBox
    {
        float lowX, lowY, highX, highY;
        bool finite;
    };
    // False for a box that is not a number, as the intersection decides.
    static bool Apart(const CBox& u, const CBox& v)
    {
        // The comparisons are strict, so boxes that merely touch still go on to the intersection
        // test.
        return u.highX < v.lowX || v.highX < u.lowX || u.highY < v.lowY || v.highY < u.lowY;
    }
    std::vector<CBox> myBoxes;
    std::vector<CBox> myBlocks;
};

} // namespace

// --- the record ------------------------------------------------------------------------

void CRecognizedShape::SetBox(const CCamera& camera, float centreX, float centreY, float boxAngle, float boxWidth,
                              float boxHeight)
{
    // Centre and size come in as pixels, lose their fractions and leave as physics units: a width
    // of 7.8 pixels at 10 pixels a unit becomes 0.7.
    centre = camera.WorldToPhysics(CVector2<int>(ToInt(centreX), ToInt(centreY)));
    angle = boxAngle;
    width = static_cast<float>(ToInt(boxWidth)) / camera.GetPixelsPerUnit().x;
    height = static_cast<float>(ToInt(boxHeight)) / camera.GetPixelsPerUnit().y;
    const CVector2<float> half(width / 2, height / 2);
    boundsMin = centre - half;
    boundsMax = centre + half;
    // Kind, score, weight and outline are all set afresh, which lets MakeBoxCandidates reuse one
    // record for its whole list. A caller that wants another kind must set it after this call, as
    // MakeCircleCandidate does.
    kind = BOX;
    score = 0;
    weight = 1.0f;
    outline.clear();
}

void CRecognizedShape::SetOutline(const CCamera& camera, const std::vector<CVector2<float> >& pixelOffsets)
{
    const CVector2<float>& scale = camera.GetPixelsPerUnit();
    // The centre must be set before this call, because the bounds are taken from centre plus
    // offset. They only grow from what they already hold, so a box keeps its own extent and widens
    // where the stroke reaches outside it.
    outline.clear();
    outline.reserve(pixelOffsets.size());
    for (const CVector2<float>& offset : pixelOffsets) {
        const CVector2<float> p(offset.x / scale.x, offset.y / scale.y);
        outline.push_back(p);
        const CVector2<float> at = centre + p;
        boundsMin = CVector2<float>(std::min(boundsMin.x, at.x), std::min(boundsMin.y, at.y));
        boundsMax = CVector2<float>(std::max(boundsMax.x, at.x), std::max(boundsMax.y, at.y));
    }
}

// --- geometry -------------------------------------------------------------------------

float PolygonArea(const std::vector<CVector2<float> >& points) { return std::fabs(ShoelaceSum(points) * 0.5f); }

float DistanceSquaredToPolygon(const CVector2<float>& point, const std::vector<CVector2<float> >& polygon)
{
    // The index wraps, so the edge from the last point back to the first counts too. An empty
    // polygon gives FLT_MAX, which is farther than any limit a caller compares with.
    float best = FLT_MAX;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const float d = kest::DistanceFromLineSegmentSquared(polygon[i], polygon[(i + 1) % polygon.size()], point);
        if (d == 0) return 0;
        best = std::min(best, d);
    }
    return best;
}

CVector2<float> SegmentIntersectionPoint(const CVector2<float>& a1, const CVector2<float>& a2,
                                         const CVector2<float>& b1, const CVector2<float>& b2)
{
    CVector2<float> meet(0, 0);
    if (!kest::LineIntersection(a1, a2, b1, b2, meet)) return CVector2<float>(0, 0);
    return meet;
}

CRecognizedShape GetBoundingBoxShape(const std::vector<CVector2<float> >& points, bool reportBoxing)
{
    CRecognizedShape shape;
    CVector2<float> low(100000, 100000), high(-100000, -100000);
    for (const CVector2<float>& p : points) {
        low = CVector2<float>(std::min(low.x, p.x), std::min(low.y, p.y));
        high = CVector2<float>(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    // No points at all leaves the start values: a box of the least size.
    if (points.empty()) low = high = CVector2<float>(0, 0);
    // The least size keeps a flat or single-point input from giving a box without area. The centre
    // is taken from the widened size, so points that all have x = 2 give a width of 0.05 and a
    // centre at 2.025.
    const float width = std::max(high.x - low.x, 0.05f);
    const float height = std::max(high.y - low.y, 0.05f);
    shape.kind = CRecognizedShape::BOX;
    shape.angle = 0;
    shape.width = width;
    shape.height = height;
    shape.centre = CVector2<float>(low.x + width * 0.5f, low.y + height * 0.5f);
    if (reportBoxing)
        Log().Error() << "GetBoundingBoxShape() - probably caused the boxing" << std::endl;
    return shape;
}

// --- the recogniser -------------------------------------------------------------------

CShapeRecognizer::CShapeRecognizer(const CMousePath& path, const CCamera& camera)
    : myPathPoints(path.PathPoints), mySimplifiedPoints(path.SimplifiedPathPoints), PLeft(path.PLeft),
      PRight(path.PRight), PTop(path.PTop), PBottom(path.PBottom), RectMin(path.RectMin), RectMax(path.RectMax),
      myCamera(camera)
{
    // Points read from a file may lie anywhere: the rectangle covers them.
    for (const CVector2<float>& p : myPathPoints) {
        RectMin = CVector2<float>(std::min(RectMin.x, p.x), std::min(RectMin.y, p.y));
        RectMax = CVector2<float>(std::max(RectMax.x, p.x), std::max(RectMax.y, p.y));
    }
    // So may the extreme points, or they are missing: an extreme outside the
    // rectangle put the box candidates far off the grid, and counting their
    // cells took seconds. Then all four come from the points, as captured.
    const auto inside = [this](const CVector2<float>& p) {
        return p.x >= RectMin.x && p.x <= RectMax.x && p.y >= RectMin.y && p.y <= RectMax.y;
    };
    if (myPathPoints.empty() || (inside(PLeft) && inside(PRight) && inside(PTop) && inside(PBottom))) return;
    // Ties fall as they do in CMousePath::AddPoint: the latest point wins on the right and at the
    // bottom, the earliest on the left and at the top. Both places must agree, or a loaded stroke
    // could get other box candidates than a captured one.
    PLeft = PRight = PTop = PBottom = myPathPoints.front();
    for (const CVector2<float>& p : myPathPoints) {
        if (PRight.x <= p.x) PRight = p;
        if (p.x < PLeft.x) PLeft = p;
        if (PBottom.y <= p.y) PBottom = p;
        if (p.y < PTop.y) PTop = p;
    }
}

CRecognizedShape CShapeRecognizer::Recognize(const CMousePath& path, const CCamera& camera)
{
    // Classify may reverse the point lists, so it runs on a copy and the path stays as drawn. The
    // same object is kept for the polygon fallbacks below, which need the centroid that Classify
    // leaves in it.
    CShapeRecognizer working(path, camera);
    CRecognizedShape result = working.Classify();

    // Polygon and line candidates bring their own outline, while SetBox leaves boxes and circles
    // without one. Those get the coarse stroke as offsets from their centre, in whole pixels.
    if (result.outline.empty()) {
        const CVector2<float> centre = ToFloat(WholePixels(camera, result.centre));
        Points offsets;
        offsets.reserve(path.SimplifiedPathPoints.size());
        for (const CVector2<float>& p : path.SimplifiedPathPoints) offsets.push_back(p - centre);
        result.SetOutline(camera, offsets);
    }

    // The upright candidates are built with an angle of exactly 0, so this equality finds them; a
    // turned box skips the test. To stay a box, the stroke must keep within 20 pixels of the box's
    // outline and pass within 10 pixels of each corner. The limits 400 and 100 are those distances
    // squared.
    if (result.kind == CRecognizedShape::BOX && result.angle == 0) {
        const float w = result.width / 2, h = result.height / 2;
        const CVector2<float> offsets[4] = {CVector2<float>(-w, -h), CVector2<float>(w, -h), CVector2<float>(w, h),
                                            CVector2<float>(-w, h)};
        Points corners;
        for (const CVector2<float>& offset : offsets) corners.push_back(ToFloat(WholePixels(camera, result.centre + offset)));
        // Starting just above the limit of 100 makes a corner that no point comes near fail the
        // test below.
        float nearest[4] = {101, 101, 101, 101};
        for (const CVector2<float>& p : path.PathPoints) {
            if (DistanceSquaredToPolygon(p, corners) > 400) return working.MakePolygonCandidate();
            for (int c = 0; c < 4; ++c) nearest[c] = std::min(nearest[c], (p - corners[c]).LengthSquared());
        }
        for (float d : nearest)
            if (d > 100) {
                Log().Debug() << "Trogdor strikes again!" << std::endl;
                return working.MakePolygonCandidate();
            }
    }
    return result;
}

CRecognizedShape CShapeRecognizer::Classify()
{
    // A line has no area to take the centroid of: its body turns about the
    // middle of the stroke, not about the screen's corner far away (which
    // left a short line's only piece too small to turn so far off, and no
    // body at all).
    myCentroid = RectMin + 0.5f * (RectMax - RectMin);
    // Fewer than three points enclose nothing. The centroid is already set above, as the line's
    // outline is stored relative to it.
    if (myPathPoints.size() < 3) return MakeLineCandidate();
    // The centroid below is divided by the area without its sign, so the points must run in the
    // direction that gives a positive sum. In the other direction the centroid would come out
    // negated. Both lists are turned together to keep the same order.
    if (!(ShoelaceSum(myPathPoints) > 0)) {
        std::reverse(myPathPoints.begin(), myPathPoints.end());
        std::reverse(mySimplifiedPoints.begin(), mySimplifiedPoints.end());
    }
    const float sum = ShoelaceSum(myPathPoints);
    const float area = std::fabs(sum * 0.5f);
    if (area == 0 || !std::isfinite(area)) return MakeLineCandidate();

    // Each edge adds its corner sum weighted by its cross product, and the total is divided by six
    // times the area. For the square (0, 0), (2, 0), (2, 2), (0, 2) the x sum is 16 + 8 = 24 and
    // the area 4, so x is 24 / 24 = 1.
    CVector2<float> centroid(0, 0);
    for (size_t i = 0; i < myPathPoints.size(); ++i) {
        const CVector2<float>& a = myPathPoints[i];
        const CVector2<float>& b = myPathPoints[(i + 1) % myPathPoints.size()];
        const float c = a.x * b.y - b.x * a.y;
        centroid.x += (a.x + b.x) * c;
        centroid.y += (a.y + b.y) * c;
    }
    myCentroid = CVector2<float>(centroid.x / (6 * area), centroid.y / (6 * area));

    const CShapeHint hint = GuessShapeKind();
    if (hint.kind == CShapeHint::MESS) Log().Debug() << "Found a Mess" << std::endl;
    if (hint.kind == CShapeHint::MESS || hint.kind == CShapeHint::LINE_BY_LENGTH || hint.kind == CShapeHint::OPEN)
        return MakeLineCandidate();

    const int w = ToInt(RectMax.x - RectMin.x), h = ToInt(RectMax.y - RectMin.y);
    const int longer = std::max(w, h);
    if (longer <= 0) return MakeLineCandidate();
    // The longer side is scaled to 200 cells, so large and small strokes are compared at the same
    // fineness. A stroke of 400 x 100 pixels has a k of 0.5 and a grid of 201 x 51, the extra cell
    // being there for the exclusive end of the spans.
    const float k = 200.0f / static_cast<float>(longer);
    CRasterGrid grid(ToInt(static_cast<float>(w) * k + 0.5f) + 1, ToInt(static_cast<float>(h) * k + 0.5f) + 1);

    std::vector<short> xs, ys;
    for (const CVector2<float>& p : myPathPoints) {
        xs.push_back(ToShort(ToInt((p.x - RectMin.x) * k)));
        ys.push_back(ToShort(ToInt((p.y - RectMin.y) * k)));
    }
    // This fill writes the stroke into the grid. The circle's rays and every count in Score read
    // those cells, so it has to come before both.
    const int strokeArea = ToInt(static_cast<float>(RasterPolygon(grid, xs.data(), ys.data(),
                                                                  static_cast<int>(xs.size()), true)) / k);

    std::vector<CRecognizedShape> candidates = MakeBoxCandidates();
    candidates.push_back(MakePolygonCandidate());
    candidates.push_back(MakeCircleCandidate(grid, k));

    // A weak hint leaves the weights alone. Four corners give a value of 0.75 and raise the boxes
    // by a quarter; a circle hint of 1 raises the circle by a third and lowers the boxes to 0.9.
    // Comparing the two kinds needs BOX and CIRCLE to have the same numbers in both types.
    if (hint.value > 0.45f)
        for (CRecognizedShape& candidate : candidates) {
            if (hint.kind == CShapeHint::CIRCLE && candidate.kind == CRecognizedShape::BOX) candidate.weight *= 0.9f;
            if (candidate.kind == hint.kind) candidate.weight *= hint.value / 3 + 1;
        }

    const CRecognizedShape* best = nullptr;
    for (CRecognizedShape& candidate : candidates) {
        candidate.score = Score(candidate, grid, k, strokeArea);
        // A later candidate must score strictly higher, so on a tie the earlier one stays: boxes
        // before the polygon, the polygon before the circle. Scores of 0 or less never win, and if
        // none is above 0 the result is an empty record.
        if (candidate.score > 0 && (!best || candidate.score > best->score)) best = &candidate;
    }
    return best ? *best : CRecognizedShape();
}

float CShapeRecognizer::Score(const CRecognizedShape& candidate, CRasterGrid& grid, float k, int strokeArea) const
{
    const CCamera& camera = myCamera;
    const CVector2<float>& scale = camera.GetPixelsPerUnit();
    int overlap = 0;
    float area = 0;
    if (candidate.kind == CRecognizedShape::BOX) {
        const float w = candidate.width / 2, h = candidate.height / 2;
        const float c = std::cos(candidate.angle), s = std::sin(candidate.angle);
        const CVector2<float> offsets[4] = {CVector2<float>(-w, -h), CVector2<float>(w, -h), CVector2<float>(w, h),
                                            CVector2<float>(-w, h)};
        Points pixels;
        for (const CVector2<float>& o : offsets)
            pixels.push_back(ToFloat(WholePixels(camera, candidate.centre + CVector2<float>(o.x * c - o.y * s, o.x * s + o.y * c))));
        overlap = ToInt(static_cast<float>(CountPolygon(grid, pixels, RectMin, k)) / k + 0.5f);
        area = static_cast<float>(ToInt(scale.x * candidate.width + 0.5f)) *
               static_cast<float>(ToInt(candidate.height * scale.y + 0.5f));
    } else if (candidate.kind == CRecognizedShape::POLYGON) {
        // An outline of more than 100 points cannot win here. Recognize may still return such a
        // polygon as its fallback, since that path does not score it.
        if (candidate.outline.size() > 100 || candidate.outline.size() < 3) return 0;
        Points pixels;
        // Taken by value, because Rotate changes the point in place and the candidate's outline
        // must stay unturned.
        for (CVector2<float> p : candidate.outline) {
            p.Rotate(candidate.angle);
            pixels.push_back(ToFloat(WholePixels(camera, candidate.centre + p)));
        }
        overlap = ToInt(static_cast<float>(CountPolygon(grid, pixels, RectMin, k)) / k + 0.5f);
        area = PolygonArea(pixels);
    } else if (candidate.kind == CRecognizedShape::CIRCLE) {
        const CVector2<int> centre = WholePixels(camera, candidate.centre);
        const int diameter = camera.ScaleToPixels(CVector2<float>(candidate.width, candidate.width)).x;
        // The width of a circle record is its diameter, here turned into pixels and halved with
        // rounding up: 99 gives a radius of 50.
        const int r = ToInt(static_cast<float>(diameter) * 0.5f + 0.5f);
        const int gx = ToInt(static_cast<float>(centre.x - ToInt(RectMin.x + 0.5f)) * k);
        const int gy = ToInt(static_cast<float>(centre.y - ToInt(RectMin.y + 0.5f)) * k);
        const int counted = RasterCircle(grid, ToShort(gx), ToShort(gy), ToShort(ToInt(k * static_cast<float>(r))), false);
        overlap = ToInt(static_cast<float>(counted) / k + 0.5f);
        area = static_cast<float>(r) * static_cast<float>(r) * 3.1415925f;
    } else {
        return 0;
    }
    // A stroke that covers no cell cannot be compared (no division by 0).
    if (overlap < 1 || !(area > 0) || strokeArea <= 0) return 0;
    // The cap keeps the covered share of the stroke at 1 or below. The second term takes off for
    // area the candidate has beyond the overlap: with a stroke area of 900, an overlap of 880 and
    // a candidate area of 1000, the score is 0.978 - 0.12, about 0.858 before the weight.
    const float o = static_cast<float>(std::min(overlap, strokeArea));
    const float score = o / static_cast<float>(strokeArea) - (1 - o / area);
    return score * candidate.weight;
}

std::vector<CVector2<float> > CShapeRecognizer::CleanLoop() const
{
    const Points& p = myPathPoints;
    const int m = static_cast<int>(p.size());
    const CSegmentBoxes boxes(p);
    // The search goes back from the end of the stroke, so the latest segment that crosses an
    // earlier one closes the loop.
    for (int j = 0; j + 2 <= m; ++j) {
        const int last = m - 1 - j;
        // The earlier segments d = 0 .. last - 4, nearest first.
        const size_t end = static_cast<size_t>(std::max(0, last - 3));
        for (size_t d = boxes.NextNear(last - 1, 0, end); d < end; d = boxes.NextNear(last - 1, d + 1, end)) {
            CVector2<float> meet;
            if (kest::LineIntersection(p[d], p[d + 1], p[last - 1], p[last], meet)) {
                // Both tails outside the crossing are dropped. If segment 9-10 crosses segment
                // 1-2, the loop is the meeting point followed by points 2 to 9. Without a crossing
                // the whole stroke is returned.
                Points loop;
                loop.push_back(meet);
                // Up to the point before the crossing segment's end: the
                // corner there belongs to the loop.
                loop.insert(loop.end(), p.begin() + d + 1, p.begin() + last);
                return loop;
            }
        }
    }
    return p;
}

CShapeHint CShapeRecognizer::GuessShapeKind() const
{
    struct CTurn
    {
        int index;
        float angle;
    };
    const Points loop = CleanLoop();
    const int n = static_cast<int>(loop.size());
    const float diagonal = (RectMax - RectMin).Length();
    CShapeHint hint;
    if (n == 0) {
        hint.kind = CShapeHint::OPEN;
        hint.value = 2.1f;
        return hint;
    }

    // The ends count as joined when their gap is under a fifth of the diagonal. The closing edge
    // then adds to the length and gets a turn of its own.
    const bool closed = (loop.front() - loop.back()).Length() / diagonal < 0.2f;
    const int visits = closed ? n : n - 1;
    std::vector<CTurn> turns;
    float length = 0;
    for (int i = 0; i < visits; ++i) {
        const CVector2<float>& a = loop[i % n];
        const CVector2<float>& b = loop[(i + 1) % n];
        const CVector2<float>& c = loop[(i + 2) % n];
        // The difference of two directions can leave the half-turn range, so it is brought back:
        // directions of 170 and -170 degrees differ by 340, which becomes -20.
        float turn = Angle((a - b).Normalize()) - Angle((b - c).Normalize());
        if (turn > 3.1415925f)
            turn -= 6.283185f;
        else if (turn < -3.1415925f)
            turn += 6.283185f;
        length += (a - b).Length();
        turns.push_back(CTurn{i, turn});
    }

    int corners = 0, sharp = 0;
    for (const CTurn& t : turns) {
        const float a = std::fabs(t.angle);
        // In degrees, a corner is a turn of about 54 to 138, and a sharp turn is one above about
        // 86. A right angle counts as both.
        if (0.95f < a && a < 2.4f) ++corners;
        if (a > 1.5f) ++sharp;
    }

    float lineScore = 0;
    // A nearly straight stroke is about as long as its diagonal. A closed 300 x 400 rectangle has
    // a length of 1400 against a diagonal of 500, a ratio of 2.8, and stays far outside the range.
    if (corners <= 1 && diagonal != 0 && 0.5f < length / diagonal && length / diagonal < 1.3f) lineScore = 2;

    // Measured on the stroke itself, not on the cleaned loop, whose tails are already cut off. A
    // gap over 100 pixels or over 35 percent of the diagonal settles the kind before the other
    // scores are made.
    const float gap = (myPathPoints.front() - myPathPoints.back()).Length();
    if (diagonal != 0 && (gap > 100 || gap / diagonal > 0.35f)) {
        Log().Debug() << "New line" << std::endl;
        hint.kind = CShapeHint::OPEN;
        hint.value = 2.1f;
        return hint;
    }

    float boxScore = 0;
    switch (corners) {
    case 4: boxScore = 1; break;
    case 5: boxScore = 0.85f; break;
    case 6: boxScore = 0.5f; break;
    case 7: boxScore = 0.2f; break;
    default: break;
    }

    float circleScore = 0;
    const float width = RectMax.x - RectMin.x, height = RectMax.y - RectMin.y;
    const float aspect = height != 0 ? width / height : 0;
    if (diagonal > 0 && 0.6f < aspect && aspect < 1.4f) {
        const int count = static_cast<int>(turns.size());
        // Short strokes with few points bend more from point to point, so they are allowed sharper
        // turns: a diagonal of 50 raises the threshold to 1.2.
        const float threshold = count < 30 && diagonal < 100 ? 20 / diagonal + 0.8f : 0.8f;
        // The last tenth of the turns may be sharp without ruling out a circle, as that is where
        // the two ends of the stroke meet. With 21 turns the limit is 18, so turns 18 to 20 are
        // exempt.
        const int limit = static_cast<int>(static_cast<float>(count - 1) * 0.9f);
        int sharpTurns = 0, moderate = 0;
        for (const CTurn& t : turns) {
            const float a = std::fabs(t.angle);
            if (a > threshold && t.index < limit) ++sharpTurns;
            if (0.45f < a && a < threshold) ++moderate;
        }
        // One sharp turn before the limit rules the circle out. Several moderate bends only lower
        // the score: two give 0.75, four give 0.5.
        if (sharpTurns == 0) circleScore = moderate > 1 ? 1.0f / static_cast<float>(moderate) + 0.25f : 1.0f;
    }

    float messScore = 0;
    // The search over pairs of segments is costly, so it runs only when more than a tenth of the
    // turns are sharp. A loop of 80 points then needs a ninth crossing to be a mess, and that
    // crossing ends both loops.
    if (static_cast<int>(static_cast<float>(turns.size()) * 0.1f) < sharp) {
        const int enough = std::max(5, static_cast<int>(static_cast<float>(n) * 0.1f));
        int crossings = 0;
        const CSegmentBoxes boxes(loop);
        const size_t end = static_cast<size_t>(n - 1);
        for (int i = 0; i + 1 < n && messScore == 0; ++i)
            for (size_t h = boxes.NextNear(i, i + 3, end); h < end; h = boxes.NextNear(i, h + 1, end))
                if (kest::LineIntersection(loop[i], loop[i + 1], loop[h], loop[h + 1]) && ++crossings > enough) {
                    messScore = 2.1f;
                    break;
                }
    }

    // A mess at 2.1 beats a line at 2, and both beat a box or circle, which reach 1 at most. A tie
    // between box and circle goes to the circle, even at 0 each; a value of 0 then leaves the
    // weights in Classify unchanged.
    if (lineScore < messScore && messScore > boxScore && messScore > circleScore) {
        hint.kind = CShapeHint::MESS;
        hint.value = messScore;
    } else if (lineScore > boxScore && lineScore > circleScore) {
        hint.kind = CShapeHint::LINE_BY_LENGTH;
        hint.value = lineScore;
    } else if (circleScore < boxScore) {
        hint.kind = CShapeHint::BOX;
        hint.value = boxScore * 0.75f;
    } else {
        hint.kind = CShapeHint::CIRCLE;
        hint.value = circleScore;
    }
    return hint;
}

std::vector<CRecognizedShape> CShapeRecognizer::MakeBoxCandidates() const
{
    std::vector<CRecognizedShape> boxes;
    CRecognizedShape box;
    const auto near = [](const CVector2<float>& a, const CVector2<float>& b) { return (a - b).Length() < 5; };
    // When the four extreme points fall together in two opposite corners, the stroke is a thin
    // slanted bar.
    if ((near(PTop, PRight) && near(PBottom, PLeft)) || (near(PTop, PLeft) && near(PBottom, PRight))) {
        const CVector2<float> centre = 0.5f * (PTop + PBottom);
        const float angle = Angle((PTop - PBottom).Normalize());
        const float length = (PTop - PBottom).Length() + 5;
        float thickness = 2;
        // Six thicknesses are offered and the scoring picks among them. They grow from 2 to about
        // 15.2, which SetBox cuts to 2, 3, 4, 6, 10 and 15 pixels.
        for (int i = 0; i < 6; ++i, thickness *= 1.5f) {
            box.SetBox(myCamera, centre.x, centre.y, angle, length, thickness);
            boxes.push_back(box);
        }
    }

    float w = std::max(RectMax.x - RectMin.x, 2.0f), h = std::max(RectMax.y - RectMin.y, 2.0f);
    const CVector2<float> centre = RectMin + CVector2<float>(w / 2, h / 2);
    box.SetBox(myCamera, centre.x, centre.y, 0, w, h);
    boxes.push_back(box);
    // Width and height shrink by 5 percent in turn about the same centre, which makes seven
    // upright boxes with the full one. From 200 x 100 the next are 190 x 100 and 190 x 95. A
    // wobbly side pushes the bounding rectangle out, and a smaller box can then fit better.
    for (int i = 0; i < 3; ++i) {
        w *= 0.95f;
        box.SetBox(myCamera, centre.x, centre.y, 0, w, h);
        boxes.push_back(box);
        h *= 0.95f;
        box.SetBox(myCamera, centre.x, centre.y, 0, w, h);
        boxes.push_back(box);
    }

    if (!(PTop == PBottom) && !(PLeft == PRight)) {
        // The four extreme points are taken as the corners of a turned box, centred where its
        // diagonals cross. For a diamond with corners at (50, 0), (100, 50), (50, 100) and (0,
        // 50), the centre is (50, 50) and blAngle is -135 + 180 = 45 degrees.
        const CVector2<float> tr = PTop - PRight, bl = PLeft - PBottom, rb = PRight - PBottom, lt = PLeft - PTop;
        const CVector2<float> m = SegmentIntersectionPoint(PTop, PBottom, PLeft, PRight);
        const float blAngle = Angle(bl.Normalize()) + 3.14159f;
        const float ltAngle = Angle(lt.Normalize()) + 3.14159f;
        const float trL = tr.Length(), blL = bl.Length(), rbL = rb.Length(), ltL = lt.Length();
        // Opposite sides of a drawn box differ in length, so the longer of each pair is tried
        // first and the shorter further down. Width and height change places along with the angle,
        // because lt runs along the other side.
        box.SetBox(myCamera, m.x, m.y, blAngle, std::max({trL, blL, 5.0f}), std::max({rbL, ltL, 5.0f}));
        boxes.push_back(box);
        box.SetBox(myCamera, m.x, m.y, ltAngle, std::max({rbL, ltL, 5.0f}), std::max({trL, blL, 5.0f}));
        boxes.push_back(box);
        box.SetBox(myCamera, m.x, m.y, blAngle, std::max(std::min(trL, blL), 5.0f), std::max(std::min(rbL, ltL), 5.0f));
        boxes.push_back(box);
        box.SetBox(myCamera, m.x, m.y, ltAngle, std::max(std::min(rbL, ltL), 5.0f), std::max(std::min(trL, blL), 5.0f));
        boxes.push_back(box);
    }
    return boxes;
}

CRecognizedShape CShapeRecognizer::MakeCircleCandidate(const CRasterGrid& grid, float k) const
{
    const CVector2<float> q = myCentroid - RectMin;
    const float width = RectMax.x - RectMin.x, height = RectMax.y - RectMin.y;
    // The distance from the centroid to the farthest corner of the rectangle, so that the rays
    // placed on this circle start outside the stroke or on its edge.
    const float radius = CVector2<float>(std::max(q.x, width - q.x), std::max(q.y, height - q.y)).Length();
    kest::math::CAverager<float> average;
    for (int i = 0; i < 20; ++i) {
        CVector2<float> t;
        switch (i) {
        case 0: t = CVector2<float>(0, 0); break;
        case 1: t = CVector2<float>(width, 0); break;
        case 2: t = CVector2<float>(width, height); break;
        case 3: t = CVector2<float>(0, height); break;
        default:
            t = CVector2<float>(q.x - radius, q.y);
            // Sixteen of the twenty rays start 22.5 degrees apart around the centroid; the other
            // four come from the corners of the rectangle.
            t.RotateAround(q, static_cast<float>(i - 4) * 0.392699f);
            break;
        }
        // Each ray runs inward in grid cells and stops at the first filled one, so the distance
        // from there to the centroid is the stroke's radius in that direction. Dividing by k
        // brings it back to pixels. A ray that meets no filled cell ends at the centroid and adds
        // 0.
        const CVector2<float> hit = MarchRay(grid, k * t, k * q);
        average.Add((hit - k * q).Length() / k);
    }
    const float diameter = 2 * average.GetAverage();
    CRecognizedShape circle;
    circle.SetBox(myCamera, myCentroid.x, myCentroid.y, 0, diameter, diameter);
    circle.kind = CRecognizedShape::CIRCLE;
    return circle;
}

CRecognizedShape CShapeRecognizer::MakeOutlineCandidate(int kind) const
{
    CRecognizedShape shape;
    shape.kind = kind;
    // Set before SetOutline, which adds the centre to each offset for the bounds. The offsets are
    // taken from the same centroid, so centre plus offset gives back the drawn point.
    shape.centre = myCamera.PixelsToPhysics(myCentroid);
    Points offsets;
    offsets.reserve(mySimplifiedPoints.size());
    for (const CVector2<float>& p : mySimplifiedPoints) offsets.push_back(p - myCentroid);
    shape.SetOutline(myCamera, offsets);
    return shape;
}

CRecognizedShape CShapeRecognizer::MakePolygonCandidate() const
{
    if (myPathPoints.size() < 3) return CRecognizedShape();
    return MakeOutlineCandidate(CRecognizedShape::POLYGON);
}

CRecognizedShape CShapeRecognizer::MakeLineCandidate() const { return MakeOutlineCandidate(CRecognizedShape::LINE); }

} // namespace quillo
