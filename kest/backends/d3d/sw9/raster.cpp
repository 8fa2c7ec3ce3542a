#include "kest/backends/d3d/sw9/raster.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest {
namespace d3d9sw {

namespace {

// Vertex positions are snapped to 1/256 of a pixel, so that an edge meant to
// lie on a pixel centre is not moved off it by rounding in the clip-space
// round trip.
float Snap(float value) { return std::floor(value * 256.0f + 0.5f) / 256.0f; }

// x / 255 rounded, for each of the two 16-bit lanes of x.
inline std::uint32_t Div255Lanes(std::uint32_t x)
{
    x += 0x00800080u;
    x += (x >> 8) & 0x00ff00ffu;
    return (x >> 8) & 0x00ff00ffu;
}

// src over dst by alpha a (0..255), all four channels; alpha too.
inline std::uint32_t Blend(std::uint32_t src, std::uint32_t dst, std::uint32_t a)
{
    const std::uint32_t na = 255u - a;
    const std::uint32_t rb = Div255Lanes((src & 0x00ff00ffu) * a + (dst & 0x00ff00ffu) * na);
    const std::uint32_t ag = Div255Lanes(((src >> 8) & 0x00ff00ffu) * a + ((dst >> 8) & 0x00ff00ffu) * na);
    return rb | (ag << 8);
}

// c0 + (c1 - c0) * w / 256 for every channel, w in 0..256.
inline std::uint32_t Lerp(std::uint32_t c0, std::uint32_t c1, std::uint32_t w)
{
    const std::uint32_t iw = 256u - w;
    const std::uint32_t rb = (((c0 & 0x00ff00ffu) * iw + (c1 & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = (((c0 >> 8) & 0x00ff00ffu) * iw + ((c1 >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
    return rb | ag;
}

// Channel by channel t * d / 255 (with d + 1 over 256, exact for d = 255).
inline std::uint32_t Modulate(std::uint32_t t, std::uint32_t d)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t tc = (t >> shift) & 0xffu;
        const std::uint32_t dc = (d >> shift) & 0xffu;
        out |= ((tc * (dc + 1u)) >> 8) << shift;
    }
    return out;
}

inline int Address(int i, int size, bool clamp)
{
    if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    i %= size;
    return i < 0 ? i + size : i;
}

struct CSampler
{
    const CImage* texture;
    float w;
    float h;
    int iw;
    int ih;
    bool linear;
    bool clampU;
    bool clampV;

    std::uint32_t Sample(float u, float v) const
    {
        if (!linear)
        {
            const int x = Address(static_cast<int>(std::floor(u * w)), iw, clampU);
            const int y = Address(static_cast<int>(std::floor(v * h)), ih, clampV);
            return texture->Row(static_cast<unsigned>(y))[x];
        }
        const float fx = u * w - 0.5f;
        const float fy = v * h - 0.5f;
        const float x0f = std::floor(fx);
        const float y0f = std::floor(fy);
        const std::uint32_t wx = static_cast<std::uint32_t>((fx - x0f) * 256.0f + 0.5f);
        const std::uint32_t wy = static_cast<std::uint32_t>((fy - y0f) * 256.0f + 0.5f);
        const int x0 = static_cast<int>(x0f);
        const int y0 = static_cast<int>(y0f);
        const int xa = Address(x0, iw, clampU);
        const int xb = Address(x0 + 1, iw, clampU);
        const std::uint32_t* row0 = texture->Row(static_cast<unsigned>(Address(y0, ih, clampV)));
        const std::uint32_t* row1 = texture->Row(static_cast<unsigned>(Address(y0 + 1, ih, clampV)));
        return Lerp(Lerp(row0[xa], row0[xb], wx), Lerp(row1[xa], row1[xb], wx), wy);
    }
};

// The x where the edge from p to q (p above q) crosses the row y. The same
// operands in the same order for both triangles that share an edge, so they
// agree on its pixels.
inline float EdgeX(const CRasterVertex& p, const CRasterVertex& q, float y)
{
    return p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
}

// One coloured texel, or the diffuse colour, with the stage's alpha.
inline std::uint32_t Shade(std::uint32_t texel, std::uint32_t diffuse, bool alphaFromDiffuse)
{
    std::uint32_t color = diffuse == 0xffffffffu ? texel : Modulate(texel, diffuse);
    if (!alphaFromDiffuse) color = (color & 0x00ffffffu) | (texel & 0xff000000u);
    return color;
}

inline void Write(std::uint32_t& pixel, std::uint32_t color, bool blend)
{
    if (!blend)
    {
        pixel = color;
        return;
    }
    const std::uint32_t a = color >> 24;
    if (a == 255u)
        pixel = color;
    else if (a != 0u)
        pixel = Blend(color, pixel, a);
}

// A run of texels one to one onto a run of pixels: the common case of a
// sprite that is neither turned nor scaled. A plain loop the compiler can
// vectorise.
void CopySpan(std::uint32_t* out, const std::uint32_t* texels, int count, std::uint32_t diffuse,
              bool alphaFromDiffuse, bool blend)
{
    const std::uint32_t diffuseAlpha = diffuse >> 24;
    const bool white = (diffuse & 0x00ffffffu) == 0x00ffffffu;
    if (!blend || !white)
    {
        for (int i = 0; i < count; ++i) Write(out[i], Shade(texels[i], diffuse, alphaFromDiffuse), blend);
        return;
    }
    // Branch-free: alpha 255 gives the texel, 0 the old pixel.
    const std::uint32_t scale = alphaFromDiffuse ? diffuseAlpha + 1u : 256u;
    for (int i = 0; i < count; ++i)
    {
        const std::uint32_t src = texels[i];
        out[i] = Blend(src, out[i], ((src >> 24) * scale) >> 8);
    }
}

bool theFourPixelSampling = true;

// What the filtered span writes, shared by its plain and its four-wide
// loop so that both give the same pixels.
struct CSpanShading
{
    bool white;              // the diffuse colour leaves the texel's colour as it is
    std::uint32_t diffuse;
    std::uint32_t alphaScale;  // 256: the texel's alpha, else diffuse alpha + 1
    bool blend;
};

inline void ShadeFiltered(std::uint32_t& pixel, std::uint32_t texel, const CSpanShading& shading)
{
    const std::uint32_t a = ((texel >> 24) * shading.alphaScale) >> 8;
    if (shading.blend && a == 0) return;
    const std::uint32_t color = shading.white ? texel : Modulate(texel, shading.diffuse);
    pixel = shading.blend ? Blend(color, pixel, a) : ((color & 0x00ffffffu) | (a << 24));
}

#if defined(__SSE2__)
// Four filtered pixels at once from 16.16 texel positions that lie inside
// the texture with their right and lower neighbours: the same arithmetic
// as Lerp, Modulate and Blend in 16-bit lanes, so the pixels come out as
// the plain loop makes them (alpha 0 blends to the old pixel exactly).
class CFourPixels
{
public:
    CFourPixels(const CSpanShading& shading, std::int32_t du, std::int32_t dv)
        : myBlend(shading.blend), myWhite(shading.white),
          myAlphaScale(_mm_set1_epi16(static_cast<short>(shading.alphaScale))),
          myDiffuse(_mm_set_epi16(Channel(shading.diffuse, 24), Channel(shading.diffuse, 16), Channel(shading.diffuse, 8),
                                  Channel(shading.diffuse, 0), Channel(shading.diffuse, 24), Channel(shading.diffuse, 16),
                                  Channel(shading.diffuse, 8), Channel(shading.diffuse, 0))),
          myAlphaLanes(_mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0)),
          myStepU(_mm_set_epi32(3 * du, 2 * du, du, 0)), myStepV(_mm_set_epi32(3 * dv, 2 * dv, dv, 0))
    {
    }

    void Write(std::uint32_t* out, const std::uint32_t* texels, std::size_t pitch, std::int32_t fu, std::int32_t fv,
               std::int32_t du, std::int32_t dv) const
    {
        // The four pixels' weights, each in both 16-bit halves of its lane.
        const __m128i mask = _mm_set1_epi32(0xff);
        const __m128i full = _mm_set1_epi32(256);
        const __m128i wx = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(_mm_set1_epi32(fu), myStepU), 8), mask);
        const __m128i wy = _mm_and_si128(_mm_srli_epi32(_mm_add_epi32(_mm_set1_epi32(fv), myStepV), 8), mask);
        const __m128i right = Doubled(wx);
        const __m128i left = Doubled(_mm_sub_epi32(full, wx));
        const __m128i lower = Doubled(wy);
        const __m128i upper = Doubled(_mm_sub_epi32(full, wy));
        const std::uint32_t* p0 = At(texels, pitch, fu, fv);
        const std::uint32_t* p1 = At(texels, pitch, fu + du, fv + dv);
        const std::uint32_t* p2 = At(texels, pitch, fu + 2 * du, fv + 2 * dv);
        const std::uint32_t* p3 = At(texels, pitch, fu + 3 * du, fv + 3 * dv);
        const __m128i a0 = Across(p0, pitch, _mm_shuffle_epi32(left, 0x00), _mm_shuffle_epi32(right, 0x00));
        const __m128i a1 = Across(p1, pitch, _mm_shuffle_epi32(left, 0x55), _mm_shuffle_epi32(right, 0x55));
        const __m128i a2 = Across(p2, pitch, _mm_shuffle_epi32(left, 0xaa), _mm_shuffle_epi32(right, 0xaa));
        const __m128i a3 = Across(p3, pitch, _mm_shuffle_epi32(left, 0xff), _mm_shuffle_epi32(right, 0xff));
        // Lanes 0-3 the first pixel's weight, 4-7 the second's.
        const __m128i first = Down(a0, a1, _mm_shuffle_epi32(upper, 0x50), _mm_shuffle_epi32(lower, 0x50));
        const __m128i second = Down(a2, a3, _mm_shuffle_epi32(upper, 0xfa), _mm_shuffle_epi32(lower, 0xfa));
        __m128i* target = reinterpret_cast<__m128i*>(out);
        const __m128i old = _mm_loadu_si128(target);
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = Shade(first, _mm_unpacklo_epi8(old, zero));
        const __m128i high = Shade(second, _mm_unpackhi_epi8(old, zero));
        _mm_storeu_si128(target, _mm_packus_epi16(low, high));
    }

private:
    static short Channel(std::uint32_t color, int shift) { return static_cast<short>(((color >> shift) & 0xffu) + 1u); }

    static __m128i Doubled(__m128i x) { return _mm_or_si128(x, _mm_slli_epi32(x, 16)); }

    static const std::uint32_t* At(const std::uint32_t* texels, std::size_t pitch, std::int32_t fu, std::int32_t fv)
    {
        return texels + static_cast<std::size_t>(fv >> 16) * pitch + (fu >> 16);
    }

    // The horizontally filtered upper and lower texels of one pixel, 16-bit
    // per channel: the upper in lanes 0-3, the lower in lanes 4-7.
    static __m128i Across(const std::uint32_t* p, std::size_t pitch, __m128i left, __m128i right)
    {
        const __m128i upperRow = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i lowerRow = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch));
        const __m128i mixed = _mm_unpacklo_epi32(upperRow, lowerRow);  // upper left, lower left, upper right, lower right
        const __m128i zero = _mm_setzero_si128();
        const __m128i l = _mm_mullo_epi16(_mm_unpacklo_epi8(mixed, zero), left);
        const __m128i r = _mm_mullo_epi16(_mm_unpackhi_epi8(mixed, zero), right);
        return _mm_srli_epi16(_mm_add_epi16(l, r), 8);
    }

