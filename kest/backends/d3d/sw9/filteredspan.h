// The filtered sampler's wide path, shared by the SSE2 build (four pixels
// at once) and the AVX2 one (eight, in a source of its own built for
// processors that have it). Linear sampling with clamped addressing, the
// diffuse colour and source-alpha blending in one pass, with the same
// arithmetic as the plain loop in raster.cpp, so both give the same pixels.
#ifndef KEST_BACKENDS_D3D_SW9_FILTEREDSPAN_H
#define KEST_BACKENDS_D3D_SW9_FILTEREDSPAN_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// A group's fetch and shading kept in the span's loop, which the compiler
// would call as functions of their size otherwise.
#if defined(__GNUC__)
#define KEST_SW9_GROUP_INLINE inline __attribute__((always_inline))
#else
#define KEST_SW9_GROUP_INLINE inline
#endif

namespace kest {
namespace d3d9sw {

// What a primitive's filtered spans share.
struct CFilterSetup
{
    const std::uint32_t* texels;
    int width;   // 2 to 16384
    int height;  // 2 to 16384
    bool blend;
    bool white;              // the diffuse colour leaves the texel's colour as it is
    std::uint32_t diffuse;
    std::uint32_t alphaScale;  // 256: the texel's alpha, else diffuse alpha + 1
    std::int32_t du;           // 16.16 texels a pixel
    std::int32_t dv;
    float inverseDu;  // 1 / du, 0 for 0
    float inverseDv;
};

inline bool FilterSetupFits(int width, int height)
{
    return width >= 2 && height >= 2 && width <= 16384 && height <= 16384;
}

// count pixels from 16.16 texel position (fu, fv) on.
struct CFilterRow
{
    std::uint32_t* out;
    int count;
    std::int32_t fu;
    std::int32_t fv;
};

// A primitive's rows eight pixels at once; only where Avx2SpansBuilt().
void DrawFilteredSpansAvx2(const CFilterSetup& setup, const CFilterRow* rows, int count);
bool Avx2SpansBuilt();

// Internal linkage: each source builds its own copy for its own processor
// (the helpers too, where std::min would be one copy shared by both).
namespace {

template <class X> X Least(X a, X b) { return b < a ? b : a; }
template <class X> X Most(X a, X b) { return a < b ? b : a; }

#if defined(__SSE2__)
struct CLanes128
{
    using T = __m128i;
    static const int count = 4;
    static const bool cheapClamp = false;
    static T Set(std::int32_t x) { return _mm_set1_epi32(x); }
    static T Set16(short x) { return _mm_set1_epi16(x); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Ramp(std::int32_t step)  // 0, step, 2 step, ... (wrapping)
    {
        const std::uint32_t s = static_cast<std::uint32_t>(step);
        return _mm_set_epi32(static_cast<int>(3u * s), static_cast<int>(2u * s), static_cast<int>(s), 0);
    }
    static T Add(T a, T b) { return _mm_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm_sub_epi32(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T MulHigh16(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T MulHighSigned16(T a, T b) { return _mm_mulhi_epi16(a, b); }
    static T MulAdd16(T a, T b) { return _mm_madd_epi16(a, b); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T Equal(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T Greater(T a, T b) { return _mm_cmpgt_epi32(a, b); }
    static T Select(T mask, T a, T b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    template <int n> static T ShiftRight(T a) { return _mm_srli_epi32(a, n); }
    template <int n> static T ShiftRightSigned(T a) { return _mm_srai_epi32(a, n); }
    template <int n> static T ShiftLeft(T a) { return _mm_slli_epi32(a, n); }
    template <int n> static T ShiftRight16(T a) { return _mm_srli_epi16(a, n); }
    template <int n> static T ShiftLeft16(T a) { return _mm_slli_epi16(a, n); }
    // x limited to [0, limit].
    static T Clamp(T x, T limit)
    {
        x = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_setzero_si128()));
        const T over = _mm_cmpgt_epi32(x, limit);
        return _mm_or_si128(_mm_andnot_si128(over, x), _mm_and_si128(over, limit));
    }
    // Whether x has none, or all, of the bits in every lane.
    static bool NoneOf(T x, T bits) { return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(x, bits), Zero())) == 0xffff; }
    static bool AllOf(T x, T bits) { return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(x, bits), bits)) == 0xffff; }
    // Bits 8 to 15 of each lane in both its halves.
    static T SecondByte(T x)
    {
        const T b = _mm_and_si128(_mm_srli_epi32(x, 8), _mm_set1_epi32(0xff));
        return _mm_or_si128(b, _mm_slli_epi32(b, 16));
    }
    // Each lane's high half in both halves.
    static T HighHalf(T x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xf5), 0xf5); }
    static T Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint32_t* p, T x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static __m128i Pair(const std::uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    // The upper left, upper right, lower left and lower right texels of the
    // filters at the lanes' texel indices.
    static void Gather(const std::uint32_t* texels, T index, std::size_t pitch, std::int32_t, T& ul, T& ur, T& ll, T& lr)
    {
        alignas(16) std::int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        const std::uint32_t* p0 = texels + at[0];
        const std::uint32_t* p1 = texels + at[1];
        const std::uint32_t* p2 = texels + at[2];
        const std::uint32_t* p3 = texels + at[3];
        const __m128i upper01 = _mm_unpacklo_epi32(Pair(p0), Pair(p1));
        const __m128i upper23 = _mm_unpacklo_epi32(Pair(p2), Pair(p3));
        const __m128i lower01 = _mm_unpacklo_epi32(Pair(p0 + pitch), Pair(p1 + pitch));
        const __m128i lower23 = _mm_unpacklo_epi32(Pair(p2 + pitch), Pair(p3 + pitch));
        ul = _mm_unpacklo_epi64(upper01, upper23);
        ur = _mm_unpackhi_epi64(upper01, upper23);
        ll = _mm_unpacklo_epi64(lower01, lower23);
        lr = _mm_unpackhi_epi64(lower01, lower23);
    }
};
#endif

#if defined(__AVX2__)
struct CLanes256
{
    using T = __m256i;
    static const int count = 8;
    static const bool cheapClamp = true;  // min and max: every group clamps, one loop
    static T Set(std::int32_t x) { return _mm256_set1_epi32(x); }
    static T Set16(short x) { return _mm256_set1_epi16(x); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Ramp(std::int32_t step)
    {
        const std::uint32_t s = static_cast<std::uint32_t>(step);
        return _mm256_set_epi32(static_cast<int>(7u * s), static_cast<int>(6u * s), static_cast<int>(5u * s),
                                static_cast<int>(4u * s), static_cast<int>(3u * s), static_cast<int>(2u * s),
                                static_cast<int>(s), 0);
    }
    static T Add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T MulHigh16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T MulHighSigned16(T a, T b) { return _mm256_mulhi_epi16(a, b); }
    static T MulAdd16(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T Equal(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static T Greater(T a, T b) { return _mm256_cmpgt_epi32(a, b); }
    static T Select(T mask, T a, T b) { return _mm256_blendv_epi8(b, a, mask); }
    template <int n> static T ShiftRight(T a) { return _mm256_srli_epi32(a, n); }
    template <int n> static T ShiftRightSigned(T a) { return _mm256_srai_epi32(a, n); }
    template <int n> static T ShiftLeft(T a) { return _mm256_slli_epi32(a, n); }
    template <int n> static T ShiftRight16(T a) { return _mm256_srli_epi16(a, n); }
    template <int n> static T ShiftLeft16(T a) { return _mm256_slli_epi16(a, n); }
    static T Clamp(T x, T limit) { return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), limit); }
    static bool NoneOf(T x, T bits) { return _mm256_testz_si256(x, bits) != 0; }
    static bool AllOf(T x, T bits) { return _mm256_testc_si256(x, bits) != 0; }
    static T SecondByte(T x)
    {
        const T order = _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1, 1, -1, 1, -1, 5, -1, 5, -1,
                                         9, -1, 9, -1, 13, -1, 13, -1);
        return _mm256_shuffle_epi8(x, order);
    }
    static T HighHalf(T x)
    {
        const T order = _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10, 11,
                                         10, 11, 14, 15, 14, 15);
        return _mm256_shuffle_epi8(x, order);
    }
    static T Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint32_t* p, T x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    static __m128i Pair(const std::uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static T Join(__m128i low, __m128i high) { return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1); }
    // When every lane's texel lies among the eight from the first lane's on
    // (a sprite shown near its own size, turned a little: most groups),
    // four loads and four lane shuffles fetch them; near: the last first
    // index whose eight texels right of the lower one are still in the
    // texture. Else as the four-lane gather within each 128-bit half (the
    // processor's own gathers are slower here).
    static void Gather(const std::uint32_t* texels, T index, std::size_t pitch, std::int32_t near, T& ul, T& ur, T& ll,
                       T& lr)
    {
        const std::int32_t first = _mm256_cvtsi256_si32(index);
        if (first <= near)
        {
            const T offset = _mm256_sub_epi32(index, _mm256_set1_epi32(first));
            if (_mm256_testz_si256(offset, _mm256_set1_epi32(~7)))
            {
                const std::uint32_t* p = texels + first;
                // The rows go on rightwards: fetch a few groups ahead.
                _mm_prefetch(reinterpret_cast<const char*>(p + 64), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(p + pitch + 64), _MM_HINT_T0);
                ul = _mm256_permutevar8x32_epi32(Load(p), offset);
                ur = _mm256_permutevar8x32_epi32(Load(p + 1), offset);
                ll = _mm256_permutevar8x32_epi32(Load(p + pitch), offset);
                lr = _mm256_permutevar8x32_epi32(Load(p + pitch + 1), offset);
                return;
            }
        }
        // Clamped indices are never negative: unsigned ones need no sign
        // extension, and the lower row is the same index from a second base.
        alignas(32) std::uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        const std::uint32_t* up = texels;
        const std::uint32_t* down = texels + pitch;
        const T upper01 = _mm256_unpacklo_epi32(Join(Pair(up + at[0]), Pair(up + at[4])), Join(Pair(up + at[1]), Pair(up + at[5])));
        const T upper23 = _mm256_unpacklo_epi32(Join(Pair(up + at[2]), Pair(up + at[6])), Join(Pair(up + at[3]), Pair(up + at[7])));
        const T lower01 =
            _mm256_unpacklo_epi32(Join(Pair(down + at[0]), Pair(down + at[4])), Join(Pair(down + at[1]), Pair(down + at[5])));
        const T lower23 =
            _mm256_unpacklo_epi32(Join(Pair(down + at[2]), Pair(down + at[6])), Join(Pair(down + at[3]), Pair(down + at[7])));
        ul = _mm256_unpacklo_epi64(upper01, upper23);
        ur = _mm256_unpackhi_epi64(upper01, upper23);
        ll = _mm256_unpacklo_epi64(lower01, lower23);
        lr = _mm256_unpackhi_epi64(lower01, lower23);
    }
};
#endif

// The channels lie in 16-bit lanes, one pixel to a 32-bit lane: "rb" holds
// blue and red, "ga" green and alpha.
template <class L>
class CFilteredSpan
{
    using T = typename L::T;
    static const int N = L::count;

public:
    CFilteredSpan(const CFilterSetup& setup)
        : mySetup(setup), myLimitU(L::Set((setup.width - 1) << 16)), myLimitV(L::Set((setup.height - 1) << 16)),
          myPitch(L::Set(setup.width)), myAlphaScale(L::Set16(static_cast<short>(static_cast<std::uint16_t>(setup.alphaScale << 8)))),
          myDiffuseRB(Pair(setup.diffuse, 16, 0)), myDiffuseGA(Pair(setup.diffuse, 24, 8)),
          myRampU(L::Ramp(setup.du)), myRampV(L::Ramp(setup.dv)), myStepU(Step(setup.du)), myStepV(Step(setup.dv)),
          myNear(NearFits(setup) ? setup.width * setup.height - setup.width - 9 : -1)
    {
    }

