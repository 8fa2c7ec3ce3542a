/*
 * Draws the queued debug polylines through the current camera, ages the queue by one step per
 * call, and creates and frees the three objects that the Direct3D renderer globals own.
 */
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"

#include "kest/gfx/core/camera.h"

#include <algorithm>

namespace kest {

namespace {

// Points per line call; a longer polyline is drawn in pieces that share
// their end points.
const std::size_t LINE_POINTS = 256;
// Draws after the first one that the same lines stay on screen.
const int LINES_KEPT_FOR = 30;

} // namespace

void D3D_DrawDebugLines(CDebugLines& lines, d3d9sw::ID3DXLine* line)
{
    if (!line) return;
    ICamera* camera = GetCamera();
    d3d9sw::D3DXVECTOR2 points[LINE_POINTS];
    for (const CDebugLines::CEntry& entry : lines.GetEntries())
    {
        const std::uint32_t color = entry.color.Get32();
        std::size_t first = 0;
        // An entry with fewer than two points draws nothing.
        while (first + 1 < entry.points.size())
        {
            const std::size_t count = std::min(LINE_POINTS, entry.points.size() - first);
            for (std::size_t i = 0; i < count; ++i)
            {
                const CVector2<int>& p = entry.points[first + i];
                CRect<float> result;
                float angle = 0;
                camera->Transform(result, angle,
                                  CRect<float>(static_cast<float>(p.x), static_cast<float>(p.y), 0, 0), 0.0f);
                points[i].x = result.x;
                points[i].y = result.y;
            }
            line->Draw(points, static_cast<unsigned>(count), color);
            // The next piece starts on the last point drawn, so no gap appears. With 300 points,
            // the first call takes points 0 to 255 and the second takes 255 to 299; first then
            // becomes 299 and the loop ends.
            first += count - 1;
        }
    }
    if (!lines.IsDrawn())
    {
        lines.SetDrawn(true);
        lines.SetDrawCount(0);
    }
    else
    {
        lines.SetDrawCount(lines.GetDrawCount() + 1);
    }
    // The first call sets the count to 0, so call 32 brings it to 31 and empties the queue after
    // drawing.
    if (lines.GetDrawCount() > LINES_KEPT_FOR) lines.Clear();
}

namespace impl {

CGlobalD3D::CGlobalD3D()
    : myRenderState(new CRenderStateD3D), myScreenCoordinates(new CScreenCoordinates),
      myDebugLines(new CDebugLines)
{
}

CGlobalD3D::~CGlobalD3D()
{
    // Unregisters only itself, so globals installed in its place stay registered.
    if (GetRendererGlobals() == this) SetRendererGlobals(nullptr);
    delete myRenderState;
    delete myScreenCoordinates;
    delete myDebugLines;
}

} // namespace impl

} // namespace kest
