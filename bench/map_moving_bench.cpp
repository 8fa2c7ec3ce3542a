// The level map's moving parts. Route finding: the ball plans its way
// across a 1,000-level map (a chain of completed levels with a shortcut
// every ten), copying the lists into a fresh route finder as every GoTo
// does; goal <= 1 ms. One frame of the map: the camera manager's step (edge
// scrolling, clamping, following the ball), the ball's step and the star
// display's step, while the ball rolls, the camera glides after it and a
// big star flies; goal <= 0.2 ms. The process runs in the source root on a
// processor-side graphics factory and a hand-stepped clock, so the shipped
// sprites load as in the game.
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/mapcamera/cameradata.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/stars/stardisplay.h"

#include "bench/sourcerootmain.h"
#include "kest/testing/fakeclock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int LEVELS = 1000;

struct CThousandLevels
{
    CThousandLevels()
    {
        for (int i = 0; i < LEVELS; ++i) {
            quillo::LevelEntry entry;
            entry.id = i;
            entry.LevelFilename = "data/levels/level_" + std::to_string(i) + ".xml";
            entry.GfxPosition = CVector2<int>(100 + (i % 50) * 60, 100 + (i / 50) * 60);
            entry.island_id = 1 + i / 100;
            entry.completed = i + 1 < LEVELS;
            levels.push_back(entry);
            if (i + 1 < LEVELS) connections.push_back(quillo::Connection(i, i + 1));
            if (i % 10 == 0 && i + 10 < LEVELS) connections.push_back(quillo::Connection(i, i + 10));
        }
    }
    std::vector<quillo::LevelEntry> levels;
    std::vector<quillo::Connection> connections;
};

const CThousandLevels& Map()
{
    static const CThousandLevels map;
    return map;
}

void BM_RouteOnThousandLevels(benchmark::State& state)
{
    quillo::CBallRoller ball;
    ball.Init(Map().levels, Map().connections, 0);
    for (auto _ : state) {
        if (!ball.GoTo(LEVELS - 1)) {
            state.SkipWithError("no route");
            break;
        }
        benchmark::DoNotOptimize(ball.GetRoute().size());
        ball.Stop();
    }
}
BENCHMARK(BM_RouteOnThousandLevels)->Unit(benchmark::kMillisecond);

void BM_CameraBallStarStep(benchmark::State& state)
{
    kest_test::CFakeClock::Install(1000);
    kest::CSmartPtr<quillo::CBallRoller> ball(new quillo::CBallRoller);
    ball->Init(Map().levels, Map().connections, 0);
    quillo::CCameraManager cameras(&Map().levels);
    cameras.myBall = ball;
    cameras.Init(-1);
    cameras.myCamera.OnMouseMove(10, 300);
    quillo::CStarDisplay display;
    display.ShowPermanently();
    display.AwardStar(CVector2<float>(400, 300));
    ball->GoTo(LEVELS - 1);
    for (auto _ : state) {
        kest_test::CFakeClock::Now() += 17;
        cameras.Update();
        ball->Update();
        display.Update();
        if (ball->myArrived || !display.IsAnimating()) {
            state.PauseTiming();
            if (ball->myArrived) {
                ball->Stop();
                ball->SetLevel(0);
                ball->GoTo(LEVELS - 1);
            }
            if (!display.IsAnimating()) display.AwardStar(CVector2<float>(400, 300));
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CameraBallStarStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The ball's, the counter's and the big star's sprite files lie under data/.
    return RunBenchmarksInSourceRoot(argc, argv);
}
