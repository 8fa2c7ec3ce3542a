// The editor's undo step on a level of 100 bodies: a snapshot (the whole
// level written to a tree and pushed on the undo history, as after every
// edit) and a restore (the history's step back read into the world, as
// Undo() does). Goal: at most 5 ms each in a Release build.
#include "quillo_full/editor/undo/undoqueue.h"
#include "quillo_full/world/testing.h"

#include "bench/tempfoldermain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int BODIES = 100;

// Ground and walls, then boxes and balls in loose rows, then the ball and
// three stars: 100 bodies besides the world's ground body.
void BuildLevel(quillo::CPhysicsTask& task)
{
    quillo::CWorldTestAccess access(task);
    access.AddSimpleBody(CVector2<float>(0, 12), 0, CVector2<float>(40, 1), 0, true);
    access.AddSimpleBody(CVector2<float>(-14, 6), 0, CVector2<float>(1, 12), 0, true);
    access.AddSimpleBody(CVector2<float>(14, 6), 0, CVector2<float>(1, 12), 0, true);
    int bodies = 3;
    for (int row = 0; bodies < BODIES - 1; ++row)
        for (int col = 0; col < 12 && bodies < BODIES - 1; ++col, ++bodies)
            access.AddSimpleBody(CVector2<float>(-11 + col * 1.9f + (row % 2) * 0.5f, 9 - row * 1.3f), 0.1f * col,
                                 CVector2<float>(0.9f, 0.9f), (row + col) % 3 == 0, false);
    task.AddBall(CVector2<float>(-10, -8));
    for (int i = 0; i < 3; ++i) task.AddCollectable(CVector2<float>(-4.0f + 4 * i, -8));
    if (access.GetWorld()->GetBodyCount() != BODIES + 1) std::abort();
}

struct SLevel
{
    SLevel()
    {
        BuildLevel(task);
        task.myUndoHistory = &undo;
        task.UpdateUndoState();
    }
    ~SLevel() { task.myUndoHistory = nullptr; }

    quillo::CPhysicsTask task;
    quillo::UndoQueue undo;
};

void UndoSnapshot(benchmark::State& state)
{
    SLevel level;
    for (auto _ : state) level.task.UpdateUndoState();
    state.counters["bodies"] = BODIES;
}

void UndoRestore(benchmark::State& state)
{
    SLevel level;
    level.task.UpdateUndoState();
    for (auto _ : state) {
        // Back, then forward again without a read: the next back has a state.
        quillo::UndoQueue::Snapshot back = level.undo.Undo();
        level.task.LoadFromXml(back.Get());
        state.PauseTiming();
        level.undo.Redo();
        state.ResumeTiming();
    }
    state.counters["bodies"] = BODIES;
}

BENCHMARK(UndoSnapshot)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(UndoRestore)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInTempFolder(argc, argv, "editor_undo_bench"); }
