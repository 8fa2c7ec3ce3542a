/*
 * Tests the triangulation by comparing geometry rather than expecting particular triangles, since
 * an outline can be cut in many valid ways. Outlines are packed into the fixed-size record, and
 * the summed triangle areas are compared with the area of the polygon. Cases run from simple
 * shapes through degenerate ones to random outlines with fixed seeds. The shared helpers carry
 * expectations of their own, so calling them can already fail a test.
 */
#include "kest/platform/triangulation/triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using Outline = std::vector<std::pair<float, float>>;

// Packs the outline into the input record, by default repeating the first point at the end as a
// closed stroke would.
HGRD_TriangleData Triangulate(const Outline& points, bool close = true)
{
    HGRD_VectorContainer in;
    Outline all = points;
    if (close && !all.empty())
        all.push_back(all.front());
    in.myCount = static_cast<int>(all.size());
    // Copying stops at the record's capacity while myCount keeps the full size. For 64 points plus
    // the closing copy the count is 65, and the copy itself is not stored.
    for (size_t i = 0; i < all.size() && i < HGRD_MaxPoints; ++i) {
        in.myPoints[i][0] = all[i].first;
        in.myPoints[i][1] = all[i].second;
    }
    return HGRD_Triangulate(in);
}

// Shoelace formula; the absolute value makes the direction of the outline irrelevant. The unit
// square sums to 0 + 1 + 1 + 0 = 2, which halves to 1.
double PolygonArea(const Outline& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += double(u.first) * v.second - double(v.first) * u.second;
    }
    return std::fabs(a) * 0.5;
}

// Sum of triangle areas; every index must point into the outline passed and
// every triangle must have an area.
double CoveredArea(const HGRD_TriangleData& t, const Outline& p)
{
    double sum = 0;
    for (int i = 0; i < t.myCount; ++i) {
        const HGRD_TriangleHelper& tri = t.myTriangles[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(tri[k], 0);
            // An index equal to p.size() is allowed because it names the closing copy of the first
            // point; the modulo below maps it back to 0.
            EXPECT_LE(tri[k], static_cast<int>(p.size()));
        }
        const auto& a = p[size_t(tri[0]) % p.size()];
        const auto& b = p[size_t(tri[1]) % p.size()];
        const auto& c = p[size_t(tri[2]) % p.size()];
        // Half the cross product of two sides, computed in double so that float rounding is not
        // added to the sum.
        const double area = std::fabs((double(b.first) - a.first) * (double(c.second) - a.second) -
                                      (double(c.first) - a.first) * (double(b.second) - a.second)) * 0.5;
        EXPECT_GT(area, 0.0);
        sum += area;
    }
    return sum;
}

// Even-odd rule: a ray towards larger x flips the state at each edge it crosses, and an odd number
// of crossings means inside.
bool PointInPolygon(double x, double y, const Outline& p)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // The first condition skips edges that lie wholly on one side of y. It also rules out
        // horizontal edges, so the division cannot be by zero.
        if ((p[i].second > y) != (p[j].second > y) &&
            x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
            in = !in;
    }
    return in;
}

// The points start at (r, 0) and are not closed; the sign of the angle sets the direction.
Outline Circle(int n, float r, bool clockwise)
{
    Outline p;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
        p.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    return p;
}

}  // namespace

TEST(TriangulationTest, SimpleOutlinesAreCoveredInEitherOrientation)
{
    const Outline lShape = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    const Outline lReversed(lShape.rbegin(), lShape.rend());
    // A 2 by 2 square with a point in the middle of each side; those points must not yield
    // triangles without area.
    const Outline edgeMidpoints = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    const struct { const char* name; Outline points; } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"triangle", {{0, 0}, {4, 0}, {0, 3}}},
        {"concave L", lShape},
        {"concave L clockwise", lReversed},
        {"collinear points along the edges", edgeMidpoints},
        {"circle of 63 points", Circle(63, 2.f, false)},
        {"clockwise circle", Circle(40, 0.5f, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HGRD_TriangleData t = Triangulate(c.points);
        ASSERT_GT(t.myCount, 0);
        EXPECT_LE(t.myCount, HGRD_MaxTriangles);
        // The tolerance is relative, since the areas of the cases differ widely.
        EXPECT_NEAR(CoveredArea(t, c.points), PolygonArea(c.points), 1e-4 * PolygonArea(c.points));
    }
}