    // Two pixels' texels filtered down, 16-bit per channel.
    static __m128i Down(__m128i a, __m128i b, __m128i upper, __m128i lower)
    {
        const __m128i u = _mm_mullo_epi16(_mm_unpacklo_epi64(a, b), upper);
        const __m128i l = _mm_mullo_epi16(_mm_unpackhi_epi64(a, b), lower);
        return _mm_srli_epi16(_mm_add_epi16(u, l), 8);
    }

    // Two texels over two old pixels, all 16-bit per channel.
    __m128i Shade(__m128i texel, __m128i old) const
    {
        __m128i alpha = _mm_srli_epi16(_mm_mullo_epi16(texel, myAlphaScale), 8);
        alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(alpha, 0xff), 0xff);
        const __m128i color = myWhite ? texel : _mm_srli_epi16(_mm_mullo_epi16(texel, myDiffuse), 8);
        if (!myBlend) return _mm_or_si128(_mm_andnot_si128(myAlphaLanes, color), _mm_and_si128(myAlphaLanes, alpha));
        const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(color, alpha), _mm_mullo_epi16(old, inverse));
        x = _mm_add_epi16(x, _mm_set1_epi16(0x80));
        x = _mm_add_epi16(x, _mm_srli_epi16(x, 8));
        return _mm_srli_epi16(x, 8);
    }

    bool myBlend;
    bool myWhite;
    __m128i myAlphaScale;
    __m128i myDiffuse;
    __m128i myAlphaLanes;
    __m128i myStepU;
    __m128i myStepV;
};
#endif

