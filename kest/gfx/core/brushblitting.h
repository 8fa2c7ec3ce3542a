// Stamping brush masks into texture surfaces. A brush image hands its
// coverage mask (CAlphaMap), colour and mixer to the renderer's one static
// IBrushBlittingInterface (IPixel::GetBrushBlittingInterface), which mixes
// the coloured mask into the surface's processor-side pixels and marks the
// changed area for upload. The stamper keeps no reference to its arguments.
#ifndef KEST_GFX_CORE_BRUSHBLITTING_H
#define KEST_GFX_CORE_BRUSHBLITTING_H

#include "kest/utils/color/color.h"
#include "kest/utils/math/vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kest {

class IPixel;

// Coverage mask: width x height ints 0 (nothing) to 255 (full), row-major.
class CAlphaMap
{
public:
    CAlphaMap(int w, int h)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pitch(width),
          values(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
    }

    // 0 outside the mask.
    int Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return values[static_cast<std::size_t>(y) * pitch + x];
    }
    void Set(int x, int y, int value)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        values[static_cast<std::size_t>(y) * pitch + x] = value;
    }

    // Bilinear sample at a point relative to the mask's middle; cells
    // outside count 0, and so does any point left of or above the mask.
    static int Sample(const CVector2<float>& point, const CAlphaMap& mask);

    int width;
    int height;
    int pitch;
    std::vector<int> values;
    std::string name;
};

class IColorMixer
{
public:
    virtual ~IColorMixer() {}
    // Source alpha is the mask coverage, maxAlpha the brush colour's alpha.
    virtual CColor<unsigned char> Mix(const CColor<unsigned char>& source,
                                      const CColor<unsigned char>& destination,
                                      unsigned char maxAlpha) = 0;
    // One row of mask cells into packed pixels (red bits 0-7 .. alpha bits
    // 24-31); cells of 0 leave their pixel alone. The base calls Mix per
    // cell; the brush mixers give the same results without the calls.
    virtual void MixRow(const int* coverage, std::uint32_t* pixels, int count,
                        const CColor<unsigned char>& color, unsigned char maxAlpha);
};

class IBrushBlittingInterface
{
public:
    virtual ~IBrushBlittingInterface() {}
    // The mask is centred on (x, y), in the target's texture pixels, and
    // clipped to the target.
    virtual void Blit(IPixel* target, const CAlphaMap* mask, int x, int y,
                      const CColor<unsigned char>& color, IColorMixer* mixer, int maxAlpha) = 0;
};

} // namespace kest

#endif
