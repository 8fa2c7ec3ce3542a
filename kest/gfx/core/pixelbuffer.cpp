#include "kest/gfx/core/pixelbuffer.h"

#include <new>

namespace kest {

namespace {
const long long MaxPixels = 1LL << 30;
}

CPixelBuffer::CPixelBuffer(int w, int h)
    : pixels(nullptr), width(0), height(0), pitch(0), xOffset(0), yOffset(0)
{
    if (w < 0 || h < 0) return;
    const long long count = static_cast<long long>(w) * h;
    if (count >= MaxPixels) return;
    pixels = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(count > 0 ? count : 1)]();
    if (!pixels) return;
    width = w;
    height = h;
    pitch = w;
}

CPixelBuffer::~CPixelBuffer()
{
    delete[] pixels;
}

} // namespace kest