// A span through the general sampler with clamped addressing, in 16.16
// fixed point: the path of turned and scaled sprites. The positions move
// linearly, so the pixels whose filter lies wholly inside the texture form
// one run; only the pixels before and after it clamp.
void SampleSpanClamped(std::uint32_t* out, int count, float u, float v, float dudx, float dvdx,
                       const CSampler& sampler, std::uint32_t diffuse, bool alphaFromDiffuse, bool blend)
{
    const float half = sampler.linear ? 0.5f : 0.0f;
    const std::int32_t fu0 = static_cast<std::int32_t>(std::lrint((u * sampler.w - half) * 65536.0f));
    const std::int32_t fv0 = static_cast<std::int32_t>(std::lrint((v * sampler.h - half) * 65536.0f));
    const std::int32_t du = static_cast<std::int32_t>(std::lrint(dudx * sampler.w * 65536.0f));
    const std::int32_t dv = static_cast<std::int32_t>(std::lrint(dvdx * sampler.h * 65536.0f));
    const int maxX = sampler.iw - 1;
    const int maxY = sampler.ih - 1;
    const CSpanShading shading = {(diffuse & 0x00ffffffu) == 0x00ffffffu, diffuse,
                                  alphaFromDiffuse ? (diffuse >> 24) + 1u : 256u, blend};
    const CImage& texture = *sampler.texture;
    const auto clamped = [&](int i) {
        const std::int32_t fu = fu0 + du * i;
        const std::int32_t fv = fv0 + dv * i;
        const int x0 = fu >> 16;
        const int y0 = fv >> 16;
        std::uint32_t texel;
        if (sampler.linear)
        {
            const std::uint32_t wx = static_cast<std::uint32_t>(fu >> 8) & 0xffu;
            const std::uint32_t wy = static_cast<std::uint32_t>(fv >> 8) & 0xffu;
            const int xa = std::min(std::max(x0, 0), maxX);
            const int xb = std::min(std::max(x0 + 1, 0), maxX);
            const std::uint32_t* row0 = texture.Row(static_cast<unsigned>(std::min(std::max(y0, 0), maxY)));
            const std::uint32_t* row1 = texture.Row(static_cast<unsigned>(std::min(std::max(y0 + 1, 0), maxY)));
            texel = Lerp(Lerp(row0[xa], row0[xb], wx), Lerp(row1[xa], row1[xb], wx), wy);
        }
        else
        {
            texel = texture.Row(static_cast<unsigned>(std::min(std::max(y0, 0), maxY)))[std::min(std::max(x0, 0), maxX)];
        }
        ShadeFiltered(out[i], texel, shading);
    };
    // Inside: the filter's four texels need no clamping.
    const std::int64_t limitU = static_cast<std::int64_t>(maxX) * 65536;
    const std::int64_t limitV = static_cast<std::int64_t>(maxY) * 65536;
    const auto inside = [&](int i) {
        const std::int64_t fu = fu0 + static_cast<std::int64_t>(du) * i;
        const std::int64_t fv = fv0 + static_cast<std::int64_t>(dv) * i;
        return fu >= 0 && fu < limitU && fv >= 0 && fv < limitV;
    };
    if (!sampler.linear)
    {
        for (int i = 0; i < count; ++i) clamped(i);
        return;
    }
    int first = 0;
    while (first < count && !inside(first)) clamped(first++);
    int end = count;
    while (end > first && !inside(end - 1)) --end;

    const std::size_t pitch = texture.width;
    const std::uint32_t* texels = texture.texels.data();
    int i = first;
#if defined(__SSE2__)
    const CFourPixels four(shading, du, dv);
    if (theFourPixelSampling)
        for (; i + 4 <= end; i += 4) four.Write(out + i, texels, pitch, fu0 + du * i, fv0 + dv * i, du, dv);
#endif
    for (; i < end; ++i)
    {
        const std::int32_t fu = fu0 + du * i;
        const std::int32_t fv = fv0 + dv * i;
        const std::uint32_t* p = texels + static_cast<std::size_t>(fv >> 16) * pitch + (fu >> 16);
        const std::uint32_t wx = static_cast<std::uint32_t>(fu >> 8) & 0xffu;
        const std::uint32_t wy = static_cast<std::uint32_t>(fv >> 8) & 0xffu;
        ShadeFiltered(out[i], Lerp(Lerp(p[0], p[1], wx), Lerp(p[pitch], p[pitch + 1], wx), wy), shading);
    }
    for (; i < count; ++i) clamped(i);
}

} // namespace

