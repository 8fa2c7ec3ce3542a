// The level world's step against a bare Box2D 2.4.1 world holding the same
// 200 bodies (a pile of boxes and balls, pinned pairs, a rope), both stepped
// 0.017 s with 15 and 15 iterations for the same number of steps from the
// same start. The ratio of the two times is the cost of the level world's
// own rules (bridges, stars, boundary pass, joint and contact passes). The
// pile benchmarks do the same for piles of 10, 100 and 1,000 bodies.
#include "quillo_full/world/testing.h"

#include "bench/tempfoldermain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int STEPS = 240;

// Makes a body; the level world's maker also gives it a bridge.
typedef std::function<b2Body*(b2Vec2 at, b2Vec2 size, int kind, bool isStatic)> BodyMaker;

void BuildScene(b2World& world, const BodyMaker& make)
{
    make(b2Vec2(0, 12), b2Vec2(40, 1), 0, true);
    make(b2Vec2(-14, 6), b2Vec2(1, 12), 0, true);
    make(b2Vec2(14, 6), b2Vec2(1, 12), 0, true);
    int bodies = 3;
    // The pile: 130 boxes and balls in loose rows.
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 13; ++col, ++bodies)
            make(b2Vec2(-12 + col * 1.9f + (row % 2) * 0.5f, 9 - row * 1.3f), b2Vec2(0.9f, 0.9f), (row + col) % 3 == 0,
                 false);
    // 20 pairs of boxes pinned together.
    for (int i = 0; i < 20; ++i, bodies += 2) {
        b2Body* a = make(b2Vec2(-11 + i * 1.1f, -6), b2Vec2(1, 0.4f), 0, false);
        b2Body* b = make(b2Vec2(-10.5f + i * 1.1f, -6.5f), b2Vec2(1, 0.4f), 0, false);
        b2RevoluteJointDef def;
        def.Initialize(a, b, b2Vec2(-10.75f + i * 1.1f, -6.25f));
        world.CreateJoint(&def);
    }
    // A rope of 26 links hanging from a static anchor.
    b2Body* previous = make(b2Vec2(0, -12), b2Vec2(0.3f, 0.3f), 0, true);
    ++bodies;
    for (int i = 0; i < 26; ++i, ++bodies) {
        b2Body* link = make(b2Vec2(0.5f + i * 0.5f, -12), b2Vec2(0.5f, 0.12f), 0, false);
        b2RevoluteJointDef def;
        def.Initialize(previous, link, b2Vec2(0.25f + i * 0.5f, -12));
        world.CreateJoint(&def);
        previous = link;
    }
    if (bodies != 200) std::abort();
}

b2Body* MakeBare(b2World& world, b2Vec2 at, b2Vec2 size, int kind, bool isStatic)
{
    b2BodyDef def;
    def.type = isStatic ? b2_staticBody : b2_dynamicBody;
    def.position = at;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (kind == 1) {
        circle.m_radius = size.x / 2;
        fixture.shape = &circle;
    } else {
        box.SetAsBox(size.x / 2, size.y / 2);
        fixture.shape = &box;
    }
    fixture.friction = 0.3f;
    fixture.restitution = 0.15f;
    fixture.density = isStatic ? 0 : 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

void CountScene(benchmark::State& state, const b2World& world);

// The scene given the world to join bodies in and the maker of its bodies.
typedef std::function<void(b2World& world, const BodyMaker& make)> SceneBuilder;

void StepBare(benchmark::State& state, const SceneBuilder& build)
{
    for (auto _ : state) {
        state.PauseTiming();
        b2World world(b2Vec2(0, 10));
        world.SetAllowSleeping(true);
        build(world, [&world](b2Vec2 at, b2Vec2 size, int kind, bool isStatic) {
            return MakeBare(world, at, size, kind, isStatic);
        });
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) world.Step(0.017f, 15, 15);
        benchmark::DoNotOptimize(world.GetBodyList()->GetPosition());
        state.PauseTiming();
        CountScene(state, world);
        state.ResumeTiming();
    }
    state.counters["steps"] = STEPS;
}

void StepLevelWorld(benchmark::State& state, const SceneBuilder& build)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<quillo::CPhysicsTask> task(new quillo::CPhysicsTask);
        quillo::CWorldTestAccess access(*task);
        build(*access.GetWorld(), [&access](b2Vec2 at, b2Vec2 size, int kind, bool isStatic) {
            return access.AddSimpleBody(CVector2<float>(at.x, at.y), 0, CVector2<float>(size.x, size.y), kind,
                                        isStatic, true);
        });
        task->AddCollectable(CVector2<float>(0, -20));
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) task->Update(0.016f);
        benchmark::DoNotOptimize(access.GetWorld()->GetBodyList()->GetPosition());
        state.PauseTiming();
        CountScene(state, *access.GetWorld());
        task.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = STEPS;
}

// A pile of the given number of boxes and balls in loose rows, on a floor
// between two walls as wide as the pile: how the step grows with the bodies.
SceneBuilder Pile(int count)
{
    return [count](b2World&, const BodyMaker& make) {
        const int columns = std::max(3, static_cast<int>(std::ceil(std::sqrt(count * 1.5))));
        const float width = columns * 1.9f;
        make(b2Vec2(0, 12), b2Vec2(width + 4, 1), 0, true);
        make(b2Vec2(-width / 2 - 1.5f, 0), b2Vec2(1, 24), 0, true);
        make(b2Vec2(width / 2 + 1.5f, 0), b2Vec2(1, 24), 0, true);
        for (int i = 0; i < count; ++i) {
            const int row = i / columns, col = i % columns;
            make(b2Vec2(-width / 2 + 1 + col * 1.9f + (row % 2) * 0.5f, 10 - row * 1.3f), b2Vec2(0.9f, 0.9f),
                 (row + col) % 3 == 0, false);
        }
    };
}

void BareBox2D(benchmark::State& state) { StepBare(state, BuildScene); }

void LevelWorld(benchmark::State& state) { StepLevelWorld(state, BuildScene); }

void BareBox2DPile(benchmark::State& state) { StepBare(state, Pile(static_cast<int>(state.range(0)))); }

void LevelWorldPile(benchmark::State& state) { StepLevelWorld(state, Pile(static_cast<int>(state.range(0)))); }

BENCHMARK(BareBox2D)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LevelWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareBox2DPile)->ArgName("bodies")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelWorldPile)->ArgName("bodies")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// How far the two worlds kept the same scene: bodies, awake bodies and
// contacts at the end, as counters beside the times.
void CountScene(benchmark::State& state, const b2World& world)
{
    int awake = 0;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() != b2_staticBody && body->IsAwake()) ++awake;
    state.counters["bodies"] = world.GetBodyCount();
    state.counters["awake"] = awake;
    state.counters["contacts"] = world.GetContactCount();
}

} // namespace

int main(int argc, char** argv) { return RunBenchmarksInTempFolder(argc, argv, "world_bench"); }
