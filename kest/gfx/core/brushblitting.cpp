/*
 * Reads brush masks between their cells with bilinear weights, and gives mixers a default row loop
 * that unpacks each covered pixel, passes it to Mix and packs the result again.
 */
#include "kest/gfx/core/brushblitting.h"


namespace kest {

int CAlphaMap::Sample(const CVector2<float>& point, const CAlphaMap& mask)
{
    const float X = point.x + mask.width * 0.5f;
    const float Y = point.y + mask.height * 0.5f;
    // The casts below cut toward zero, so -0.3 would land in cell 0 with a negative weight.
    if (X < 0.0f || Y < 0.0f) return 0;
    const int i = static_cast<int>(X);
    const int j = static_cast<int>(Y);
    const float fx = X - static_cast<float>(i);
    const float fy = Y - static_cast<float>(j);
    const float tl = static_cast<float>(mask.Get(i, j));
    // Get returns 0 past the last column or row, so coverage fades out there.
    const float tr = static_cast<float>(mask.Get(i + 1, j));
    const float bl = static_cast<float>(mask.Get(i, j + 1));
    const float br = static_cast<float>(mask.Get(i + 1, j + 1));
    const float value = (1.0f - fy) * ((1.0f - fx) * tl + fx * tr) + fy * ((1.0f - fx) * bl + fx * br);
    return static_cast<int>(value + 0.5f);
}

void IColorMixer::MixRow(const int* coverage, std::uint32_t* pixels, int count,
                         const CColor<unsigned char>& color, unsigned char maxAlpha)
{
    for (int i = 0; i < count; ++i) {
        const int v = coverage[i];
        // Skipped before Mix, so uncovered pixels keep their exact bits whatever the mixer does.
        if (v == 0) continue;
        const CColor<unsigned char> source(color.r, color.g, color.b, static_cast<unsigned char>(v & 0xff));
        const CColor<unsigned char> mixed =
            Mix(source, CColor<unsigned char>(static_cast<unsigned int>(pixels[i])), maxAlpha);
        pixels[i] = std::uint32_t(mixed.r) | (std::uint32_t(mixed.g) << 8) | (std::uint32_t(mixed.b) << 16) |
                    (std::uint32_t(mixed.a) << 24);
    }
}

} // namespace kest
