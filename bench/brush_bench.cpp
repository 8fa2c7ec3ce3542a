// A 1,000-point stroke stamped with our drawing brush (data/gfx/quillo_brush.xml)
// into a 1024 x 768 processor-side surface, through the same stamp both
// renderers use. A long stroke must be painted within one frame.
#include "kest/gfx/brush/brush.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/testing/bufferpixel.h"
#include "kest/utils/xml/xmlserialize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// A wavy stroke over the screen: 1,000 points about 4 pixels apart.
std::vector<CVector2<int> > MakeStroke()
{
    // x wraps every 940 pixels and each wrap moves one row down, so the stroke fills four rows
    // centred on y 120, 280, 440 and 600 and stays inside the 1024 x 768 surface. Point 261 lies
    // at x 979 and point 262 at x 43 one row lower, so three segments cross nearly the whole width
    // and are stamped too.
    std::vector<CVector2<int> > points;
    for (int i = 0; i < 1000; ++i) {
        const float t = static_cast<float>(i);
        const float x = 40.0f + std::fmod(t * 3.6f, 940.0f);
        const float row = std::floor(t * 3.6f / 940.0f);
        points.push_back(CVector2<int>(static_cast<int>(x),
                                       static_cast<int>(120.0f + row * 160.0f + 40.0f * std::sin(t * 0.05f))));
    }
    return points;
}

void BM_StrokeWithDrawingBrush(benchmark::State& state, const char* file)
{
    if (chdir(KEST_SOURCE_DIR) != 0) {
        state.SkipWithError("cannot enter the source folder");
        return;
    }
    kest_test::CBufferFactory factory;
    // Locals are destroyed in reverse order: the brush goes first, then the scope, then the
    // factory whose address the scope was given.
    kest_test::CFactoryScope scope(&factory);
    std::unique_ptr<kest::CBrush> brush(kest::CreateBrushFromFile(file));
    if (brush->IsEmpty()) {
        state.SkipWithError("brush not loaded");
        return;
    }
    brush->SetColor(kest::CColor<unsigned char>(50, 50, 60, 255));
    const std::vector<CVector2<int> > stroke = MakeStroke();
    {
        kest::CSpritePtr canvas(new kest::CSprite(factory.NewBuffer(1024, 768)));
        long stamps = 0;
        for (auto _ : state) {
            // The stamper's count is a running total, so the difference is one stroke's stamps.
            // The value is overwritten in each pass: the counter shows the last stroke, not a sum.
            const long before = kest_test::CBufferPixel::Stamper().stamps;
            brush->ResetStroke();
            // 1,000 points give 999 segments. The canvas is not cleared between passes, so later
            // strokes paint over earlier ones.
            for (size_t i = 0; i + 1 < stroke.size(); ++i)
                kest::CBrush::DrawLine(stroke[i], stroke[i + 1], brush.get(), canvas.Get());
            stamps = kest_test::CBufferPixel::Stamper().stamps - before;
        }
        state.counters["stamps"] = static_cast<double>(stamps);
    }
}

BENCHMARK_CAPTURE(BM_StrokeWithDrawingBrush, quillo_brush, "data/gfx/quillo_brush.xml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StrokeWithDrawingBrush, round_brush, "data/gfx/round_brush.xml")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