void SetFourPixelSampling(bool on) { theFourPixelSampling = on; }

void RasterTriangle(const CRasterState& state, const CRasterVertex& a0, const CRasterVertex& b0,
                    const CRasterVertex& c0)
{
    CRasterVertex v[3] = {a0, b0, c0};
    for (CRasterVertex& vertex : v)
    {
        vertex.x = Snap(vertex.x);
        vertex.y = Snap(vertex.y);
    }
    const CRasterVertex& a = v[0];
    const float abx = v[1].x - a.x;
    const float aby = v[1].y - a.y;
    const float acx = v[2].x - a.x;
    const float acy = v[2].y - a.y;
    const float area = abx * acy - acx * aby;
    if (std::fabs(area) < 1e-6f || !state.target) return;

    // Plane equations of the texture coordinates.
    const float dudx = ((v[1].u - a.u) * acy - (v[2].u - a.u) * aby) / area;
    const float dudy = ((v[2].u - a.u) * abx - (v[1].u - a.u) * acx) / area;
    const float dvdx = ((v[1].v - a.v) * acy - (v[2].v - a.v) * aby) / area;
    const float dvdy = ((v[2].v - a.v) * abx - (v[1].v - a.v) * acx) / area;
    // The diffuse colour of the first vertex: the backend gives all four of a
    // quad the same one.
    const std::uint32_t diffuse = a.color;

    CSampler sampler = {state.texture, 0, 0, 0, 0, state.linear, state.clampU, state.clampV};
    if (state.texture)
    {
        if (state.texture->width == 0 || state.texture->height == 0) return;
        sampler.iw = static_cast<int>(state.texture->width);
        sampler.ih = static_cast<int>(state.texture->height);
        sampler.w = static_cast<float>(sampler.iw);
        sampler.h = static_cast<float>(sampler.ih);
    }
    const bool oneToOne = state.texture && std::fabs(dudy) < 1e-7f && std::fabs(dvdx) < 1e-7f &&
                          std::fabs(dudx * sampler.w - 1.0f) < 1e-5f && std::fabs(dvdy * sampler.h - 1.0f) < 1e-5f;

    std::sort(v, v + 3, [](const CRasterVertex& p, const CRasterVertex& q) {
        return p.y < q.y || (p.y == q.y && p.x < q.x);
    });
    const int yStart = std::max(static_cast<int>(std::ceil(v[0].y)), state.clip.top);
    const int yEnd = std::min(static_cast<int>(std::ceil(v[2].y)), state.clip.bottom);
    CImage& target = *state.target;
    const int targetW = static_cast<int>(target.width);
    const int targetH = static_cast<int>(target.height);
    const int clipLeft = std::max(state.clip.left, 0);
    const int clipRight = std::min(state.clip.right, targetW);

    for (int y = std::max(yStart, 0); y < std::min(yEnd, targetH); ++y)
    {
        const float fy = static_cast<float>(y);
        const float xa = EdgeX(v[0], v[2], fy);
        const float xb = fy < v[1].y ? EdgeX(v[0], v[1], fy) : EdgeX(v[1], v[2], fy);
        const int xStart = std::max(static_cast<int>(std::ceil(std::min(xa, xb))), clipLeft);
        const int xEnd = std::min(static_cast<int>(std::ceil(std::max(xa, xb))), clipRight);
        if (xEnd <= xStart) continue;
        std::uint32_t* out = target.Row(static_cast<unsigned>(y));
#if defined(__SSE2__)
        // The rows of a sprite lie a page apart: the next rows' pixels are
        // fetched ahead, which hardware prefetching does not do across pages.
        if (y + 2 < targetH)
        {
            const std::uint32_t* ahead = target.Row(static_cast<unsigned>(y + 2));
            for (int x = xStart; x < xEnd; x += 16) _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + xEnd - 1), _MM_HINT_T0);
        }
