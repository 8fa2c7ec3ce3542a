// Drawings made into sprites at once with the game brush
// (data/gfx/quillo_brush.xml) on processor-side surfaces, through the same
// stamp both renderers use: one drawing of 300 points, and a level's worth of
// 300 drawings of 12 points each. A level's pictures must be ready well
// within a second.
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/testing/bufferpixel.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A wavy stroke from (x, y), points about 4 pixels apart.
std::unique_ptr<quillo::CQuilloDrawingData> MakeDrawing(int count, float x, float y)
{
    std::vector<CVector2<float> > points;
    for (int i = 0; i < count; ++i)
    {
        const float t = static_cast<float>(i);
        points.push_back(CVector2<float>(x + t * 3.0f, y + 30.0f * std::sin(t * 0.08f) + t * 1.2f));
    }
    return std::unique_ptr<quillo::CQuilloDrawingData>(new quillo::CQuilloDrawingData(
        points, kest::CColor<unsigned char>(40, 50, 160, 255), CVector2<int>(static_cast<int>(x), static_cast<int>(y))));
}

bool Prepare(benchmark::State& state)
{
    if (chdir(KEST_SOURCE_DIR) != 0)
    {
        state.SkipWithError("cannot enter the source folder");
        return false;
    }
    return true;
}

void BM_DrawingAtOnce(benchmark::State& state)
{
    if (!Prepare(state)) return;
    kest_test::CBufferFactory factory;
    kest_test::CFactoryScope scope(&factory);
    std::unique_ptr<quillo::CQuilloDrawingData> drawing = MakeDrawing(static_cast<int>(state.range(0)), 60.0f, 200.0f);
    drawing->LoadBrushIfNeeded();
    if (drawing->myBrush.IsEmpty())
    {
        state.SkipWithError("brush not loaded");
        return;
    }
    long stamps = 0;
    for (auto _ : state)
    {
        const long before = kest_test::CBufferPixel::Stamper().stamps;
        kest::CSpritePtr sprite = quillo::CreateDrawing(drawing.get(), 0, 1.0f);
        stamps = kest_test::CBufferPixel::Stamper().stamps - before;
        benchmark::DoNotOptimize(sprite.Get());
    }
    state.counters["stamps"] = static_cast<double>(stamps);
    kest::CScreenLayer::Delete();
}
BENCHMARK(BM_DrawingAtOnce)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_LevelOfDrawings(benchmark::State& state)
{
    if (!Prepare(state)) return;
    kest_test::CBufferFactory factory;
    kest_test::CFactoryScope scope(&factory);
    std::vector<std::unique_ptr<quillo::CQuilloDrawingData> > drawings;
    for (int i = 0; i < state.range(0); ++i)
        drawings.push_back(MakeDrawing(12, 40.0f + static_cast<float>((i * 37) % 900), 60.0f + static_cast<float>((i * 53) % 640)));
    for (auto _ : state)
    {
        std::vector<kest::CSpritePtr> sprites;
        for (auto& drawing : drawings) sprites.push_back(quillo::CreateDrawing(drawing.get(), 0, 1.0f));
        benchmark::DoNotOptimize(sprites.data());
    }
    kest::CScreenLayer::Delete();
}
BENCHMARK(BM_LevelOfDrawings)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