    // Rows of one primitive: what they share is set up once.
    void Draw(const CFilterRow* rows, int count) const
    {
        if (mySetup.blend)
            mySetup.white ? Draw<true, true>(rows, count) : Draw<true, false>(rows, count);
        else
            mySetup.white ? Draw<false, true>(rows, count) : Draw<false, false>(rows, count);
    }

private:
    template <bool Blend, bool White>
    void Draw(const CFilterRow* rows, int count) const
    {
        for (int k = 0; k < count; ++k) Draw<Blend, White>(rows[k].out, rows[k].count, rows[k].fu, rows[k].fv);
    }

    static T Pair(std::uint32_t color, int high, int low)
    {
        return L::Set(static_cast<std::int32_t>(((((color >> high) & 0xffu) + 1u) << 16) | (((color >> low) & 0xffu) + 1u)));
    }

    // Whether a group's texels mostly lie among eight of a row, as when
    // the sprite is shown at its size or larger, turned a little: else
    // Gather's test would fail nearly always.
    static bool NearFits(const CFilterSetup& setup)
    {
        return setup.du >= 0 && setup.du <= 65536 && setup.dv > -8192 && setup.dv < 8192;
    }

    // N pixels' move.
    static T Step(std::int32_t delta) { return L::Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(delta) * N)); }