#endif

        float u = a.u + dudx * (static_cast<float>(xStart) - a.x) + dudy * (fy - a.y);
        float vv = a.v + dvdx * (static_cast<float>(xStart) - a.x) + dvdy * (fy - a.y);
        const int count = xEnd - xStart;

        if (!state.texture)
        {
            for (int i = 0; i < count; ++i) Write(out[xStart + i], diffuse, state.blend);
            continue;
        }
        if (oneToOne)
        {
            // Texel positions of the span's first pixel: whole numbers when
            // the quad's texels fall on its pixel centres.
            const float fu = u * sampler.w - (state.linear ? 0.5f : 0.0f);
            const float fv = vv * sampler.h - (state.linear ? 0.5f : 0.0f);
            const float ru = state.linear ? std::floor(fu + 0.5f) : std::floor(fu + 1e-3f);
            const float rv = state.linear ? std::floor(fv + 0.5f) : std::floor(fv + 1e-3f);
            const bool exact = !state.linear || (std::fabs(fu - ru) < 1.0f / 512.0f && std::fabs(fv - rv) < 1.0f / 512.0f);
            const int tx = static_cast<int>(ru);
            const int ty = static_cast<int>(rv);
            if (exact && tx >= 0 && ty >= 0 && ty < sampler.ih && tx + count <= sampler.iw)
            {
                CopySpan(out + xStart, state.texture->Row(static_cast<unsigned>(ty)) + tx, count, diffuse,
                         state.alphaFromDiffuse, state.blend);
                continue;
            }
        }
        // Fixed point holds texel positions well within a texture's size.
        if (state.clampU && state.clampV && std::fabs(u * sampler.w) < 16384.0f && std::fabs(vv * sampler.h) < 16384.0f &&
            std::fabs((u + dudx * count) * sampler.w) < 16384.0f && std::fabs((vv + dvdx * count) * sampler.h) < 16384.0f)
        {
            SampleSpanClamped(out + xStart, count, u, vv, dudx, dvdx, sampler, diffuse, state.alphaFromDiffuse,
                              state.blend);
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t texel = sampler.Sample(u, vv);
            Write(out[xStart + i], Shade(texel, diffuse, state.alphaFromDiffuse), state.blend);
            u += dudx;
            vv += dvdx;
        }
    }
}

