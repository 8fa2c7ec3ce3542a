#include "kest/backends/d3d/sw9/raster.h"

#include "kest/backends/d3d/sw9/filteredspan.h"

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

ESpanPath WidestSpanPath()
{
#if defined(__SSE2__)
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && Avx2SpansBuilt()) return ESpanPath::EIGHT;
#endif
    return ESpanPath::FOUR;
#else
    return ESpanPath::PLAIN;
#endif
}

const ESpanPath theWidestSpanPath = WidestSpanPath();
ESpanPath theSpanPath = theWidestSpanPath;

// What the plain loop's filtered span writes.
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

// floor(a / b) and ceil(a / b) for b > 0.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Narrows [first, end) to the i with lo <= a + b * i < hi.
void NarrowRun(std::int64_t a, std::int64_t b, std::int64_t lo, std::int64_t hi, std::int64_t& first,
               std::int64_t& end)
{
    if (b > 0)
    {
        first = std::max(first, CeilDiv(lo - a, b));
        end = std::min(end, CeilDiv(hi - a, b));
    }
    else if (b < 0)
    {
        first = std::max(first, FloorDiv(a - hi, -b) + 1);
        end = std::min(end, FloorDiv(a - lo, -b) + 1);
    }
    else if (a < lo || a >= hi)
    {
        end = first;
    }
}

inline std::int32_t ToFixed(float value)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(value));  // lrint, without the library call
#else
    return static_cast<std::int32_t>(std::lrint(value));
#endif
}

// Per primitive: what the filtered spans with clamped addressing share.
struct CClampedSpans
{
    CSpanShading shading;
    std::int32_t du;
    std::int32_t dv;
    bool wide;  // linear, of a texture the wide paths take
    CFilterSetup filter;
};

// A primitive's rows for the wide paths, drawn together so that what they
// share is set up once. The rows do not overlap: drawing them later gives
// the same pixels.
class CWideRows
{
public:
    void Add(const CFilterSetup& setup, std::uint32_t* out, int count, std::int32_t fu, std::int32_t fv)
    {
        mySetup = &setup;
        myRows[myCount++] = {out, count, fu, fv};
        if (myCount == theCapacity) Flush();
    }

    void Flush()
    {
        if (myCount == 0) return;
#if defined(__SSE2__)
        if (theSpanPath == ESpanPath::EIGHT)
            DrawFilteredSpansAvx2(*mySetup, myRows, myCount);
        else
            CFilteredSpan<CLanes128>(*mySetup).Draw(myRows, myCount);
#endif
        myCount = 0;
    }

private:
    static const int theCapacity = 64;
    const CFilterSetup* mySetup = nullptr;
    CFilterRow myRows[theCapacity];
    int myCount = 0;
};