    // (a (256 - w) + b w) / 256 in each 16-bit lane, as Lerp: a + (b - a) w /
    // 256 rounded down, from twice the weight (0 to 512) times (b - a) 128.
    static T Mix(T a, T b, T twice)
    {
        return L::Add16(a, L::MulHighSigned16(L::template ShiftLeft16<7>(L::Sub16(b, a)), twice));
    }

    // x / 255 rounded in each 16-bit lane, as Div255Lanes: (x + 128) 257 /
    // 65536 is (x + 128 + (x + 128) / 256) / 256 for every x of a blend.
    static T Div255(T x) { return L::MulHigh16(L::Add16(x, L::Set16(0x80)), L::Set16(257)); }

    // The pixels whose filters lie inside the texture form one run: found
    // in floating point, then held to the exact test at both ends.
    void InsideRun(int count, std::int32_t fu, std::int32_t fv, int& first, int& end) const
    {
        const std::int32_t limits[2] = {(mySetup.width - 1) << 16, (mySetup.height - 1) << 16};
        const std::int32_t starts[2] = {fu, fv};
        const std::int32_t steps[2] = {mySetup.du, mySetup.dv};
        const float inverses[2] = {mySetup.inverseDu, mySetup.inverseDv};
        float lo = 0.0f;
        float hi = static_cast<float>(count);
        for (int k = 0; k < 2; ++k)
        {
            if (steps[k] == 0)
            {
                if (starts[k] < 0 || starts[k] >= limits[k]) hi = lo;
                continue;
            }
            const float t0 = -static_cast<float>(starts[k]) * inverses[k];
            const float t1 = (static_cast<float>(limits[k]) - static_cast<float>(starts[k])) * inverses[k];
            lo = Most(lo, Least(t0, t1));
            hi = Least(hi, Most(t0, t1));
        }
        first = static_cast<int>(Least(std::ceil(lo), static_cast<float>(count)));
        end = Most(first, static_cast<int>(std::ceil(Most(hi, 0.0f))));
        while (first < end && !Inside(fu, fv, first)) ++first;
        while (end > first && !Inside(fu, fv, end - 1)) --end;
    }