TEST(TriangulationTest, TrianglesOfAConcaveOutlineStayInside)
{
    // A comb: three teeth down from a bar.
    const Outline comb = {{0, 0}, {7, 0}, {7, 4}, {6, 4}, {6, 1}, {5, 1}, {5, 4}, {4, 4},
                          {4, 1}, {3, 1}, {3, 4}, {2, 4}, {2, 1}, {1, 1}, {1, 4}, {0, 4}};
    const HGRD_TriangleData t = Triangulate(comb);
    ASSERT_GT(t.myCount, 0);
    // A simple polygon of n corners needs n - 2 triangles, so these 16 points give at most 14.
    ASSERT_LE(t.myCount, static_cast<int>(comb.size()) - 2);
    for (int i = 0; i < t.myCount; ++i) {
        // The centroid lies strictly inside its triangle, so a triangle spanning a gap between
        // teeth can show up as a centroid outside the comb.
        double cx = 0, cy = 0;
        for (int k = 0; k < 3; ++k) {
            cx += comb[size_t(t.myTriangles[i][k]) % comb.size()].first / 3.0;
            cy += comb[size_t(t.myTriangles[i][k]) % comb.size()].second / 3.0;
        }
        EXPECT_TRUE(PointInPolygon(cx, cy, comb)) << "triangle " << i;
    }
    EXPECT_NEAR(CoveredArea(t, comb), PolygonArea(comb), 1e-6);
}

// An empty result is the expected answer for each of these, whether the outline collapses to fewer
// than three corners, crosses itself or holds a non-finite value.
TEST(TriangulationTest, DegenerateOrCrossingOutlinesGiveNoTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { const char* name; Outline points; } cases[] = {
        {"nothing", {}},
        {"one point", {{1, 1}}},
        {"two identical points", {{1, 1}, {1, 1}}},
        {"a straight line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"a line drawn back and forth", {{0, 0}, {1, 1}, {2, 2}, {1, 1}}},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
        {"loop crossing itself", {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, -1}, {1, -1}, {1, 2}, {0, 2}}},
        {"not a number", {{0, 0}, {1, 0}, {nan, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Triangulate(c.points).myCount, 0);
    }
}

TEST(TriangulationTest, CountsOutsideTheRecordAreClamped)
{
    HGRD_VectorContainer in;
    in.myCount = -5;
    EXPECT_EQ(HGRD_Triangulate(in).myCount, 0);

    // 64 points of a circle with a count claiming more: only 64 are read.
    const Outline circle = Circle(64, 1.f, false);
    for (size_t i = 0; i < circle.size(); ++i) {
        in.myPoints[i][0] = circle[i].first;
        in.myPoints[i][1] = circle[i].second;
    }
    in.myCount = 1000;
    const HGRD_TriangleData t = HGRD_Triangulate(in);
    // All 64 points are corners and none are collinear, so 64 - 2 = 62 triangles.
    EXPECT_EQ(t.myCount, 62);
    EXPECT_NEAR(CoveredArea(t, circle), PolygonArea(circle), 1e-4);
}

// The angles rise in steps of at most 120 degrees around the centre, so the outline cannot cross
// itself whatever the radii, and a cover must be found.
TEST(TriangulationTest, RandomStarShapesAreCoveredExactly)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> radius(0.2f, 3.f);
    for (int round = 0; round < 300; ++round) {
        // Gives 3 to 63 points, leaving room in the record for the closing copy.
        const int n = 3 + int(rng() % 61);
        Outline p;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const float r = radius(rng);
            p.push_back({float(10 + r * std::cos(a)), float(-5 + r * std::sin(a))});
        }
        SCOPED_TRACE(round);
        // Even rounds pass the closing copy and odd rounds leave it out; both forms must work.
        const HGRD_TriangleData t = Triangulate(p, round % 2 == 0);
        ASSERT_GT(t.myCount, 0);
        EXPECT_NEAR(CoveredArea(t, p), PolygonArea(p), 1e-3 * PolygonArea(p));
    }
}

TEST(TriangulationTest, ScribblesEitherCoverOrGiveNothing)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-2.f, 2.f);
    for (int round = 0; round < 2000; ++round) {
        Outline p;
        // Up to 64 points, so at the largest size the closing copy no longer fits and the outline
        // is closed implicitly.
        const int n = 3 + int(rng() % 62);
        for (int i = 0; i < n; ++i) {
            // Every third scribble lies on a pixel grid, full of repeats and lines.
            const float x = coord(rng), y = coord(rng);
            p.push_back(round % 3 ? std::make_pair(x, y) : std::make_pair(std::round(x), std::round(y)));
        }
        SCOPED_TRACE(round);
        const HGRD_TriangleData t = Triangulate(p);
        ASSERT_GE(t.myCount, 0);
        ASSERT_LE(t.myCount, HGRD_MaxTriangles);
        // Called for the checks inside it: valid indices and no triangle without area.
        CoveredArea(t, p);
    }
}
