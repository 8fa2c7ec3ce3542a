// The software Direct3D device drawing full frames as the Direct3D backend
// draws them: a 1024 x 768 back buffer cleared, then 300 textured sprites of
// 64 x 64 pixels, each one quad with linear sampling and source-alpha
// blending at half diffuse alpha. "frames_per_second" is the figure to keep
// above 60 on one core. Variants: sprites turned (the general sampler), not
// turned (one texel per pixel), and larger sprites.
#include "bench/allocationcount.h"
#include "kest/backends/d3d/sw9/d3d9sw.h"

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
        myDevice->Release();
        myD3D->Release();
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
        const float cx = x + s * 0.5f, cy = y + s * 0.5f;
        const float px[4] = {x, x, x + s, x + s};
        const float py[4] = {y + s, y, y + s, y};
        const float uv0 = 0.5f / s, uv1 = (s + 0.5f) / s;
        const float us[4] = {uv0, uv0, uv1, uv1};
        const float vs[4] = {uv1, uv0, uv1, uv0};
        const float c = std::cos(angle), sn = std::sin(angle);
        for (int i = 0; i < 4; ++i)
        {
            const float dx = px[i] - cx, dy = py[i] - cy;
            const float rx = cx + dx * c - dy * sn, ry = cy + dx * sn + dy * c;
            myQuad[i] = {rx / 1024.0f * 2 - 1, 1 - ry / 768.0f * 2, 1.0f, 0x80ffffffu, us[i], vs[i]};
        }
        myDevice->SetTexture(0, myTexture);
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
void BM_FrameUprightSprites(benchmark::State& state) { Frames(state, false); }

BENCHMARK(BM_FrameTurnedSprites)->Args({64, 300})->Args({128, 300})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameUprightSprites)->Args({64, 300})->Args({128, 300})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
