// Pieces of work that the renderers' texture surfaces share, whatever their
// device: rectangle clipping, the dirty rectangle of a drawing helper,
// placing and stamping a brush mask into a helper's pixels, and writing a
// surface's pixel image as PNG. Plain functions on values; main thread only.
#ifndef KEST_GFX_CORE_SURFACETOOLS_H
#define KEST_GFX_CORE_SURFACETOOLS_H

#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"

#include <string>

namespace kest {

// The common part of two rectangles; w and h 0 when they do not meet.
CRect<int> IntersectRects(const CRect<int>& a, const CRect<int>& b);

// A rectangle relative to a surface's source rectangle, in texture pixels:
// offset by the source's position, width and height cut at its right and
// bottom edges (never below 0).
CRect<int> SourceToTextureRect(const CRect<int>& rect, const CRect<int>& source);

// The dirty rectangle (dirty, x, y, w, h) of a drawing helper over a
// buffer of bufferW x bufferH grows to hold the area (ax, ay, aw, ah), kept
// inside the buffer. True when it then covers the whole buffer.
bool GrowDirtyRect(bool& dirty, int& x, int& y, int& w, int& h, int ax, int ay, int aw, int ah, int bufferW,
                   int bufferH);

// Where a brush mask centred on (x, y) lands on a surface of w x h pixels:
// the target area (left, top, right, bottom) and the window of the mask
// that lies inside the surface.
struct CStampArea
{
    int left;
    int top;
    int right;
    int bottom;
    int windowLeft;
    int windowTop;
    int windowW;
    int windowH;
};
CStampArea PlaceAlphaMap(const CAlphaMap& mask, int x, int y, int surfaceW, int surfaceH);

// The renderers' drawing helpers hold pixels as surfaces give them (alpha
// in bits 24-31, red 16-23, green 8-15, blue 0-7): the colour with red and
// blue trading places, so that packing it puts red where they read red.
inline CColor<unsigned char> HelperPixelColor(const CColor<unsigned char>& color)
{
    return CColor<unsigned char>(color.b, color.g, color.r, color.a);
}

// Mixes the coloured mask into the pixels of the area, staying inside the
// buffer. The colour is packed as CColor packs it (red in bits 0-7): pass
// HelperPixelColor of a colour to stamp into the helpers of the renderers.
void StampAlphaMap(CPixelBuffer& pixels, const CAlphaMap& mask, const CStampArea& area,
                   const CColor<unsigned char>& color, IColorMixer& mixer, int maxAlpha);

// Writes the image as an 8-bit RGBA PNG (channels 2, 1, 0, 3 of each
// colour) with the "Comment" text "Created with LodePNG". False unless the
// name ends in "png", or when it cannot be written (logged with who).
bool SavePixelDataAsPng(const IPixel::PixelData& image, const std::string& fileName, const char* who);

} // namespace kest

#endif
