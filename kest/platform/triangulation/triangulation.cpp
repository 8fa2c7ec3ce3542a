/*
 * Cuts a closed outline into triangles by ear clipping. The input is clamped, checked for finite
 * values, stripped of repeated and collinear points, tested for self-crossing and turned
 * counter-clockwise, in that order, because each step relies on the ones before. Each working
 * point carries its index in the caller's array, so the output stays valid however points are
 * dropped or reversed. Tolerances follow the outline's size, and failure is reported as zero
 * triangles.
 */
#include "kest/platform/triangulation/triangulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

HGRD_VectorContainer::HGRD_VectorContainer() : myCount(0)
{
    for (int i = 0; i < HGRD_MaxPoints; ++i)
        myPoints[i][0] = myPoints[i][1] = 0.f;
}

HGRD_TriangleData::HGRD_TriangleData() : myCount(0)
{
    for (int i = 0; i < HGRD_MaxTriangles; ++i)
        myTriangles[i].myIndex[0] = myTriangles[i].myIndex[1] = myTriangles[i].myIndex[2] = 0;
}

namespace {

struct Point
{
    double x, y;
    int index;   // into the caller's points
};

// Twice the signed area of triangle o, a, b: positive for a left turn, with y pointing up. At the
// inner corner of an L, from (3,1) over (1,1) to (1,3), it gives -2 * 2 - 0 * -2 = -4, a right
// turn.
double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Collinear when the turn at b is below a tiny angle, whatever the scale.
bool Collinear(const Point& a, const Point& b, const Point& c)
{
    const double abx = b.x - a.x, aby = b.y - a.y, bcx = c.x - b.x, bcy = c.y - b.y;
    const double len = std::sqrt((abx * abx + aby * aby) * (bcx * bcx + bcy * bcy));
    // The cross product over both lengths is the sine of the turn, hence independent of scale. A
    // reversal also counts as collinear, so spikes are removed, and a zero-length edge passes as 0
    // <= 0.
    return std::fabs(abx * bcy - aby * bcx) <= 1e-7 * len;
}

bool Same(const Point& a, const Point& b, double eps)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

int Sign(double v, double eps) { return v > eps ? 1 : (v < -eps ? -1 : 0); }

// Just a bounding box test, so it is meaningful only once p is known to lie on the line through a
// and b.
bool OnSegment(const Point& a, const Point& b, const Point& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Segments ab and cd meet (touching counts).
bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d, double eps)
{
    const int d1 = Sign(Cross(a, b, c), eps), d2 = Sign(Cross(a, b, d), eps);
    const int d3 = Sign(Cross(c, d, a), eps), d4 = Sign(Cross(c, d, b), eps);
    // A proper crossing: the ends of each segment lie strictly on opposite sides of the other.
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && OnSegment(a, b, c)) || (d2 == 0 && OnSegment(a, b, d)) ||
           (d3 == 0 && OnSegment(c, d, a)) || (d4 == 0 && OnSegment(c, d, b));
}

// Compares each pair of edges that are not neighbours. Quadratic, but the outline has at most 64
// points.
bool SelfCrossing(const std::vector<Point>& poly, double eps)
{
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a point by construction.
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (SegmentsMeet(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n], eps))
                return true;
        }
    }
    return false;
}

// p inside or on the border of the counter-clockwise triangle abc.
bool InTriangle(const Point& a, const Point& b, const Point& c, const Point& p, double eps)
{
    return Cross(a, b, p) >= -eps && Cross(b, c, p) >= -eps && Cross(c, a, p) >= -eps;
}

void DropCollinear(std::vector<Point>& poly)
{
    // Removing a point gives its neighbours new corners, which may now be straight, so passes
    // repeat until one removes nothing.
    bool changed = true;
    while (changed && poly.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < poly.size() && poly.size() >= 3; ++i) {
            const size_t n = poly.size();
            if (Collinear(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n])) {
                poly.erase(poly.begin() + static_cast<long>(i));
                changed = true;
                // The next point has moved into this slot and must be looked at too. At i = 0 the
                // unsigned value wraps, and the loop's ++i brings it back to 0.
                --i;
            }
        }
    }
}

}  // namespace