    // Whether pixel i's filter lies inside the texture.
    bool Inside(std::int32_t fu, std::int32_t fv, int i) const
    {
        const std::int64_t u = fu + static_cast<std::int64_t>(mySetup.du) * i;
        const std::int64_t v = fv + static_cast<std::int64_t>(mySetup.dv) * i;
        return u >= 0 && u < (static_cast<std::int64_t>(mySetup.width - 1) << 16) && v >= 0 &&
               v < (static_cast<std::int64_t>(mySetup.height - 1) << 16);
    }

    // Clamped groups up to the inside run, groups without clamping along
    // it, clamped ones after it.
    template <bool Blend, bool White>
    void Draw(std::uint32_t* out, int count, std::int32_t fu, std::int32_t fv) const
    {
        // Positions wrap as the plain loop's do not; past the span's end
        // they are only clamped into the texture and dropped.
        T u = L::Add(L::Set(fu), myRampU);
        T v = L::Add(L::Set(fv), myRampV);
        if (L::cheapClamp && count >= N)
        {
            // The positions move linearly: when both ends' filters lie
            // inside the texture, all do.
            if (Inside(fu, fv, 0) && Inside(fu, fv, count - 1))
                DrawWhole<Blend, White, false>(out, count, u, v);
            else
                DrawWhole<Blend, White, true>(out, count, u, v);
            return;
        }
        int first = 0;
        int end = 0;
        if (!L::cheapClamp) InsideRun(count, fu, fv, first, end);
        const T stepU = myStepU;
        const T stepV = myStepV;
        int i = 0;
        for (; i < first && i + N <= count; i += N)
        {
            Group<Blend, White, true, WHOLE>(out + i, N, u, v);
            u = L::Add(u, stepU);
            v = L::Add(v, stepV);
        }
        for (; i + N <= end; i += N)
        {
            Group<Blend, White, false, WHOLE>(out + i, N, u, v);
            u = L::Add(u, stepU);
            v = L::Add(v, stepV);
        }
        for (; i + N <= count; i += N)
        {
            Group<Blend, White, true, WHOLE>(out + i, N, u, v);
            u = L::Add(u, stepU);
            v = L::Add(v, stepV);
        }
        if (i < count) Group<Blend, White, true, PARTIAL>(out + i, count - i, u, v);
    }

