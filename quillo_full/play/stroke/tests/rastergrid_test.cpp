/*
 * Exercises the raster helpers on small grids: row and column spans, circles, polygons and marched
 * rays. With the last argument true a helper sets cells and, in general, returns how many it
 * covered; with false it counts those already set. Cells carry over from call to call within a
 * test, so a fill has to stand before the counts that rely on it.
 */
#include "quillo_full/play/stroke/rastergrid.h"

#include <gtest/gtest.h>

using namespace quillo;

TEST(RasterGrid, SpansClampToTheGridAndCountTheirModes)
{
    CRasterGrid grid(10, 5);
    EXPECT_EQ(4, RasterSpanX(grid, 6, 2, 1, true));  // swapped: cells 2..5
    for (int x = 0; x < 10; ++x) EXPECT_EQ(x >= 2 && x < 6, IsCellSet(grid, x, 1)) << x;
    EXPECT_EQ(4, RasterSpanX(grid, 2, 6, 1, true)) << "fill counts its length even over set cells";
    // The end is exclusive: 0 to 5 covers cells 0..4, of which the fill above set 2, 3 and 4.
    EXPECT_EQ(3, RasterSpanX(grid, 0, 5, 1, false));
    EXPECT_EQ(0, RasterSpanX(grid, 2, 2, 0, false));
    EXPECT_EQ(1, RasterSpanX(grid, 3, 3, 1, false)) << "a span of length 0 counts its set cell";

    // Entirely right of the grid: squeezed to the last column, length 0.
    grid.SetCell(9, 4, 1);
    EXPECT_EQ(1, RasterSpanX(grid, 20, 30, 4, false));
    EXPECT_EQ(1, RasterSpanX(grid, 20, 30, 99, true)) << "a length-0 span writes nothing but counts";
    EXPECT_EQ(0, RasterSpanY(grid, 9, 4, 4, false)) << "a column span of length 0 counts nothing";
    // Rows -5 to 3 clamp to 0 to 3, three cells; the count below finds them and one empty cell.
    EXPECT_EQ(3, RasterSpanY(grid, 0, -5, 3, true));
    EXPECT_EQ(3, RasterSpanY(grid, 0, 0, 4, false));

    // Cells far outside are clamped to the border, never past the buffer.
    grid.SetCell(1000, 1000, 7);
    EXPECT_EQ(7, grid.GetCell(9, 4));
    grid.SetCell(-3, -3, 5);
    EXPECT_EQ(5, grid.GetCell(0, 0));
    EXPECT_EQ(5, grid.GetCell(-100, -1));
}

TEST(RasterGrid, CirclesAndPolygonsFillAndCount)
{
    CRasterGrid grid(40, 40);
    EXPECT_EQ(0, RasterCircle(grid, 20, 20, 0, true)) << "radius 0 gives the centre cell's value";
    grid.SetCell(20, 20, 1);
    EXPECT_EQ(1, RasterCircle(grid, 20, 20, 0, false));
    EXPECT_EQ(0, IsCellSet(grid, 21, 20));
    EXPECT_EQ(0, RasterCircle(grid, 20, 20, -1, true));

    const int filled = RasterCircle(grid, 20, 20, 10, true);
    EXPECT_NEAR(3.14159 * 100, filled, 40);
    EXPECT_TRUE(IsCellSet(grid, 20, 12));
    EXPECT_FALSE(IsCellSet(grid, 20, 31));
    // Eight cells off on both axes is about 11.3 from the centre: outside radius 10, though inside
    // the circle's bounding square.
    EXPECT_FALSE(IsCellSet(grid, 28, 28));

    CRasterGrid empty(40, 40);
    const short xs[] = {2, 30, 2}, ys[] = {2, 2, 30};
    EXPECT_EQ(-1, RasterPolygon(empty, xs, ys, 2, true));
    EXPECT_EQ(0, RasterPolygon(empty, xs, ys, 3, false));
    const int triangle = RasterPolygon(empty, xs, ys, 3, true);
    EXPECT_NEAR(28 * 28 / 2, triangle, 50);
    EXPECT_EQ(triangle, RasterPolygon(empty, xs, ys, 3, false)) << "counting finds every cell it filled";
    // The slanted side runs along x + y = 32, so (5, 5) lies inside and (25, 25) beyond it.
    EXPECT_TRUE(IsCellSet(empty, 5, 5));
    EXPECT_FALSE(IsCellSet(empty, 25, 25));

    // Points far beyond the grid only squeeze onto its border; no overflow.
    const short farX[] = {-32768, 32767, 32767}, farY[] = {-32768, -32768, 32767};
    CRasterGrid small(5, 5);
    EXPECT_GT(RasterPolygon(small, farX, farY, 3, true), 0);
}

TEST(RasterGrid, RaysStopOnTheFirstSetCellOrAtTheirEnd)
{
    CRasterGrid grid(20, 20);
    EXPECT_EQ(CVector2<float>(15, 10), MarchRay(grid, CVector2<float>(0, 10), CVector2<float>(15, 10)));
    RasterSpanX(grid, 8, 12, 10, true);
    // Cells 8..11 are set, so a ray from the left stops at 8 and one from the right at 11.
    EXPECT_EQ(CVector2<float>(8, 10), MarchRay(grid, CVector2<float>(0, 10), CVector2<float>(15, 10)));
    EXPECT_EQ(CVector2<float>(11, 10), MarchRay(grid, CVector2<float>(19, 10), CVector2<float>(0, 10)));
    // From outside the grid inwards; a zero-length ray is its end.
    EXPECT_EQ(CVector2<float>(8, 10), MarchRay(grid, CVector2<float>(-5, 10), CVector2<float>(15, 10)));
    EXPECT_EQ(CVector2<float>(3, 3), MarchRay(grid, CVector2<float>(3, 3), CVector2<float>(3, 3)));
}
