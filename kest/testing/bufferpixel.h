// A processor-side surface for brush and sprite tests (needs kest_gfx_core,
// and lodepng for CBufferFactory::LoadImage): its pixels live in a
// CPixelBuffer that the shared brush stamp (PlaceAlphaMap, StampAlphaMap)
// writes, exactly as the renderers' drawing helpers are written.
// CBufferFactory makes such surfaces: blank ones, and ones read from PNG
// files with lodepng (the null surface for a file it cannot read). Install
// it with kest_test::CFactoryScope.
// Main thread only.
#ifndef KEST_TESTING_BUFFERPIXEL_H
#define KEST_TESTING_BUFFERPIXEL_H

#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/testing/stubpixel.h"

#include <lodepng.h>

#include <algorithm>

#include <string>
#include <vector>

namespace kest_test {

// Keeps a surface's pixels in memory as 32-bit words, so that tests can draw, load and copy
// without a renderer. The factory hands out these surfaces; brush code asks one for the shared
// stamper, whose Blit finds the surface behind the target and writes straight into its pixels.
// Single-pixel access, copies and clears leave out coordinates outside the buffer. The counters
// for stamps, loads and frees are there for tests to read.
class CBufferPixel : public CStubPixel
{
public:
    CBufferPixel(int w, int h, const std::string& fileName = std::string())
        : CStubPixel(w, h, fileName), pixels(w, h)
    {
    }

    // The stamper every buffer surface shares; it counts its stamps.
    class CStamper : public kest::IBrushBlittingInterface
    {
    public:
        void Blit(kest::IPixel* target, const kest::CAlphaMap* mask, int x, int y,
                  const kest::CColor<unsigned char>& color, kest::IColorMixer* mixer, int maxAlpha) override
        {
            // A target of another kind, or a missing mask or mixer, draws nothing and leaves the
            // count alone.
            CBufferPixel* surface = dynamic_cast<CBufferPixel*>(target);
            if (!surface || !mask || !mixer) return;
            ++stamps;
            const kest::CStampArea area =
                kest::PlaceAlphaMap(*mask, x, y, surface->GetWidth(), surface->GetHeight());
            kest::StampAlphaMap(surface->pixels, *mask, area, color, *mixer, maxAlpha);
        }
        long stamps = 0;
    };
    static CStamper& Stamper()
    {
        // One instance for the whole program, so stamps adds up over all surfaces until a test
        // resets it.
        static CStamper stamper;
        return stamper;
    }

    kest::IBrushBlittingInterface* GetBrushBlittingInterface() override { return &Stamper(); }

    Color GetPixel(int x, int y) override
    {
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return Color();
        return Color(static_cast<unsigned int>(pixels.At(x, y)));
    }
    void PutPixel(int x, int y, Color color) override
    {
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return;
        pixels.At(x, y) = color.Get32();
    }
    PixelData GetPixelData() override
    {
        PixelData data(pixels.width, pixels.height);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) data.At(x, y) = GetPixel(x, y);
        return data;
    }
    // Hands out the member itself, so the pointer is good only while the surface lives; the flag
    // changes nothing.
    kest::CPixelBuffer* GetPixelBuffer(bool) override { return &pixels; }

    // Copies into another buffer surface, pixels outside either left out.
    using CStubPixel::BlitTo;
    // No scaling: the smaller of the two sizes counts, so a 10 x 4 source and a 6 x 8 destination
    // copy 6 x 4 pixels. Source pixels outside are skipped here, destination ones in PutPixel. The
    // using line keeps the base's other overloads visible, which this override would hide.
    bool BlitTo(kest::IPixel* target, const kest::CRect<int>& source, const kest::CRect<int>& destination) override
    {
        CBufferPixel* to = dynamic_cast<CBufferPixel*>(target);
        if (!to) return false;
        for (int y = 0; y < std::min(source.h, destination.h); ++y)
            for (int x = 0; x < std::min(source.w, destination.w); ++x)
            {
                const int sx = source.x + x, sy = source.y + y;
                if (sx < 0 || sy < 0 || sx >= pixels.width || sy >= pixels.height) continue;
                to->PutPixel(destination.x + x, destination.y + y, GetPixel(sx, sy));
            }
        return true;
    }
    void Clean(const kest::CRect<int>& rect) override
    {
        // Cut to the buffer: x = -2 with w = 5 clears columns 0 to 2 if the buffer is that wide.
        for (int y = std::max(0, rect.y); y < std::min(pixels.height, rect.y + rect.h); ++y)
            for (int x = std::max(0, rect.x); x < std::min(pixels.width, rect.x + rect.w); ++x)
                pixels.At(x, y) = 0;
    }

    kest::CPixelBuffer pixels;
};

class CBufferFactory : public kest::CGfxFactory
{
public:
    kest::IPixel* NewBuffer(int w, int h, kest::CColor<unsigned char>) override { return NewBuffer(w, h); }
    kest::IPixel* NewBuffer(int w, int h) override { return new CBufferPixel(w, h); }
    kest::IPixel* LoadImage(const std::string& fileName, kest::CColor<unsigned char>) override
    {
        std::vector<unsigned char> rgba;
        unsigned w = 0, h = 0;
        if (fileName.empty() || lodepng::decode(rgba, w, h, fileName) != 0) return kest::GetNullPixel();
        CBufferPixel* surface = new CBufferPixel(static_cast<int>(w), static_cast<int>(h), fileName);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                // Widened before the multiplication, so that the index of a large picture is not
                // computed in unsigned.
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                // Red goes into the lowest byte and alpha into the highest: bytes 1, 2, 3, 4
                // become 0x04030201.
                surface->pixels.At(static_cast<int>(x), static_cast<int>(y)) =
                    std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                    (std::uint32_t(p[3]) << 24);
            }
        ++loads;
        return surface;
    }
    kest::IPixel* NewSurface(kest::IPixel*) override { return new CBufferPixel(0, 0); }
    void FreeImage(kest::IPixel* surface) override
    {
        // The null surface that a failed LoadImage gives is neither deleted nor counted. Surfaces
        // from NewBuffer do count, so frees can exceed loads.
        if (!surface || surface->IsNull()) return;
        ++frees;
        delete surface;
    }
    int loads = 0;
    int frees = 0;
};

// Makes the factory current for its lifetime.
class CFactoryScope
{
public:
    explicit CFactoryScope(kest::CGfxFactory* factory) { kest::Gfx::SetGfxFactory(factory); }
    // Leaves no factory current, whatever was set before, so the end of an inner scope also ends
    // the outer one's effect.
    ~CFactoryScope() { kest::Gfx::SetGfxFactory(nullptr); }
    CFactoryScope(const CFactoryScope&) = delete;
    CFactoryScope& operator=(const CFactoryScope&) = delete;
};

} // namespace kest_test

#endif