// A span through the general sampler with clamped addressing, in 16.16
// fixed point: the path of turned and scaled sprites. The positions move
// linearly, so the pixels whose filter lies wholly inside the texture form
// one run; only the pixels before and after it clamp.
void SampleSpanClamped(std::uint32_t* out, int count, float u, float v, const CSampler& sampler,
                       const CClampedSpans& spans, CWideRows& wideRows)
{
    const float half = sampler.linear ? 0.5f : 0.0f;
    const std::int32_t fu0 = ToFixed((u * sampler.w - half) * 65536.0f);
    const std::int32_t fv0 = ToFixed((v * sampler.h - half) * 65536.0f);
    const std::int32_t du = spans.du;
    const std::int32_t dv = spans.dv;
#if defined(__SSE2__)
    if (spans.wide && theSpanPath != ESpanPath::PLAIN)
    {
        wideRows.Add(spans.filter, out, count, fu0, fv0);
        return;
    }
#endif
    const int maxX = sampler.iw - 1;
    const int maxY = sampler.ih - 1;
    const CSpanShading& shading = spans.shading;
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
    if (!sampler.linear)
    {
        for (int i = 0; i < count; ++i) clamped(i);
        return;
    }
    // Inside: the filter's four texels need no clamping.
    std::int64_t firstInside = 0;
    std::int64_t endInside = count;
    NarrowRun(fu0, du, 0, static_cast<std::int64_t>(maxX) * 65536, firstInside, endInside);
    NarrowRun(fv0, dv, 0, static_cast<std::int64_t>(maxY) * 65536, firstInside, endInside);
    const int first = static_cast<int>(std::min<std::int64_t>(firstInside, count));
    const int end = std::max(first, static_cast<int>(endInside));
    const std::size_t pitch = texture.width;
    const std::uint32_t* texels = texture.texels.data();
    int i = 0;
    for (; i < first; ++i) clamped(i);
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

// Vertex positions in 1/256 pixel: the snapped positions exactly. Far
// beyond any screen they do not fit the edge arithmetic, and such
// primitives are not drawn.
struct CFixedPoint
{
    std::int64_t x;
    std::int64_t y;
};

const float theFixedLimit = 2097152.0f;  // pixels

bool ToFixedPoint(const CRasterVertex& vertex, CFixedPoint& point)
{
    if (!(std::fabs(vertex.x) < theFixedLimit && std::fabs(vertex.y) < theFixedLimit)) return false;
    point = {static_cast<std::int64_t>(vertex.x * 256.0f), static_cast<std::int64_t>(vertex.y * 256.0f)};
    return true;
}

// The first pixel row at or below a height in 1/256 pixel.
inline std::int64_t FirstRow(std::int64_t y) { return CeilDiv(y, 256); }

inline std::int64_t Cross(const CFixedPoint& o, const CFixedPoint& a, const CFixedPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// An edge's crossings of the pixel rows, row by row down: the first pixel
// at or right of each crossing, in whole numbers, so that every primitive
// that shares the edge gives it the same pixels.
class CEdgeWalk
{
public:
    // p above q; the row lies from p's first row to before q's.
    void Start(const CFixedPoint& p, const CFixedPoint& q, std::int64_t row)
    {
        const std::int64_t dx = q.x - p.x;
        const std::int64_t dy = q.y - p.y;
        // Crossing = (p.x + (256 row - p.y) dx / dy) / 256, its ceiling with
        // p.x = 256 base + rest: base + ceil((rest dy + (256 row - p.y) dx) / (256 dy)).
        myDenominator = 256 * dy;
        const std::int64_t base = FloorDiv(p.x, 256);
        const std::int64_t numerator = (p.x - 256 * base) * dy + (256 * row - p.y) * dx + myDenominator - 1;
        const std::int64_t whole = FloorDiv(numerator, myDenominator);
        myX = base + whole;
        myRest = numerator - whole * myDenominator;
        const std::int64_t step = 256 * dx;
        myStep = FloorDiv(step, myDenominator);
        myStepRest = step - myStep * myDenominator;
    }

    std::int64_t X() const { return myX; }

    // Without a branch: the carry follows no pattern.
    void Next()
    {
        myRest += myStepRest;
        const std::int64_t carry = myRest >= myDenominator ? 1 : 0;
        myX += myStep + carry;
        myRest -= myDenominator & -carry;
    }

private:
    std::int64_t myX = 0;
    std::int64_t myRest = 0;
    std::int64_t myDenominator = 1;
    std::int64_t myStep = 0;
    std::int64_t myStepRest = 0;
};

// One side of a convex polygon, from its top vertex down to its bottom one.
class CChain
{
public:
    CChain(const CFixedPoint* points, int count, int top, int direction)
        : myPoints(points), myCount(count), myDirection(direction), myAt(top), myNext(Step(top))
    {
    }

    // The row lies from the top vertex's first row to before the bottom's.
    void Seek(std::int64_t row)
    {
        while (FirstRow(myPoints[myNext].y) <= row)
        {
            myAt = myNext;
            myNext = Step(myNext);
        }
        myWalk.Start(myPoints[myAt], myPoints[myNext], row);
        myEndRow = FirstRow(myPoints[myNext].y);
    }

    void NextRow(std::int64_t row)
    {
        if (row >= myEndRow)
            Seek(row);
        else
            myWalk.Next();
    }

    std::int64_t X() const { return myWalk.X(); }

private:
    int Step(int i) const { return (i + myDirection + myCount) % myCount; }

    const CFixedPoint* myPoints;
    int myCount;
    int myDirection;
    int myAt;
    int myNext;
    std::int64_t myEndRow = 0;
    CEdgeWalk myWalk;
};

// A triangle's or a quad's texture mapping and colouring, from its first
// three vertices, and how it fills a span of a row.
class CPrimitive
{
public:
    // False for a primitive of no area, which draws nothing.
    bool Set(const CRasterState& state, const CRasterVertex& a, const CRasterVertex& b, const CRasterVertex& c)
    {
        if (!state.target) return false;
        myState = &state;
        myA = a;
        const float abx = b.x - a.x;
        const float aby = b.y - a.y;
        const float acx = c.x - a.x;
        const float acy = c.y - a.y;
        const float area = abx * acy - acx * aby;
        if (std::fabs(area) < 1e-6f) return false;
        // Plane equations of the texture coordinates.
        myDuDx = ((b.u - a.u) * acy - (c.u - a.u) * aby) / area;
        myDuDy = ((c.u - a.u) * abx - (b.u - a.u) * acx) / area;
        myDvDx = ((b.v - a.v) * acy - (c.v - a.v) * aby) / area;
        myDvDy = ((c.v - a.v) * abx - (b.v - a.v) * acx) / area;
        // The diffuse colour of the first vertex: the backend gives all four
        // of a quad the same one.
        myDiffuse = a.color;
        mySampler = {state.texture, 0, 0, 0, 0, state.linear, state.clampU, state.clampV};
        myOneToOne = false;
        if (!state.texture) return true;
        if (state.texture->width == 0 || state.texture->height == 0) return false;
        mySampler.iw = static_cast<int>(state.texture->width);
        mySampler.ih = static_cast<int>(state.texture->height);
        mySampler.w = static_cast<float>(mySampler.iw);
        mySampler.h = static_cast<float>(mySampler.ih);
        myOneToOne = std::fabs(myDuDy) < 1e-7f && std::fabs(myDvDx) < 1e-7f &&
                     std::fabs(myDuDx * mySampler.w - 1.0f) < 1e-5f && std::fabs(myDvDy * mySampler.h - 1.0f) < 1e-5f;
        mySpans.shading = {(myDiffuse & 0x00ffffffu) == 0x00ffffffu, myDiffuse,
                           state.alphaFromDiffuse ? (myDiffuse >> 24) + 1u : 256u, state.blend};
        mySpans.du = ToFixed(myDuDx * mySampler.w * 65536.0f);
        mySpans.dv = ToFixed(myDvDx * mySampler.h * 65536.0f);
        mySpans.wide = state.linear && FilterSetupFits(mySampler.iw, mySampler.ih);
        const CSpanShading& shading = mySpans.shading;
        mySpans.filter = {state.texture->texels.data(),
                          mySampler.iw,
                          mySampler.ih,
                          shading.blend,
                          shading.white,
                          shading.diffuse,
                          shading.alphaScale,
                          mySpans.du,
                          mySpans.dv,
                          mySpans.du != 0 ? 1.0f / static_cast<float>(mySpans.du) : 0.0f,
                          mySpans.dv != 0 ? 1.0f / static_cast<float>(mySpans.dv) : 0.0f};
        return true;
    }

    // Whether a vertex has this primitive's colour and, within a small part
    // of a texel, the texture position its plane gives it.
    bool Agrees(const CRasterVertex& vertex) const
    {
        if (vertex.color != myDiffuse) return false;
        if (!myState->texture) return true;
        const float u = myA.u + myDuDx * (vertex.x - myA.x) + myDuDy * (vertex.y - myA.y);
        const float v = myA.v + myDvDx * (vertex.x - myA.x) + myDvDy * (vertex.y - myA.y);
        const float tolerance = 1.0f / 64.0f;
        return std::fabs((u - vertex.u) * mySampler.w) < tolerance && std::fabs((v - vertex.v) * mySampler.h) < tolerance;
    }

    void Flush() { myWideRows.Flush(); }

    // Pixels [xStart, xEnd) of the row y; the wide paths' ones are drawn by
    // Flush.
    void Span(int y, int xStart, int xEnd)
    {
        const CRasterState& state = *myState;
        CImage& target = *state.target;
        std::uint32_t* out = target.Row(static_cast<unsigned>(y));
#if defined(__SSE2__)
        // The rows of a sprite lie a page apart: the next rows' pixels are
        // fetched ahead, which hardware prefetching does not do across pages.
        if (y + 2 < static_cast<int>(target.height))
        {
            const std::uint32_t* ahead = target.Row(static_cast<unsigned>(y + 2));
            for (int x = xStart; x < xEnd; x += 16) _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + xEnd - 1), _MM_HINT_T0);
        }
#endif
        const float fy = static_cast<float>(y);
        float u = myA.u + myDuDx * (static_cast<float>(xStart) - myA.x) + myDuDy * (fy - myA.y);
        float v = myA.v + myDvDx * (static_cast<float>(xStart) - myA.x) + myDvDy * (fy - myA.y);
        const int count = xEnd - xStart;

        if (!state.texture)
        {
            for (int i = 0; i < count; ++i) Write(out[xStart + i], myDiffuse, state.blend);
            return;
        }
        const CSampler& sampler = mySampler;
        if (myOneToOne)
        {
            // Texel positions of the span's first pixel: whole numbers when
            // the quad's texels fall on its pixel centres.
            const float fu = u * sampler.w - (state.linear ? 0.5f : 0.0f);
            const float fv = v * sampler.h - (state.linear ? 0.5f : 0.0f);
            const float ru = state.linear ? std::floor(fu + 0.5f) : std::floor(fu + 1e-3f);
            const float rv = state.linear ? std::floor(fv + 0.5f) : std::floor(fv + 1e-3f);
            const bool exact = !state.linear || (std::fabs(fu - ru) < 1.0f / 512.0f && std::fabs(fv - rv) < 1.0f / 512.0f);
            const int tx = static_cast<int>(ru);
            const int ty = static_cast<int>(rv);
            if (exact && tx >= 0 && ty >= 0 && ty < sampler.ih && tx + count <= sampler.iw)
            {
                CopySpan(out + xStart, state.texture->Row(static_cast<unsigned>(ty)) + tx, count, myDiffuse,
                         state.alphaFromDiffuse, state.blend);
                return;
            }
        }
        // Fixed point holds texel positions well within a texture's size.
        if (state.clampU && state.clampV && std::fabs(u * sampler.w) < 16384.0f && std::fabs(v * sampler.h) < 16384.0f &&
            std::fabs((u + myDuDx * count) * sampler.w) < 16384.0f && std::fabs((v + myDvDx * count) * sampler.h) < 16384.0f)
        {
            SampleSpanClamped(out + xStart, count, u, v, sampler, mySpans, myWideRows);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t texel = sampler.Sample(u, v);
            Write(out[xStart + i], Shade(texel, myDiffuse, state.alphaFromDiffuse), state.blend);
            u += myDuDx;
            v += myDvDx;
        }
    }

private:
    const CRasterState* myState = nullptr;
    CRasterVertex myA = {};
    float myDuDx = 0;
    float myDuDy = 0;
    float myDvDx = 0;
    float myDvDy = 0;
    std::uint32_t myDiffuse = 0;
    CSampler mySampler = {};
    bool myOneToOne = false;
    CClampedSpans mySpans = {};
    CWideRows myWideRows;
};