HGRD_TriangleData HGRD_Triangulate(const HGRD_VectorContainer& outline)
{
    HGRD_TriangleData result;
    int count = outline.myCount;
    if (count < 0)
        count = 0;
    if (count > HGRD_MaxPoints)
        count = HGRD_MaxPoints;

    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<Point> poly;
    poly.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Point p{outline.myPoints[i][0], outline.myPoints[i][1], i};
        // A single NaN or infinity rejects the whole outline, as the comparisons and tolerances
        // below would mean nothing.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return result;
        if (poly.empty()) {
            minX = maxX = p.x;
            minY = maxY = p.y;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        poly.push_back(p);
    }
    const double scale = std::max(maxX - minX, maxY - minY);
    // Points that all coincide have a scale of 0 and stop here, before zero tolerances are derived
    // from it.
    if (poly.size() < 3 || !(scale > 0))
        return result;
    // Distances grow with the scale and areas with its square. An outline 2 units across gets 2e-6
    // and 4e-12.
    const double pointEps = scale * 1e-6;
    const double areaEps = scale * scale * 1e-12;

    // Repeated points, the closing copy of the first among them.
    std::vector<Point> distinct;
    for (const Point& p : poly)
        if (distinct.empty() || !Same(distinct.back(), p, pointEps))
            distinct.push_back(p);
    // Drops from the back, so the first point's index survives rather than that of its closing
    // copy.
    while (distinct.size() > 1 && Same(distinct.front(), distinct.back(), pointEps))
        distinct.pop_back();
    DropCollinear(distinct);
    if (distinct.size() < 3 || SelfCrossing(distinct, areaEps))
        return result;

    // Twice the signed area; its sign gives the direction of the outline.
    double area = 0;
    for (size_t i = 0; i < distinct.size(); ++i) {
        const Point& a = distinct[i];
        const Point& b = distinct[(i + 1) % distinct.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) <= areaEps)
        return result;
    if (area < 0) {
        // Clip counter-clockwise; the caller orders each triangle itself.
        std::vector<Point> reversed(distinct.rbegin(), distinct.rend());
        distinct.swap(reversed);
    }

    // Each round cuts one ear, a convex corner whose triangle holds no other point, and leaves a
    // smaller polygon for the next round.
    std::vector<Point> rest = distinct;
    std::vector<HGRD_TriangleHelper> triangles;
    while (rest.size() > 3) {
        const size_t n = rest.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            const Point& a = rest[(i + n - 1) % n];
            const Point& b = rest[i];
            const Point& c = rest[(i + 1) % n];
            if (Cross(a, b, c) <= areaEps)
                continue;   // reflex
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n)
                    continue;
                // A point coinciding with a corner would count as lying on the border and block
                // the ear.
                if (Same(rest[j], a, pointEps) || Same(rest[j], b, pointEps) || Same(rest[j], c, pointEps))
                    continue;
                empty = !InTriangle(a, b, c, rest[j], areaEps);
            }
            if (!empty)
                continue;
            // The indices are copied before the erase, which invalidates the references a, b and
            // c.
            triangles.push_back(HGRD_TriangleHelper{{a.index, b.index, c.index}});
            rest.erase(rest.begin() + static_cast<long>(i));
            // The cut can leave a neighbouring corner straight. Such a corner could never be
            // clipped, since its cross product is about zero.
            DropCollinear(rest);
            clipped = true;
        }
        if (!clipped)
            return HGRD_TriangleData();   // numerically stuck: better no cover than a partial one
    }
    // DropCollinear may have left fewer than three points, in which case nothing remains to cover.
    if (rest.size() == 3 && Cross(rest[0], rest[1], rest[2]) > areaEps)
        triangles.push_back(HGRD_TriangleHelper{{rest[0].index, rest[1].index, rest[2].index}});

    for (size_t i = 0; i < triangles.size() && i < static_cast<size_t>(HGRD_MaxTriangles); ++i)
        result.myTriangles[i] = triangles[i];
    // At most 64 points yield at most 62 triangles, so the limit cuts nothing off.
    result.myCount = static_cast<int>(std::min<size_t>(triangles.size(), HGRD_MaxTriangles));
    return result;
}
