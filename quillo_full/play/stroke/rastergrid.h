// CRasterGrid: the small byte grid on which the shape recognition compares
// areas, with integer scan conversion in two modes: fill (set the covered
// cells; the result is the cells written, counted per span) and count (the
// result is how many covered cells are already set). Spans are clamped to
// the grid, so any input stays inside it; the polygon's scanline buffer is
// per call, so every routine is reentrant. Main thread or one grid a thread.
#ifndef QUILLO_STROKE_RASTERGRID_H
#define QUILLO_STROKE_RASTERGRID_H

#include "kest/utils/math/vector2.h"

#include <vector>

namespace quillo {

class CRasterGrid
{
public:
    // Sizes below 1 become 1.
    CRasterGrid(int width, int height);

    int GetWidth() const { return myWidth; }
    int GetHeight() const { return myHeight; }
    int GetCellCount() const { return myCellCount; }
    // Coordinates limited to the grid.
    unsigned char GetCell(int x, int y) const;
    // Coordinates limited to the grid (never past its last cell).
    void SetCell(int x, int y, unsigned char value);
    // Row by row, width cells a row.
    unsigned char* GetCells() { return myCells.data(); }

private:
    int Index(int x, int y) const;

    int myWidth;
    int myHeight;
    int myCellCount;
    std::vector<unsigned char> myCells;
};

enum ERasterMode
{
    RASTER_COUNT = 0,
    RASTER_FILL = 1
};

// Cells (x, y) for x from x0 up to but not including x1 (swapped when x1 <
// x0); a span of length 0 counts its one cell when it is set.
int RasterSpanX(CRasterGrid& grid, int x0, int x1, int y, bool fill);
// The same along a column, without the length-0 rule.
int RasterSpanY(CRasterGrid& grid, int x, int y0, int y1, bool fill);
// Midpoint circle filled with spans; radius 0 gives the centre cell's value.
int RasterCircle(CRasterGrid& grid, short cx, short cy, short radius, bool fill);
// Scanline fill with 16.16 fixed-point edge crossings; -1 for fewer than 3
// points.
int RasterPolygon(CRasterGrid& grid, const short* xs, const short* ys, int count, bool fill);
// The first point from start towards end that lies on a set cell, or end.
CVector2<float> MarchRay(const CRasterGrid& grid, const CVector2<float>& start, const CVector2<float>& end);
bool IsCellSet(const CRasterGrid& grid, int x, int y);

} // namespace quillo

#endif