// The pixels of a convex polygon given in order round its edge (either
// way), walked row by row between its left and right sides: a pixel is
// covered when its centre lies inside or on a top or left edge.
void RasterConvex(CPrimitive& primitive, const CRasterClip& clip, const CImage& target, const CFixedPoint* points,
                  int count)
{
    std::int64_t area = 0;
    int top = 0;
    int bottom = 0;
    for (int i = 0; i < count; ++i)
    {
        area += Cross(points[0], points[i], points[(i + 1) % count]);
        if (points[i].y < points[top].y) top = i;
        if (points[i].y > points[bottom].y) bottom = i;
    }
    if (area == 0) return;
    const std::int64_t rowStart =
        std::max(FirstRow(points[top].y), static_cast<std::int64_t>(std::max(clip.top, 0)));
    const std::int64_t rowEnd =
        std::min(FirstRow(points[bottom].y), static_cast<std::int64_t>(std::min(clip.bottom, static_cast<int>(target.height))));
    if (rowStart >= rowEnd) return;
    const std::int64_t clipLeft = std::max(clip.left, 0);
    const std::int64_t clipRight = std::min(clip.right, static_cast<int>(target.width));
    // With y pointing down, a positive area goes round clockwise on the
    // screen: onwards from the top is the right side.
    CChain onwards(points, count, top, 1);
    CChain back(points, count, top, -1);
    CChain& left = area > 0 ? back : onwards;
    CChain& right = area > 0 ? onwards : back;
    left.Seek(rowStart);
    right.Seek(rowStart);
    for (std::int64_t y = rowStart; y < rowEnd; ++y)
    {
        if (y > rowStart)
        {
            left.NextRow(y);
            right.NextRow(y);
        }
        const std::int64_t xStart = std::max(left.X(), clipLeft);
        const std::int64_t xEnd = std::min(right.X(), clipRight);
        if (xEnd > xStart) primitive.Span(static_cast<int>(y), static_cast<int>(xStart), static_cast<int>(xEnd));
    }
    primitive.Flush();
}