    // A span of N pixels at least: each group's texels are fetched while
    // the group before is shaded, and the last pixels are a whole group
    // ending with the span, which keeps the pixels drawn already.
    template <bool Blend, bool White, bool Clamped>
    void DrawWhole(std::uint32_t* out, int count, T u, T v) const
    {
        const T stepU = myStepU;
        const T stepV = myStepV;
        CFetch current;
        Fetch<Clamped>(u, v, current);
        int i = 0;
        for (; i + 2 * N <= count; i += N)
        {
            u = L::Add(u, stepU);
            v = L::Add(v, stepV);
            CFetch next;
            Fetch<Clamped>(u, v, next);
            Shade<Blend, White, WHOLE>(out + i, N, current);
            current = next;
        }
        const int back = 2 * N - (count - i);
        if (back == N)
        {
            Shade<Blend, White, WHOLE>(out + i, N, current);
            return;
        }
        const std::uint32_t shift = static_cast<std::uint32_t>(N - back);
        CFetch last;
        Fetch<Clamped>(L::Add(u, L::Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(mySetup.du) * shift))),
                    L::Add(v, L::Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(mySetup.dv) * shift))), last);
        Shade<Blend, White, WHOLE>(out + i, N, current);
        Shade<Blend, White, TAIL>(out + count - N, back, last);
    }

    enum EGroup
    {
        WHOLE,    // N pixels
        PARTIAL,  // the first count (1 to N - 1) of them
        TAIL      // N pixels but the first count (1 to N - 1), drawn already
    };

    // A group's four texels of each filter and its weights.
    struct CFetch
    {
        T ul;
        T ur;
        T ll;
        T lr;
        T right;  // twice the weights, in both halves of each lane
        T lower;
    };

    template <bool Blend, bool White, bool Clamped, EGroup Kind>
    void Group(std::uint32_t* out, int count, T u, T v) const
    {
        CFetch fetch;
        Fetch<Clamped>(u, v, fetch);
        Shade<Blend, White, Kind>(out, count, fetch);
    }

    // Clamped: a position past the last texel gives it whole, weight 256 on
    // the texel right of (or below) the one before it, so the filter never
    // reads outside the texture; else the filters lie inside.
    template <bool Clamped>
    KEST_SW9_GROUP_INLINE void Fetch(T u, T v, CFetch& fetch) const
    {
        T x;
        T y;
        T wx;
        T wy;
        if (Clamped)
        {
            const T cu = L::Clamp(u, myLimitU);
            const T cv = L::Clamp(v, myLimitV);
            const T lastU = L::Equal(cu, myLimitU);
            const T lastV = L::Equal(cv, myLimitV);
            x = L::Add(L::template ShiftRightSigned<16>(cu), lastU);
            y = L::Add(L::template ShiftRightSigned<16>(cv), lastV);
            // The last position's fraction is 0: weight 256 instead.
            const T whole = L::Set(0x01000100);
            wx = L::Add16(L::SecondByte(cu), L::And(lastU, whole));
            wy = L::Add16(L::SecondByte(cv), L::And(lastV, whole));
        }
        else
        {
            x = L::template ShiftRightSigned<16>(u);
            y = L::template ShiftRightSigned<16>(v);
            wx = L::SecondByte(u);
            wy = L::SecondByte(v);
        }
        fetch.right = L::Add16(wx, wx);
        fetch.lower = L::Add16(wy, wy);
        // Both below 2^15: the product in each lane's low half.
        L::Gather(mySetup.texels, L::Add(L::MulAdd16(y, myPitch), x), static_cast<std::size_t>(mySetup.width), myNear,
                  fetch.ul, fetch.ur, fetch.ll, fetch.lr);
    }

    // N pixels, or as Kind says.
    template <bool Blend, bool White, EGroup Kind>
    KEST_SW9_GROUP_INLINE void Shade(std::uint32_t* out, int count, const CFetch& fetch) const
    {
        const T ul = fetch.ul;
        const T ur = fetch.ur;
        const T ll = fetch.ll;
        const T lr = fetch.lr;
        // Blending texels of alpha 0 leaves the pixels as they are; texels of
        // alpha 255 (with the diffuse alpha whole) replace them.
        bool opaque = false;
        if (Blend)
        {
            const T alphaBits = L::Set(static_cast<std::int32_t>(0xff000000u));
            if (L::NoneOf(L::Or(L::Or(ul, ur), L::Or(ll, lr)), alphaBits)) return;
            if (mySetup.alphaScale == 256u) opaque = L::AllOf(L::And(L::And(ul, ur), L::And(ll, lr)), alphaBits);
        }
        const T right = fetch.right;
        const T lower = fetch.lower;
        const T low = L::Set(0x00ff00ff);
        const T upperRB = Mix(L::And(ul, low), L::And(ur, low), right);
        const T upperGA = Mix(L::template ShiftRight16<8>(ul), L::template ShiftRight16<8>(ur), right);
        const T lowerRB = Mix(L::And(ll, low), L::And(lr, low), right);
        const T lowerGA = Mix(L::template ShiftRight16<8>(ll), L::template ShiftRight16<8>(lr), right);
        T rb = Mix(upperRB, lowerRB, lower);
        T ga = Mix(upperGA, lowerGA, lower);
        // The texel's alpha times the stage's, in the high half of each lane
        // (the low half means nothing): (a s) / 256 as a (256 s) / 65536.
        const T alpha = mySetup.alphaScale == 256u ? ga : L::MulHigh16(ga, myAlphaScale);
        if (!White)
        {
            rb = L::template ShiftRight16<8>(L::Mul16(rb, myDiffuseRB));
            ga = L::template ShiftRight16<8>(L::Mul16(ga, myDiffuseGA));
        }
        std::uint32_t rest[N];
        std::uint32_t* target = out;
        if (Kind == PARTIAL)
        {
            for (int k = 0; k < N; ++k) rest[k] = k < count ? out[k] : 0u;
            target = rest;
        }
        const T old = Blend || Kind == TAIL ? L::Load(target) : L::Zero();
        if (!Blend)
        {
            ga = L::Or(L::And(ga, L::Set(0xffff)), L::And(alpha, L::Set(static_cast<std::int32_t>(0xffff0000u))));
        }
        else if (!opaque)
        {
            const T a = L::HighHalf(alpha);
            const T inverse = L::Sub16(L::Set16(255), a);
            rb = Div255(L::Add16(L::Mul16(rb, a), L::Mul16(L::And(old, low), inverse)));
            ga = Div255(L::Add16(L::Mul16(ga, a), L::Mul16(L::template ShiftRight16<8>(old), inverse)));
        }
        T color = L::Or(rb, L::template ShiftLeft16<8>(ga));
        if (Kind == TAIL) color = L::Select(L::Greater(L::Set(count), L::Ramp(1)), old, color);
        L::Store(target, color);
        if (Kind == PARTIAL)
            for (int k = 0; k < count; ++k) out[k] = rest[k];
    }

    const CFilterSetup& mySetup;
    T myLimitU;
    T myLimitV;
    T myPitch;
    T myAlphaScale;  // 256 times the stage's (unused for 256)
    T myDiffuseRB;
    T myDiffuseGA;
    T myRampU;  // the lanes' positions from the first's
    T myRampV;
    T myStepU;
    T myStepV;
    std::int32_t myNear;  // for Gather; -1: not worth its test
};

} // namespace
} // namespace d3d9sw
} // namespace kest

#endif
