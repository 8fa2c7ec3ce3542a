/*
 * Fits rectangles and brush masks to the surface or buffer they refer to, and carries out the
 * pixel work that follows. For a stamp, PlaceAlphaMap works out the target area and the visible
 * window of the mask, and StampAlphaMap mixes that window into the buffer row by row.
 * GrowDirtyRect keeps no state of its own: the dirty rectangle belongs to the caller and is
 * changed through references. Right and bottom edges are exclusive throughout.
 */
#include "kest/gfx/core/surfacetools.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/log/log.h"

#include <lodepng.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kest {

CRect<int> IntersectRects(const CRect<int>& a, const CRect<int>& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that merely touch do not meet: x 0 with width 10 and x 10 give left = right = 10
    // and so an empty result.
    if (right <= left || bottom <= top) return CRect<int>(left, top, 0, 0);
    return CRect<int>(left, top, right - left, bottom - top);
}

CRect<int> SourceToTextureRect(const CRect<int>& rect, const CRect<int>& source)
{
    // With a source at x 100, width 50, a rectangle at x 40, width 20, lands at 140 and is cut to
    // width 10 at the edge 150. A negative x or y is only offset, not cut.
    CRect<int> result(rect.x + source.x, rect.y + source.y, rect.w, rect.h);
    const int right = source.x + source.w;
    const int bottom = source.y + source.h;
    if (result.x + result.w > right) result.w = right - result.x;
    if (result.y + result.h > bottom) result.h = bottom - result.y;
    if (result.w < 0) result.w = 0;
    if (result.h < 0) result.h = 0;
    return result;
}

bool GrowDirtyRect(bool& dirty, int& x, int& y, int& w, int& h, int ax, int ay, int aw, int ah, int bufferW,
                   int bufferH)
{
    // Kept within the buffer, so an upload never reaches past it.
    int left = std::max(ax, 0);
    int top = std::max(ay, 0);
    int right = std::min(ax + aw, bufferW);
    int bottom = std::min(ay + ah, bufferH);
    // An area outside the buffer leaves the existing dirty rectangle untouched.
    if (right <= left || bottom <= top) return false;
    // While dirty is false the old x, y, w and h are not read, so they may hold leftovers.
    if (dirty)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + w);
        bottom = std::max(bottom, y + h);
    }
    dirty = true;
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return w >= bufferW && h >= bufferH;
}

CStampArea PlaceAlphaMap(const CAlphaMap& mask, int x, int y, int surfaceW, int surfaceH)
{
    CStampArea area;
    // Half the size is rounded to the nearest whole, halves upwards. At x = 10 a mask 4 wide
    // covers columns 8 to 11, and one 5 wide covers 7 to 11.
    area.left = x - static_cast<int>(mask.width * 0.5 + 0.5);
    area.top = y - static_cast<int>(mask.height * 0.5 + 0.5);
    area.right = area.left + mask.width;
    area.bottom = area.top + mask.height;
    area.windowLeft = 0;
    area.windowTop = 0;
    area.windowW = mask.width;
    area.windowH = mask.height;
    if (area.left < 0)
    {
        // The window must be adjusted before left is reset, as it needs the negative value: left =
        // -3 with a mask 8 wide gives windowLeft 3 and windowW 5.
        area.windowLeft = -area.left;
        area.windowW += area.left;
        area.left = 0;
    }
    if (area.top < 0)
    {
        area.windowTop = -area.top;
        area.windowH += area.top;
        area.top = 0;
    }
    if (area.right > surfaceW)
    {
        // A mask wholly outside ends with a window of zero or negative size: left 70, width 8 on a
        // surface 64 wide gives 8 - 14 = -6. StampAlphaMap draws nothing for such a window.
        area.windowW -= area.right - surfaceW;
        area.right = surfaceW;
    }
    if (area.bottom > surfaceH)
    {
        area.windowH -= area.bottom - surfaceH;
        area.bottom = surfaceH;
    }
    return area;
}

void StampAlphaMap(CPixelBuffer& pixels, const CAlphaMap& mask, const CStampArea& area,
                   const CColor<unsigned char>& color, IColorMixer& mixer, int maxAlpha)
{
    // The mask must hold pitch x height cells, because the row pointers below step through it by
    // pitch.
    if (!pixels.IsValid() || mask.pitch < mask.width ||
        mask.values.size() < static_cast<std::size_t>(mask.pitch) * static_cast<std::size_t>(mask.height))
        return;
    // The source rectangle may be larger than the texture: stay inside it.
    const int rows = std::min(area.windowH, pixels.height - area.top);
    const int columns = std::min(area.windowW, pixels.width - area.left);
    // A row count of zero or less needs no test here, since the loop then does not run.
    if (columns <= 0 || area.windowLeft < 0 || area.windowTop < 0) return;
    // A row at a time: the brush mixers mix whole rows without a call per
    // cell, and a stroke is thousands of stamps.
    for (int i = 0; i < rows; ++i)
    {
        const int* cells = mask.values.data() + static_cast<std::size_t>(area.windowTop + i) * mask.pitch +
                           area.windowLeft;
        mixer.MixRow(cells, &pixels.At(area.left, area.top + i), columns, color,
                     static_cast<unsigned char>(maxAlpha));
    }
}

bool SavePixelDataAsPng(const IPixel::PixelData& image, const std::string& fileName, const char* who)
{
    // The comparison is case-sensitive and ignores the dot. Another ending returns false without a
    // log line, unlike a failed write.
    if (fileName.size() < 3 || fileName.compare(fileName.size() - 3, 3, "png") != 0) return false;
    const unsigned w = static_cast<unsigned>(image.GetWidth());
    const unsigned h = static_cast<unsigned>(image.GetHeight());
    std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h * 4u, 0);
    std::size_t k = 0;
    for (unsigned y = 0; y < h; ++y)
    {
        for (unsigned x = 0; x < w; ++x)
        {
            const CColor<unsigned char>& c = image.At(static_cast<int>(x), static_cast<int>(y));
            // The encoder reads these bytes as red, green, blue and alpha, so field b becomes the
            // file's red and field r its blue.
            bytes[k++] = c.b;
            bytes[k++] = c.g;
            bytes[k++] = c.r;
            bytes[k++] = c.a;
        }
    }
    lodepng::State state;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = 8;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    // Keeps the encoder from choosing a smaller colour type, so a grey or opaque image is also
    // stored as 8-bit RGBA.
    state.encoder.auto_convert = 0;
    state.encoder.text_compression = 0;
    state.encoder.zlibsettings.windowsize = 2048;
    lodepng_add_text(&state.info_png, "Comment", "Created with LodePNG");
    std::vector<unsigned char> png;
    const unsigned error = lodepng::encode(png, bytes, w, h, state);
    std::string reason = error ? lodepng_error_text(error) : "";
    // After an encoding error the write is not attempted, so reason keeps the encoder's text;
    // otherwise WriteFileAtomically gets it to fill in.
    if (error || !WriteFileAtomically(fileName, std::string(png.begin(), png.end()), &reason))
    {
        CLog::GetSingletonPtr()->Error() << who << "::SaveTo() - could not write " << fileName << ": "
                                         << reason << std::endl;
        return false;
    }
    return true;
}

} // namespace kest
