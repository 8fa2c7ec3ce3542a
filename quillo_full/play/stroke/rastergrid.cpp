/*
 * Breaks circles, polygons and single rows or columns into runs of cells on a byte grid, and walks
 * rays across that grid. The circle and polygon routines hand row spans to one shared span
 * routine, which clamps them and then either sets the cells or counts those already set. The grid
 * is the one state they share, so a shape has to be filled in before a count or a ray against it
 * can find anything.
 */
#include "quillo_full/play/stroke/rastergrid.h"

#include <algorithm>
#include <cmath>

namespace quillo {

namespace {

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// 16.16 fixed point to the nearest whole number, halves up.
int Round16(int v) { return (v >> 16) + ((v >> 15) & 1); }

// The edge's x on row y in 16.16 fixed point; wide so that far-out points
// cannot overflow, then held to the int range.
int Crossing(int xa, int ya, int xb, int yb, int y)
{
    // Needs ya below yb, which RasterPolygon ensures by skipping level edges and swapping the
    // ends. An edge from (0, 0) to (10, 4) has a step of 16384, so on row 1 its x is 163840, which
    // is 2.5 in 16.16.
    const long long step = (static_cast<long long>(y - ya) * 65536) / (yb - ya);
    const long long x = static_cast<long long>(xa) * 65536 + step * (xb - xa);
    return static_cast<int>(std::max<long long>(-(1LL << 31) + (1 << 16), std::min<long long>(x, (1LL << 31) - (1 << 16))));
}

} // namespace

// Members initialise in the order the header declares them: the sizes, the count made from them,
// then the cells sized by the count. That order must stay.
CRasterGrid::CRasterGrid(int width, int height)
    : myWidth(std::max(1, width)), myHeight(std::max(1, height)), myCellCount(myWidth * myHeight),
      myCells(static_cast<size_t>(myCellCount) + 1, 0)
{
}

int CRasterGrid::Index(int x, int y) const
{
    return Clamp(x, 0, myWidth - 1) + myWidth * Clamp(y, 0, myHeight - 1);
}

unsigned char CRasterGrid::GetCell(int x, int y) const { return myCells[static_cast<size_t>(Index(x, y))]; }

void CRasterGrid::SetCell(int x, int y, unsigned char value) { myCells[static_cast<size_t>(Index(x, y))] = value; }

bool IsCellSet(const CRasterGrid& grid, int x, int y) { return grid.GetCell(x, y) != 0; }

namespace {

// One span along a row (alongX) or a column; the row span of length 0
// counts its one cell when it is set. Clamped once, then walked on the
// cells directly: the shape recognition runs thousands of spans a stroke.
int RasterSpan(CRasterGrid& grid, int from, int to, int across, bool alongX, bool fill)
{
    const int length = alongX ? grid.GetWidth() : grid.GetHeight();
    // Both ends are held to the last index while the far end stays exclusive, so a span longer
    // than 0 stops short of the last cell. A grid therefore needs one cell more than the shape, as
    // Classify gives it.
    from = Clamp(from, 0, length - 1);
    to = Clamp(to, 0, length - 1);
    across = Clamp(across, 0, (alongX ? grid.GetHeight() : grid.GetWidth()) - 1);
    if (to < from) std::swap(from, to);
    unsigned char* cells = grid.GetCells();
    const int width = grid.GetWidth();
    unsigned char* first = alongX ? cells + static_cast<size_t>(across) * width + from
                                  : cells + static_cast<size_t>(from) * width + across;
    const size_t stride = alongX ? 1 : static_cast<size_t>(width);
    const int count = to - from;
    int result = fill ? count : 0;
    // The top and bottom rows of a circle arrive with both ends equal, and this lets them count a
    // set cell.
    if (alongX && count == 0 && *first != 0) ++result;
    if (fill) {
        if (alongX)
            std::fill(first, first + count, static_cast<unsigned char>(1));
        else
            for (int i = 0; i < count; ++i) first[i * stride] = 1;
    } else {
        for (int i = 0; i < count; ++i) result += first[i * stride] != 0;
    }
    return result;
}

} // namespace

int RasterSpanX(CRasterGrid& grid, int x0, int x1, int y, bool fill) { return RasterSpan(grid, x0, x1, y, true, fill); }

int RasterSpanY(CRasterGrid& grid, int x, int y0, int y1, bool fill) { return RasterSpan(grid, y0, y1, x, false, fill); }

int RasterCircle(CRasterGrid& grid, short cx, short cy, short radius, bool fill)
{
    if (radius < 0) return 0;
    if (radius == 0) return grid.GetCell(cx, cy);
    short x = 0, y = radius;
    short h = static_cast<short>(1 - radius);
    short g = static_cast<short>(5 - 2 * radius);
    short previousY = -1;
    int result = 0;
    while (y >= x) {
        // A row at distance y is drawn only when y has just changed, and the y != x test keeps the
        // two pairs of rows apart, so no row of the circle is counted twice. Radius 2 gives three
        // rows of 4 cells, plus a span of length 0 above and below.
        if (y != previousY) {
            if (y >= 1) result += RasterSpanX(grid, cx - x, cx + x, cy + y, fill);
            result += RasterSpanX(grid, cx - x, cx + x, cy - y, fill);
        }
        if (y != x) {
            if (x >= 1) result += RasterSpanX(grid, cx - y, cx + y, cy - x, fill);
            result += RasterSpanX(grid, cx - y, cx + y, cy + x, fill);
        }
        previousY = y;
        if (h >= 0) {
            h = static_cast<short>(h + g);
            g = static_cast<short>(g + 4);
            --y;
        } else {
            h = static_cast<short>(h + 2 * x + 3);
            g = static_cast<short>(g + 2);
        }
        ++x;
    }
    return result;
}

int RasterPolygon(CRasterGrid& grid, const short* xs, const short* ys, int count, bool fill)
{
    if (count < 3 || !xs || !ys) return -1;
    std::vector<int> crossings(static_cast<size_t>(count));
    int yMin = ys[0], yMax = ys[0];
    for (int i = 1; i < count; ++i) {
        yMin = std::min<int>(yMin, ys[i]);
        yMax = std::max<int>(yMax, ys[i]);
    }
    int result = 0;
    for (int y = yMin; y <= yMax; ++y) {
        int found = 0;
        for (int k = 0; k < count; ++k) {
            const int j = k == 0 ? count - 1 : k - 1;
            int xa = xs[j], ya = ys[j], xb = xs[k], yb = ys[k];
            if (ya == yb) continue;
            if (yb < ya) {
                std::swap(xa, xb);
                std::swap(ya, yb);
            }
            // An edge owns its upper end but not its lower one, so a corner where one edge follows
            // another downwards gives one crossing and the pairs hold. The last row takes lower
            // ends instead, or it would stay empty: a square from (0, 0) to (4, 4) covers 5 rows
            // of 4 cells.
            if ((ya <= y && y < yb) || (y == yMax && ya < y && y <= yb))
                crossings[static_cast<size_t>(found++)] = Crossing(xa, ya, xb, yb, y);
        }
        std::sort(crossings.begin(), crossings.begin() + found);
        // Crossings pair up as enter and leave. The nudge of 1 settles exact halves: a left end at
        // 2.5 becomes 3, a right end at 2.5 becomes 2.
        for (int i = 0; i + 1 < found; i += 2)
            result += RasterSpanX(grid, Round16(crossings[i] + 1), Round16(crossings[i + 1] - 1), y, fill);
    }
    return result;
}

CVector2<float> MarchRay(const CRasterGrid& grid, const CVector2<float>& start, const CVector2<float>& end)
{
    const CVector2<float> d = end - start;
    const float length = d.Length();
    if (!(length > 0) || !std::isfinite(length)) return end;
    CVector2<float> direction = d.Normalize();
    const float major = std::max(std::fabs(direction.x), std::fabs(direction.y));
    // With the larger component scaled to 1, each step moves one whole cell along the main axis
    // and skips no column or row there.
    direction = CVector2<float>(direction.x / major, direction.y / major);
    CVector2<float> p = start;
    for (int i = 0; static_cast<float>(i) < length; ++i) {
        // Points outside are passed over here, because GetCell would clamp them and report a
        // border cell as a hit.
        if (p.x >= 0 && p.x < grid.GetWidth() && p.y >= 0 && p.y < grid.GetHeight() &&
            IsCellSet(grid, static_cast<int>(p.x), static_cast<int>(p.y)))
            return p;
        p = p + direction;
    }
    return end;
}

} // namespace quillo