void RasterLine(CImage& target, const CRasterClip& clip, float x0, float y0, float x1, float y1,
                std::uint32_t color)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    const int left = std::max(clip.left, 0);
    const int top = std::max(clip.top, 0);
    const int right = std::min(clip.right, static_cast<int>(target.width));
    const int bottom = std::min(clip.bottom, static_cast<int>(target.height));
    const std::uint32_t alpha = color >> 24;
    for (int i = 0; i < std::max(steps, 1); ++i)
    {
        const float t = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
        const int x = static_cast<int>(std::floor(x0 + dx * t + 0.5f));
        const int y = static_cast<int>(std::floor(y0 + dy * t + 0.5f));
        if (x < left || x >= right || y < top || y >= bottom) continue;
        std::uint32_t& pixel = target.Row(static_cast<unsigned>(y))[x];
        pixel = alpha == 255u ? color : Blend(color, pixel, alpha);
    }
}

void FillRect(CImage& image, const RECT& rect, std::uint32_t color)
{
    const long left = std::max(rect.left, 0L);
    const long top = std::max(rect.top, 0L);
    const long right = std::min(rect.right, static_cast<long>(image.width));
    const long bottom = std::min(rect.bottom, static_cast<long>(image.height));
    if (right <= left || bottom <= top) return;
    for (long y = top; y < bottom; ++y) std::fill_n(image.Row(static_cast<unsigned>(y)) + left, right - left, color);
}

