// Stroke release to body: a finished stroke of 64 and of 300 captured points
// (a closed, lobed outline, so the recogniser scores every candidate and the
// outline is triangulated) through recognition and body creation into a
// level world. The world is emptied outside the timing now and then.
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/play/stroke/strokebody.h"
#include "quillo_full/world/testing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

quillo::CMousePath Lobed(int points)
{
    quillo::CMousePath path;
    for (int i = 0; i <= points; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        const float r = 110 + 35 * std::sin(3 * a) + static_cast<float>(i % 3);
        path.AddPoint(CVector2<float>(512 + r * std::cos(a), 400 + r * std::sin(a)));
    }
    return path;
}

void StrokeToBody(benchmark::State& state)
{
    quillo::CPhysicsTask task;
    const quillo::CMousePath path = Lobed(static_cast<int>(state.range(0)));
    int made = 0, fixtures = 0;
    for (auto _ : state) {
        const quillo::CStrokeResult result = quillo::AddStrokeToWorld(task, path, quillo::CStrokeFlags());
        if (result.body) {
            ++made;
            for (const b2Fixture* f = result.body->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
        }
        if (quillo::CWorldTestAccess(task).GetWorld()->GetBodyCount() > 50) {
            state.PauseTiming();
            task.Clear();
            state.ResumeTiming();
        }
    }
    state.counters["captured"] = static_cast<double>(path.PathPoints.size());
    state.counters["simplified"] = static_cast<double>(path.SimplifiedPathPoints.size());
    state.counters["fixtures"] = made ? static_cast<double>(fixtures) / made : 0;
}

} // namespace

BENCHMARK(StrokeToBody)->Arg(64)->Arg(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The options store writes its default files into the working folder.
    std::string folder = "/tmp/stroke_bench_XXXXXX";
    if (!mkdtemp(&folder[0]) || chdir(folder.c_str()) != 0) return 1;
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quillo::CGlobalOptions::Delete();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
