// Stroke release to body: a finished stroke of 64 and of 300 captured points
// (a closed, lobed outline, so the recogniser scores every candidate and the
// outline is triangulated) through recognition and body creation into a
// level world. The world is emptied outside the timing now and then.
// RecognizeFileStroke: the shape recognition alone of a stroke as a file
// gives it, read through its XML form (so the point cap applies), of the
// given number of points: a closed saw-toothed ring that never crosses
// itself (the slowest input: both loop checks of the kind guess run through
// every pair of segments), a lobed outline and a scribble that crosses
// itself everywhere. Recognition of any stroke a file can carry stays under
// 10 ms.
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/play/stroke/shaperecognizer.h"
#include "quillo_full/play/stroke/strokebody.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/testing.h"

#include "bench/tempfoldermain.h"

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
        const quillo::CStrokeResult result = quillo::AddStrokeToWorld(task, path, quillo::CStrokeFlags(), quillo::GameStrokeSettings());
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

enum EFileStroke
{
    SAW_RING,
    LOBED,
    SCRIBBLE
};

// The stroke's points straight into both lists, as a file may hold them.
quillo::CMousePath FileStroke(int kind, int points)
{
    quillo::CMousePath::PointList list;
    for (int i = 0; i < points; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(points);
        const float a = 6.2831853f * t;
        float x = 0, y = 0;
        if (kind == SAW_RING) {
            const float r = i % 2 ? 300.0f : 240.0f;
            x = 512 + r * std::cos(a);
            y = 384 + r * std::sin(a);
        } else if (kind == LOBED) {
            const float r = 200 + 60 * std::sin(5 * a);
            x = 512 + r * std::cos(a);
            y = 384 + r * std::sin(a);
        } else {
            x = 212 + 600 * std::fabs(std::sin(97 * a));
            y = 184 + 400 * std::fabs(std::sin(89 * a + 1));
        }
        list.push_back(CVector2<float>(std::trunc(x), std::trunc(y)));
    }
    // The extremes and the rectangle as the points give them.
    quillo::CMousePath written;
    for (const CVector2<float>& p : list) written.AddPoint(p);
    written.PathPoints = written.SimplifiedPathPoints = list;
    kest::CXmlNode* node = kest::XmlValueToNode(written, "MousePath");
    quillo::CMousePath read;
    kest::XmlNodeToValue(node, read);
    kest::CXmlNode::FreeNode(node);
    return read;
}

void RecognizeFileStroke(benchmark::State& state)
{
    const quillo::CMousePath path = FileStroke(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int kind = -1;
    for (auto _ : state) kind = quillo::CShapeRecognizer::Recognize(path, *quillo::CCamera::GetSingletonPtr()).kind;
    state.counters["kept"] = static_cast<double>(path.PathPoints.size());
    state.counters["kind"] = kind;
}

} // namespace

BENCHMARK(StrokeToBody)->Arg(64)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecognizeFileStroke)
    ->ArgsProduct({{SAW_RING, LOBED, SCRIBBLE}, {2048, 20000, 1000000}})
    ->ArgNames({"shape", "points"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksInTempFolder(argc, argv, "stroke_bench", nullptr, [] { quillo::CGlobalOptions::Delete(); });
}
