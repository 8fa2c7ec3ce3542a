#include "quillo_full/play/stroke/mousepath.h"

#include "kest/utils/log/log.h"
#include "kest/utils/math/geometry.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/options/globaloptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace quillo {

namespace {

const float LARGEST = std::numeric_limits<float>::max();
const float LOWEST = -std::numeric_limits<float>::max();

float SquaredDistance(const CVector2<float>& a, const CVector2<float>& b) { return (a - b).LengthSquared(); }

// The detail and simplification filters share this step: a point too close
// to the last one is not taken; one that bends the line by more than the
// limit is appended, otherwise it replaces the last point.
void Filter(CMousePath::PointList& list, const CVector2<float>& n, float plot, float change, bool lowerLongSteps)
{
    if (list.size() < 2) {
        list.push_back(n);
        return;
    }
    const CVector2<float>& last = list[list.size() - 1];
    const CVector2<float>& before = list[list.size() - 2];
    const float d2 = SquaredDistance(n, last);
    if (d2 <= plot) return;
    const float deviation = kest::DistanceFromLineSegmentSquared(before, n, last);
    float limit = change;
    if (lowerLongSteps) {
        const float r = plot * 90 / d2;
        if (r < 1) limit = limit * (r + 9) * 0.1f;
    }
    if (deviation > limit)
        list.push_back(n);
    else
        list.back() = n;
}

// A stroke point is a screen pixel: points beyond this are no stroke's.
const float MAX_COORDINATE = 1e6f;
// How far captured bounds may lie outside the points kept of the stroke
// (the thinning drops points between them, never far off).
const float BOUNDS_MARGIN = 4096;

bool IsPlausible(float v) { return std::isfinite(v) && std::fabs(v) <= MAX_COORDINATE; }

// Bounds read from a file may be missing (left at their start values), not
// finite, short of the points or far off them; then all of them are made
// from the points as a capture makes them. Bounds that fit stay as read, so
// a solution replays with what was recorded.
void FitBoundsToPoints(CMousePath& path)
{
    if (path.PathPoints.empty()) return;
    CVector2<float> low = path.PathPoints.front(), high = low;
    for (const CVector2<float>& p : path.PathPoints) {
        low = CVector2<float>(std::min(low.x, p.x), std::min(low.y, p.y));
        high = CVector2<float>(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    const auto near = [&](const CVector2<float>& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && v.x >= low.x - BOUNDS_MARGIN &&
               v.x <= high.x + BOUNDS_MARGIN && v.y >= low.y - BOUNDS_MARGIN && v.y <= high.y + BOUNDS_MARGIN;
    };
    const bool fits = near(path.RectMin) && near(path.RectMax) && path.RectMin.x <= low.x &&
                      path.RectMin.y <= low.y && path.RectMax.x >= high.x && path.RectMax.y >= high.y &&
                      near(path.PLeft) && near(path.PRight) && near(path.PTop) && near(path.PBottom);
    if (fits) return;
    path.RectMin = low;
    path.RectMax = high;
    path.PLeft = path.PRight = path.PTop = path.PBottom = path.PathPoints.front();
    for (const CVector2<float>& p : path.PathPoints) {
        if (path.PRight.x <= p.x) path.PRight = p;
        if (p.x < path.PLeft.x) path.PLeft = p;
        if (path.PBottom.y <= p.y) path.PBottom = p;
        if (p.y < path.PTop.y) path.PTop = p;
    }
}

} // namespace

CMousePath::CMousePath() { Clear(); }
CMousePath::~CMousePath() {}

void CMousePath::Clear()
{
    PathPoints.clear();
    SimplifiedPathPoints.clear();
    PLeft = CVector2<float>(LARGEST, 0);
    PRight = CVector2<float>(LOWEST, 0);
    PTop = CVector2<float>(0, LARGEST);
    PBottom = CVector2<float>(0, LOWEST);
    RectMin = CVector2<float>(LARGEST, LARGEST);
    RectMax = CVector2<float>(LOWEST, LOWEST);
    myRopeAnchor = nullptr;
}

void CMousePath::AddPoint(const CVector2<float>& position)
{
    AddPoint(position, *CGlobalOptions::GetSingletonPtr()->myGameplay);
}

void CMousePath::AddPoint(const CVector2<float>& position, const GameplayOptions& options)
{
    const CVector2<float> n(std::trunc(position.x), std::trunc(position.y));
    if (!std::isfinite(n.x) || !std::isfinite(n.y)) return;
    if (PRight.x <= n.x) PRight = n;
    if (n.x < PLeft.x) PLeft = n;
    if (PBottom.y <= n.y) PBottom = n;
    if (n.y < PTop.y) PTop = n;
    if (n.x < RectMin.x) RectMin.x = n.x;
    if (n.y < RectMin.y) RectMin.y = n.y;
    if (n.x > RectMax.x) RectMax.x = n.x;
    if (n.y > RectMax.y) RectMax.y = n.y;

    Filter(PathPoints, n, options.highDetailPixelPlot, options.highDetailPixelChange, false);
    Filter(SimplifiedPathPoints, n, options.lowDetailPixelPlot, options.lowDetailPixelChange, true);
}

std::string CMousePath::PointsToText(const PointList& points)
{
    std::ostringstream out;
    for (const CVector2<float>& p : points) out << p.x << "," << p.y << ";";
    return out.str();
}

void CMousePath::TextToPoints(const std::string& text, PointList& points)
{
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        const std::string::size_type comma = piece.find(',');
        if (comma != std::string::npos) {
            std::string::size_type second = piece.find(',', comma + 1);
            if (second == std::string::npos) second = piece.size();
            float x = 0, y = 0;
            // Numbers that do not read stay 0, as the engine's float parse gives.
            kest::XmlTextToValue(piece.substr(0, comma), x);
            kest::XmlTextToValue(piece.substr(comma + 1, second - comma - 1), y);
            if (IsPlausible(x) && IsPlausible(y)) points.push_back(CVector2<float>(x, y));
        }
        start = end + 1;
    }
}

bool CMousePath::ThinPoints(PointList& points, size_t most)
{
    if (points.size() <= most || most < 2) return false;
    const size_t n = points.size();
    PointList kept;
    kept.reserve(most);
    // Point i of the kept list is point i (n - 1) / (most - 1) of the old.
    for (size_t i = 0; i < most; ++i) kept.push_back(points[i * (n - 1) / (most - 1)]);
    points.swap(kept);
    return true;
}

void CMousePath::SerializePoints(kest::CXmlSerializeContext& context, PointList& points, const std::string& name)
{
    if (context.IsWriting()) {
        context.BeginChild(name);
        kest::XmlWriteChild(context, PointsToText(points), "PData");
        context.EndChild(name);
        return;
    }
    kest::CXmlNode* list = context.NextChild(name);
    if (!list) return;
    if (const kest::CXmlNode* data = kest::XmlFindChild(list, "PData")) TextToPoints(data->GetContent(), points);
    const size_t read = points.size();
    if (ThinPoints(points, MAX_FILE_POINTS))
        kest::CLog::GetSingletonPtr()->Warning() << "CMousePath - " << name << ": " << read
                                                 << " points read, thinned to " << points.size() << std::endl;
}

void CMousePath::Serialize(kest::CXmlSerializeContext& context)
{
    kest::XmlSerialize(context, RectMin, "RectMin");
    kest::XmlSerialize(context, RectMax, "RectMax");
    kest::XmlSerialize(context, PLeft, "PLeft");
    kest::XmlSerialize(context, PRight, "PRight");
    kest::XmlSerialize(context, PTop, "PTop");
    kest::XmlSerialize(context, PBottom, "PBottom");
    SerializePoints(context, PathPoints, "PathPoints");
    SerializePoints(context, SimplifiedPathPoints, "SimplifiedPathPoints");
    if (!context.IsWriting()) FitBoundsToPoints(*this);
}

} // namespace quillo
