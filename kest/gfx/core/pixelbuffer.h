// CPixelBuffer: a processor-side block of 32-bit pixels, the memory behind
// the drawing helpers of both renderers' textures. Pixel (x, y) is at index
// (y + y offset) * pitch + x offset + x. The buffer owns its pixels.
#ifndef KEST_GFX_CORE_PIXELBUFFER_H
#define KEST_GFX_CORE_PIXELBUFFER_H

#include <cstdint>
#include <string>

namespace kest {

class CPixelBuffer
{
public:
    // All pixels 0. A size that cannot be allocated (negative, 2^30 pixels
    // or more, or out of memory) gives a 0 x 0 buffer without pixels.
    CPixelBuffer(int w, int h);
    ~CPixelBuffer();

    std::uint32_t* GetPixels() { return pixels; }
    const std::uint32_t* GetPixels() const { return pixels; }
    bool IsValid() const { return pixels != nullptr; }

    // No bounds check: callers stay within width x height.
    std::uint32_t& At(int x, int y) { return pixels[Index(x, y)]; }
    std::uint32_t At(int x, int y) const { return pixels[Index(x, y)]; }

    std::uint32_t* pixels;
    int width;
    int height;
    int pitch;
    int xOffset;
    int yOffset;
    std::string name;

    // Copies the w x h block at (fromX, fromY) of from to (toX, toY) here,
    // row by row; only pixels inside both buffers are copied. The block
    // copied, in this buffer's coordinates (empty when nothing was).
    void CopyFrom(const CPixelBuffer& from, int fromX, int fromY, int toX, int toY, int w, int h,
                  int& copiedX, int& copiedY, int& copiedW, int& copiedH);

private:
    CPixelBuffer(const CPixelBuffer&) = delete;
    CPixelBuffer& operator=(const CPixelBuffer&) = delete;

    long long Index(int x, int y) const
    {
        return (static_cast<long long>(y) + yOffset) * pitch + xOffset + x;
    }
};

} // namespace kest

#endif