void StretchCopy(CImage& destination, const RECT& to, const CImage& source, const RECT& from)
{
    const long tw = to.right - to.left;
    const long th = to.bottom - to.top;
    const long fw = from.right - from.left;
    const long fh = from.bottom - from.top;
    if (tw <= 0 || th <= 0 || fw <= 0 || fh <= 0) return;
    // Copies through a row buffer, so that overlapping areas of one image
    // read the texels as they were.
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(tw));
    for (long x = 0; x < tw; ++x) columns[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(from.left + (2 * x + 1) * fw / (2 * tw));
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(th));
    for (long y = 0; y < th; ++y) rows[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(from.top + (2 * y + 1) * fh / (2 * th));
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
    for (long y = 0; y < th; ++y)
    {
        const std::uint32_t* in = source.Row(rows[static_cast<std::size_t>(y)]);
        std::uint32_t* out = copy.data() + y * tw;
        for (long x = 0; x < tw; ++x) out[x] = in[columns[static_cast<std::size_t>(x)]];
    }
    for (long y = 0; y < th; ++y)
        std::memcpy(destination.Row(static_cast<unsigned>(to.top + y)) + to.left, copy.data() + y * tw,
                    static_cast<std::size_t>(tw) * 4u);
}

void PresentScaled(const CImage& image, SDL_Surface* screen)
{
    const RECT whole = {0, 0, static_cast<long>(image.width), static_cast<long>(image.height)};
    PresentScaled(image, screen, whole);
}

RECT PresentScaled(const CImage& image, SDL_Surface* screen, const RECT& area)
{
    RECT done = {0, 0, 0, 0};
    if (!screen || !screen->pixels || image.width == 0 || image.height == 0) return done;
    const int w = screen->w;
    const int h = screen->h;
    // The window pixels whose nearest texel lies in the area: x * width / w
    // >= left from x = ceil(left * w / width) on.
    const auto first = [](long edge, int size, unsigned imageSize) {
        const long long e = std::max(0L, std::min(edge, static_cast<long>(imageSize)));
        return static_cast<int>((e * size + imageSize - 1) / imageSize);
    };
    const int x0 = first(area.left, w, image.width);
    const int x1 = first(area.right, w, image.width);
    const int y0 = first(area.top, h, image.height);
    const int y1 = first(area.bottom, h, image.height);
    if (x0 >= x1 || y0 >= y1) return done;
    done = {x0, y0, x1, y1};
    const SDL_PixelFormat* format = screen->format;
    std::vector<unsigned> columns(static_cast<std::size_t>(w));
    for (int x = x0; x < x1; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<unsigned>((static_cast<long long>(x) * image.width) / w);
    const bool direct = format->BytesPerPixel == 4 && format->Rmask == 0x00ff0000u && format->Gmask == 0x0000ff00u &&
                        format->Bmask == 0x000000ffu;
    for (int y = y0; y < y1; ++y)
    {
        const std::uint32_t* in = image.Row(static_cast<unsigned>((static_cast<long long>(y) * image.height) / h));
        unsigned char* row = static_cast<unsigned char*>(screen->pixels) + static_cast<std::size_t>(y) * screen->pitch;
        if (direct)
        {
            std::uint32_t* out = reinterpret_cast<std::uint32_t*>(row);
            if (static_cast<unsigned>(w) == image.width)
                for (int x = x0; x < x1; ++x) out[x] = in[x] | 0xff000000u;
            else
                for (int x = x0; x < x1; ++x) out[x] = in[columns[static_cast<std::size_t>(x)]] | 0xff000000u;
            continue;
        }
        for (int x = x0; x < x1; ++x)
        {
            const std::uint32_t texel = in[columns[static_cast<std::size_t>(x)]];
            const Uint32 pixel = SDL_MapRGB(screen->format, static_cast<Uint8>(texel >> 16),
                                            static_cast<Uint8>(texel >> 8), static_cast<Uint8>(texel));
            unsigned char* p = row + static_cast<std::size_t>(x) * format->BytesPerPixel;
            switch (format->BytesPerPixel)
            {
            case 1: *p = static_cast<unsigned char>(pixel); break;
            case 2: { const Uint16 v = static_cast<Uint16>(pixel); std::memcpy(p, &v, 2); break; }
            case 3: std::memcpy(p, &pixel, 3); break;  // little-endian: the low three bytes
            default: std::memcpy(p, &pixel, 4); break;
            }
        }
    }
    return done;
}

} // namespace d3d9sw
} // namespace kest
