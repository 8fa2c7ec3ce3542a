// Frame time of the OpenGL renderer at 1024 x 768 (under Xvfb: Mesa's
// software renderer) for textured, rotated, translucent 64 x 64 sprites on
// the root screen layer: every sprite turns each frame, so every frame is
// drawn whole (animation, sprite scene, batch, swap). Sprites share one
// texture or each has its own (as drawn strokes do). The still case draws a
// frame in which nothing changed. Needs DISPLAY.
#include "bench/allocationcount.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/gfx/sprites/spritelayer.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <lodepng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kest;

namespace {


// A soft round blot: opaque in the middle, fading to nothing at the rim.
std::string WriteBlot(const std::string& folder, int index)
{
    std::vector<unsigned char> bytes;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The centre 31.5 lies midway between pixels 0 and 63. The corner (0, 0) gives d =
            // 44.5 / 32 = 1.39 and alpha 0; pixel (31, 31) gives d = 0.02 and alpha 254.
            const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
            // Red depends on the index and stays within 40 to 239: index 0 gives 40, index 6 gives
            // 40 + 222 % 200 = 62.
            bytes.push_back(static_cast<unsigned char>(40 + (index * 37) % 200));
            bytes.push_back(static_cast<unsigned char>(x * 4));
            bytes.push_back(static_cast<unsigned char>(y * 4));
            bytes.push_back(static_cast<unsigned char>(d >= 1.0 ? 0 : 255 * (1.0 - d * d)));
        }
    }
    const std::string path = folder + "/blot" + std::to_string(index) + ".png";
    lodepng::encode(path, bytes, 64, 64);
    return path;
}

// The one window and renderer set-up that all runs share. ok is set last, so an early return
// leaves it false and BM_Frame skips.
struct CWindow
{
    CWindow()
    {
        if (!std::getenv("DISPLAY")) return;
        // The comma keeps the order SDL needs: the double-buffer attribute counts only if set
        // after SDL_Init and before SDL_SetVideoMode, whose result alone decides the condition.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0 ||
            (SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1), !SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL))) {
            std::fprintf(stderr, "sprite_bench: no OpenGL window: %s\n", SDL_GetError());
            return;
        }
        OpenGL_SetupWindowViewport(1024, 768);
        factory = new CGfxFactoryOpenGL;
        Gfx::SetGfxFactory(factory);
        screen = new CPixelScreenOpenGL;
        ScreenSurface = screen;
        CStaticSingleton<CScreenLayer>::GetSingletonPtr()->SetImplementation(new CScreenLayerImmediateMode);
        char pattern[] = "/tmp/kest_sprite_bench_XXXXXX";
        folder = mkdtemp(pattern);
        ok = true;
    }
    bool ok = false;
    CGfxFactoryOpenGL* factory = nullptr;
    CPixelScreenOpenGL* screen = nullptr;
    std::string folder;
};

CWindow& Window()
{
    // Built on the first call, so the window opens inside the first benchmark run and not at
    // program start.
    static CWindow window;
    return window;
}

// The caller owns the sprites returned and must delete them; they hang on the root screen layer
// until then.
std::vector<CSprite*> MakeSprites(int count, bool ownTextures)
{
    CWindow& window = Window();
    std::vector<CSprite*> sprites;
    // The shared texture's file is written once.
    const std::string shared = ownTextures ? std::string() : WriteBlot(window.folder, 0);
    for (int i = 0; i < count; ++i) {
        const std::string file = ownTextures ? WriteBlot(window.folder, i) : shared;
        CSprite* sprite = new CSprite(Gfx::LoadImage(file, CColor<unsigned char>()));
        if (ownTextures) unlink(file.c_str());
        // The ranges are the window less one sprite: 1024 - 64 = 960 and 768 - 64 = 704. Sprite 10
        // lands at 970 % 960 = 10 and 610.
        sprite->MoveTo((i * 97) % 960, (i * 61) % 704);
        // Alpha runs from 96 to 223, so no sprite is ever fully opaque or invisible.
        sprite->SetAlpha(96 + i % 128);
        sprite->SetRotation(static_cast<float>(i % 360));
        sprite->SetParent(CScreenLayer::GetSingletonPtr());
        sprites.push_back(sprite);
    }
    return sprites;
}

void DrawFrame()
{
    CScreenLayer::GetSingletonPtr()->Update();
    Window().screen->Flip();
    // Waits until OpenGL has carried out the frame's commands, so their cost falls in this frame's
    // time.
    glFinish();
}

void BM_Frame(benchmark::State& state)
{
    if (!Window().ok) {
        state.SkipWithError("no OpenGL window (DISPLAY unset?)");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const bool moving = state.range(2) != 0;
    std::vector<CSprite*> sprites = MakeSprites(count, state.range(1) != 0);
    // The first frame with new sprites is drawn before the timing and the allocation count start.
    DrawFrame();
    int frame = 0;
    const long before = kest_bench::Allocations();
    for (auto _ : state) {
        ++frame;
        if (moving) {
            // One degree a frame for each sprite, going on from the angle i that MakeSprites set:
            // sprite 359 goes to 0 in frame 1.
            for (int i = 0; i < count; ++i) sprites[static_cast<size_t>(i)]->SetRotation(static_cast<float>((frame + i) % 360));
        }
        DrawFrame();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(kest_bench::Allocations() - before) / static_cast<double>(state.iterations());
    for (CSprite* sprite : sprites) delete sprite;
    state.counters["sprites"] = count;
}

// The order of the names is the order of state.range(0) to range(2) in BM_Frame.
void FrameArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sprites", "own_textures", "moving"});
    for (int textures : {0, 1})
        for (int count : {100, 500, 1000, 2000, 5000}) b->Args({count, textures, 1});
    b->Args({1000, 1, 0});
}

// Wall time sets the length of a run, and the CPU time shown is the whole process's, with any
// renderer threads.
BENCHMARK(BM_Frame)->Apply(FrameArguments)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
