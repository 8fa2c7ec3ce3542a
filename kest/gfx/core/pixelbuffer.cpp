/*
 * Allocates a zeroed block of pixels and copies clipped blocks between two buffers. A refused or
 * failed allocation leaves a null pointer and zero sizes, which CopyFrom detects through IsValid
 * before it touches memory.
 */
#include "kest/gfx/core/pixelbuffer.h"

#include <algorithm>
#include <cstring>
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
    // A buffer of 0 x 0 or 5 x 0 still gets one element, so it counts as valid, unlike a failed
    // one.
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

void CPixelBuffer::CopyFrom(const CPixelBuffer& from, int fromX, int fromY, int toX, int toY, int w, int h,
                            int& copiedX, int& copiedY, int& copiedW, int& copiedH)
{
    copiedX = copiedY = copiedW = copiedH = 0;
    if (!from.IsValid() || !IsValid()) return;
    // With fromX = -3, toX = 2 and w = 10 the first column is 3: copying starts at source column 0
    // and target column 5.
    const int jStart = std::max({0, -fromX, -toX});
    const int iStart = std::max({0, -fromY, -toY});
    const int jEnd = std::min({w, from.width - fromX, width - toX});
    const int iEnd = std::min({h, from.height - fromY, height - toY});
    if (jEnd <= jStart || iEnd <= iStart) return;
    const std::size_t bytes = static_cast<std::size_t>(jEnd - jStart) * 4u;
    for (int i = iStart; i < iEnd; ++i)
        std::memmove(&At(toX + jStart, toY + i), from.pixels + from.Index(fromX + jStart, fromY + i), bytes);
    copiedX = toX + jStart;
    copiedY = toY + iStart;
    copiedW = jEnd - jStart;
    copiedH = iEnd - iStart;
}

} // namespace kest
