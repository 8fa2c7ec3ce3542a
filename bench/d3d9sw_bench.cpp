// The software Direct3D device drawing full frames as the Direct3D backend
// draws them: a 1024 x 768 back buffer cleared, then 300 textured sprites of
// 64 x 64 pixels, each one quad with linear sampling and source-alpha
// blending at half diffuse alpha. "frames_per_second" is the figure to keep
// above 60 on one core. Variants: sprites turned (the general sampler), not
// turned (one texel per pixel), and larger sprites. BM_FramePaper draws what
// the main menu's scene is made of: one opaque 1124 x 868 paper over the
// whole back buffer, scaled and turned a little as the menu's drifting
// camera shows it. The turned sprites also four pixels at once
// (BM_FrameTurnedSpritesFourWide), as on a processor without AVX2.
#include "bench/allocationcount.h"
#include "kest/backends/d3d/sw9/d3d9sw.h"
#include "kest/backends/d3d/sw9/raster.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {


using namespace kest::d3d9sw;

struct SVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

class CScene
{
public:
    explicit CScene(unsigned spriteSize) : mySize(spriteSize)
    {
        myD3D = Direct3DCreate9(SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = 1024;
        parameters.BackBufferHeight = 768;
        myD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, CREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &myDevice);
        // As the graphics task sets stage 0 up.
        myDevice->SetSamplerState(0, SAMPLER_ADDRESS_U, ADDRESS_CLAMP);
        myDevice->SetSamplerState(0, SAMPLER_ADDRESS_V, ADDRESS_CLAMP);
        D3DXCreateTexture(myDevice, spriteSize, spriteSize, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                          &myTexture);
        // A soft disc: translucent towards its rim, transparent outside.
        CImage& image = myTexture->GetImage();
        const float r = spriteSize * 0.5f;
        for (unsigned y = 0; y < spriteSize; ++y)
            for (unsigned x = 0; x < spriteSize; ++x)
            {
                const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
                const unsigned a = d >= 1.0f ? 0u : static_cast<unsigned>((1.0f - d * d) * 255.0f);
                image.Row(y)[x] = (a << 24) | ((x * 255 / spriteSize) << 16) | ((y * 255 / spriteSize) << 8) | 0x80u;
            }
    }

    ~CScene()
    {
        myTexture->Release();
        if (myPaper) myPaper->Release();
        myDevice->Release();
        myD3D->Release();
    }

    // The paper of the menu's scene, its size, at the drift's zoom and
    // angle.
    void Paper()
    {
        if (!myPaper)
        {
            D3DXCreateTexture(myDevice, 1124, 868, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &myPaper);
            CImage& image = myPaper->GetImage();
            for (unsigned y = 0; y < image.height; ++y)
                for (unsigned x = 0; x < image.width; ++x)
                {
                    const unsigned grain = (x * 7919u + y * 104729u) % 23u;
                    image.Row(y)[x] = 0xff000000u | ((0xe0u + grain) << 16) | ((0xd8u + grain) << 8) | (0xc8u + grain);
                }
        }
        myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        myDevice->BeginScene();
        Draw(myPaper, 1124, 868, -100.0f, -80.0f, 1.06f, 0.02f, 0xffffffffu);
        myDevice->EndScene();
    }

    void Frame(bool turned, int sprites)
    {
        myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        myDevice->BeginScene();
        for (int i = 0; i < sprites; ++i)
        {
            const float x = static_cast<float>((i * 97) % (1024 - mySize));
            const float y = static_cast<float>((i * 61) % (768 - mySize));
            Quad(x, y, turned ? 0.05f * static_cast<float>(i) + 0.3f : 0.0f);
        }
        myDevice->EndScene();
    }

private:
    // As the backend's blit: corners about the middle, clip space, half-texel
    // shift, blend and filter states around one DrawPrimitiveUP.
    void Quad(float x, float y, float angle)
    {
        const float s = static_cast<float>(mySize);
        Draw(myTexture, s, s, x, y, 1.0f, angle, 0x80ffffffu);
    }

    void Draw(IDirect3DTexture9* texture, float w, float h, float x, float y, float scale, float angle,
              std::uint32_t diffuse)
    {
        const float sw = w * scale, sh = h * scale;
        const float cx = x + sw * 0.5f, cy = y + sh * 0.5f;
        const float px[4] = {x, x, x + sw, x + sw};
        const float py[4] = {y + sh, y, y + sh, y};
        const float u0 = 0.5f / w, u1 = (w + 0.5f) / w, v0 = 0.5f / h, v1 = (h + 0.5f) / h;
        const float us[4] = {u0, u0, u1, u1};
        const float vs[4] = {v1, v0, v1, v0};
        const float c = std::cos(angle), sn = std::sin(angle);
        for (int i = 0; i < 4; ++i)
        {
            const float dx = px[i] - cx, dy = py[i] - cy;
            const float rx = cx + dx * c - dy * sn, ry = cy + dx * sn + dy * c;
            myQuad[i] = {rx / 1024.0f * 2 - 1, 1 - ry / 768.0f * 2, 1.0f, diffuse, us[i], vs[i]};
        }
        myDevice->SetTexture(0, texture);
        myDevice->SetSamplerState(0, SAMPLER_MIN_FILTER, FILTER_LINEAR);
        myDevice->SetSamplerState(0, SAMPLER_MAG_FILTER, FILTER_LINEAR);
        myDevice->SetTextureStageState(0, STAGE_ALPHA_OP, OP_MODULATE);
        myDevice->SetRenderState(RS_ALPHA_BLEND, 1);
        myDevice->SetRenderState(RS_SOURCE_BLEND, BLEND_SOURCE_ALPHA);
        myDevice->SetRenderState(RS_DEST_BLEND, BLEND_INVERSE_SOURCE_ALPHA);
        myDevice->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
        myDevice->DrawPrimitiveUP(PRIMITIVE_TRIANGLE_STRIP, 2, myQuad, sizeof(SVertex));
        myDevice->SetRenderState(RS_ALPHA_BLEND, 0);
        myDevice->SetTexture(0, nullptr);
    }

    unsigned mySize;
    IDirect3D9* myD3D = nullptr;
    IDirect3DDevice9* myDevice = nullptr;
    IDirect3DTexture9* myTexture = nullptr;
    IDirect3DTexture9* myPaper = nullptr;
    SVertex myQuad[4];
};

void Frames(benchmark::State& state, bool turned)
{
    CScene scene(static_cast<unsigned>(state.range(0)));
    const int sprites = static_cast<int>(state.range(1));
    scene.Frame(turned, sprites);
    const long before = kest_bench::Allocations();
    for (auto _ : state) scene.Frame(turned, sprites);
    state.counters["allocations_per_frame"] =
        static_cast<double>(kest_bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}

void BM_FrameTurnedSprites(benchmark::State& state) { Frames(state, true); }
void BM_FrameTurnedSpritesFourWide(benchmark::State& state)
{
    if (!SetSpanPath(ESpanPath::FOUR))
    {
        state.SkipWithError("no four-wide path on this processor");
        return;
    }
    Frames(state, true);
    SetSpanPath(GetWidestSpanPath());
}
void BM_FrameUprightSprites(benchmark::State& state) { Frames(state, false); }

void BM_FramePaper(benchmark::State& state)
{
    CScene scene(64);
    scene.Paper();
    for (auto _ : state) scene.Paper();
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FramePaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTurnedSprites)->Args({64, 300})->Args({128, 300})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTurnedSpritesFourWide)->Args({64, 300})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameUprightSprites)->Args({64, 300})->Args({128, 300})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
