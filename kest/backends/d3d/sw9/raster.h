// The software device's pixel work, apart from its objects: filling,
// triangles with sampling, modulation and blending, lines, the stretch copy
// and the scaled copy into the SDL window. Texels are A8R8G8B8 (alpha bits
// 24-31, red 16-23, green 8-15, blue 0-7). Pixel centres lie on whole
// coordinates; a pixel is covered when its centre lies inside a triangle or
// on its top or left edge.
#ifndef KEST_BACKENDS_D3D_SW9_RASTER_H
#define KEST_BACKENDS_D3D_SW9_RASTER_H

#include "kest/backends/d3d/sw9/d3d9sw.h"

struct SDL_Surface;

namespace kest {
namespace d3d9sw {

// Pixels x in [left, right), y in [top, bottom) may be written.
struct CRasterClip
{
    int left;
    int top;
    int right;
    int bottom;
};

struct CRasterVertex
{
    float x;  // back-buffer pixels
    float y;
    std::uint32_t color;  // A8R8G8B8 diffuse
    float u;
    float v;
};

struct CRasterState
{
    CImage* target = nullptr;
    CRasterClip clip = {0, 0, 0, 0};
    const CImage* texture = nullptr;  // null: the diffuse colour alone
    bool linear = false;
    bool clampU = false;
    bool clampV = false;
    bool alphaFromDiffuse = false;  // alpha = texture alpha x diffuse alpha, else texture alpha
    bool blend = false;             // source alpha / inverse source alpha
};

void RasterTriangle(const CRasterState& state, const CRasterVertex& a, const CRasterVertex& b,
                    const CRasterVertex& c);
// The strip's two triangles (0, 1, 2) and (1, 2, 3). When they make a convex
// quad of one colour and one texture mapping (a sprite), it is drawn row by
// row as one span; the pixels are the two triangles' pixels.
void RasterStripQuad(const CRasterState& state, const CRasterVertex (&strip)[4]);
// What draws the filtered spans of turned and scaled sprites: the plain
// loop, four pixels at once (SSE2) or eight (AVX2). All give the same
// pixels: the tests hold each to the plain loop. By default the widest the
// processor has; a wider one is refused (false, nothing changed).
enum class ESpanPath
{
    PLAIN,
    FOUR,
    EIGHT
};
bool SetSpanPath(ESpanPath path);
ESpanPath GetWidestSpanPath();

// A line of one pixel's width from (x0, y0) to (x1, y1), the end point left
// out, blended by the colour's alpha.
void RasterLine(CImage& target, const CRasterClip& clip, float x0, float y0, float x1, float y1,
                std::uint32_t color);
// The rectangle, clipped to the image.
void FillRect(CImage& image, const RECT& rect, std::uint32_t color);
// Areas already checked to lie inside their images; point sampling.
void StretchCopy(CImage& destination, const RECT& to, const CImage& source, const RECT& from);
// The whole image scaled (nearest texel) over the whole locked surface.
void PresentScaled(const CImage& image, SDL_Surface* screen);
// Only the window pixels that show the image's area; gives them (empty when
// none).
RECT PresentScaled(const CImage& image, SDL_Surface* screen, const RECT& area);

} // namespace d3d9sw
} // namespace kest

#endif