CRasterVertex Snapped(CRasterVertex vertex)
{
    vertex.x = Snap(vertex.x);
    vertex.y = Snap(vertex.y);
    return vertex;
}

} // namespace

ESpanPath GetWidestSpanPath() { return theWidestSpanPath; }

bool SetSpanPath(ESpanPath path)
{
    if (static_cast<int>(path) > static_cast<int>(theWidestSpanPath)) return false;
    theSpanPath = path;
    return true;
}

void RasterTriangle(const CRasterState& state, const CRasterVertex& a0, const CRasterVertex& b0,
                    const CRasterVertex& c0)
{
    const CRasterVertex v[3] = {Snapped(a0), Snapped(b0), Snapped(c0)};
    CFixedPoint points[3];
    for (int i = 0; i < 3; ++i)
        if (!ToFixedPoint(v[i], points[i])) return;
    CPrimitive primitive;
    if (!primitive.Set(state, v[0], v[1], v[2])) return;
    RasterConvex(primitive, state.clip, *state.target, points, 3);
}

void RasterStripQuad(const CRasterState& state, const CRasterVertex (&strip)[4])
{
    const CRasterVertex v[4] = {Snapped(strip[0]), Snapped(strip[1]), Snapped(strip[2]), Snapped(strip[3])};
    CFixedPoint fixed[4] = {};
    bool fits = true;
    for (int i = 0; i < 4; ++i) fits = fits && ToFixedPoint(v[i], fixed[i]);
    // Round the edge: the strip's shared edge 1-2 is the quad's diagonal.
    const CFixedPoint points[4] = {fixed[0], fixed[1], fixed[3], fixed[2]};
    bool convex = fits;
    std::int64_t sign = 0;
    for (int i = 0; i < 4 && convex; ++i)
    {
        const std::int64_t turn = Cross(points[i], points[(i + 1) % 4], points[(i + 2) % 4]);
        if (turn == 0) continue;
        if (sign == 0) sign = turn;
        convex = (turn > 0) == (sign > 0);
    }
    CPrimitive primitive;
    if (convex && primitive.Set(state, v[0], v[1], v[2]) && primitive.Agrees(v[1]) && primitive.Agrees(v[3]))
    {
        RasterConvex(primitive, state.clip, *state.target, points, 4);
        return;
    }
    RasterTriangle(state, strip[0], strip[1], strip[2]);
    RasterTriangle(state, strip[1], strip[2], strip[3]);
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
