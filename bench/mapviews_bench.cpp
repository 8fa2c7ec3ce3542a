// Opening the level map and one frame of it in the OpenGL renderer at
// 1024 x 768 (under Xvfb: Mesa's software renderer), from the shipped data
// and the committed level thumbnails: the facade, the sea view of our three
// islands and the island view of 20 levels with their boxes, hover
// pictures, arrows and roads. "Open" builds all of it and draws the first
// frame, with a new facade each time (its caches empty); "Reopen" keeps the
// facade and its caches between openings and builds the island view in the
// map view's order, as the game does; "Frame" updates
// the views and draws one whole frame while the arrows bob and the boats
// rock (a loop this tight sees them move only every 16 ms, and a frame in
// which nothing changed draws nothing).
// Image files stay cached between openings, as they do in the game. Goals:
// 100 ms to open, 6 ms a frame. Needs DISPLAY.
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/islandview/levelmapwidget.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/seaview/islandselector.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kest;

namespace {

struct CWindow
{
    CWindow()
    {
        if (!std::getenv("DISPLAY") || chdir(KEST_SOURCE_DIR) != 0) return;
        char pattern[] = "/tmp/quillo_mapviews_bench_XXXXXX";
        const char* home = mkdtemp(pattern);
        if (!home) return;
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", home, 1);
        // A busy X server now and then refuses a connection: a few tries.
        bool open = false;
        for (int attempt = 0; attempt < 5 && !open; ++attempt) {
            if (attempt > 0) usleep(500000);
            open = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) == 0 &&
                   (SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1), SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL) != nullptr);
            if (!open) {
                std::fprintf(stderr, "mapviews_bench: no OpenGL window: %s\n", SDL_GetError());
                SDL_Quit();
            }
        }
        if (!open) return;
        OpenGL_SetupWindowViewport(1024, 768);
        factory = new CGfxFactoryOpenGL;
        Gfx::SetGfxFactory(factory);
        screen = new CPixelScreenOpenGL;
        ScreenSurface = screen;
        CStaticSingleton<CScreenLayer>::GetSingletonPtr()->SetImplementation(new CScreenLayerImmediateMode);
        ok = true;
    }
    bool ok = false;
    CGfxFactoryOpenGL* factory = nullptr;
    CPixelScreenOpenGL* screen = nullptr;
};

CWindow& Window()
{
    static CWindow window;
    return window;
}

void DrawFrame()
{
    OpenGL_FlushTextureBuffers();
    CScreenLayer::GetSingletonPtr()->Update();
    Window().screen->Flip();
    glFinish();
}

// Island 1: its exit boat and 20 of our levels in a winding chain, the
// first half completed.
struct SMap
{
    SMap()
    {
        const char* files[] = {"data/levels/first_roll.xml", "data/levels/two_heights.xml",
                               "data/levels/mind_the_gap.xml", "data/levels/pin_and_rope.xml",
                               "data/levels/wake_up.xml"};
        quillo::LevelEntry exit;
        exit.type = quillo::LevelEntry::TYPE_SEA_EXIT;
        exit.island_id = 1;
        exit.completed = true;
        exit.GfxPosition = CVector2<int>(120, 640);
        levels.push_back(exit);
        for (int i = 0; i < 20; ++i) {
            quillo::LevelEntry level;
            level.LevelFilename = files[i % 5];
            level.island_id = 1;
            level.completed = i < 10;
            level.GfxPosition = CVector2<int>(160 + (i % 5) * 170, 620 - (i / 5) * 130 + (i % 2) * 30);
            levels.push_back(level);
            connections.emplace_back(i, i + 1);
        }
    }
    std::vector<quillo::LevelEntry> levels;
    std::vector<quillo::Connection> connections;
};

// The views of one opening, on the facade given or on one of their own.
// Given a facade, the island view is built in the map view's order (the
// switch to the island before the boxes, so the switch has no roads to draw
// yet); else the boxes come first and the switch draws the roads once more.
struct SOpenMap
{
    explicit SOpenMap(const SMap& map, quillo::CQuilloLevelMap* kept = nullptr)
        : own(kept ? nullptr : new quillo::CQuilloLevelMap), facade(kept ? *kept : *own)
    {
        sea.SetCaches(facade.GetXmlCache(), facade.GetDrawingCache());
        sea.LoadIslandData(quillo::ISLAND_DATA_FILE, false);
        sea.ShowRoutes(1, false);
        ball = new quillo::CBallRoller;
        ball->Init(map.levels, map.connections, 10);
        island.SetDrawingCache(facade.GetDrawingCache());
        island.SetBall(ball);
        if (kept) {
            island.SwitchIsland(1, false);
            island.BuildLevelBoxes(map.levels, map.connections);
        } else {
            island.BuildLevelBoxes(map.levels, map.connections);
            island.SwitchIsland(1, false);
        }
        island.SetConnections(map.connections, map.levels[10].LevelFilename);
    }
    std::unique_ptr<quillo::CQuilloLevelMap> own;
    quillo::CQuilloLevelMap& facade;
    quillo::CIslandSelector sea;
    kest::CSmartPtr<quillo::CBallRoller> ball;
    quillo::CLevelMapWidget island;
};

void BM_OpenMap(benchmark::State& state)
{
    if (!Window().ok) {
        state.SkipWithError("no OpenGL window (DISPLAY unset?)");
        return;
    }
    const SMap map;
    { SOpenMap warm(map); DrawFrame(); }
    for (auto _ : state) {
        std::unique_ptr<SOpenMap> open(new SOpenMap(map));
        DrawFrame();
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
    state.counters["levels"] = 20;
}

void BM_ReopenMap(benchmark::State& state)
{
    if (!Window().ok) {
        state.SkipWithError("no OpenGL window (DISPLAY unset?)");
        return;
    }
    const SMap map;
    quillo::CQuilloLevelMap facade;
    { SOpenMap warm(map, &facade); DrawFrame(); }
    for (auto _ : state) {
        std::unique_ptr<SOpenMap> open(new SOpenMap(map, &facade));
        DrawFrame();
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
    state.counters["levels"] = 20;
}

void BM_MapFrame(benchmark::State& state)
{
    if (!Window().ok) {
        state.SkipWithError("no OpenGL window (DISPLAY unset?)");
        return;
    }
    const SMap map;
    SOpenMap open(map);
    DrawFrame();
    for (auto _ : state) {
        open.island.Update();
        open.sea.Update();
        open.facade.Update();
        CScreenLayer::GetSingletonPtr()->RequestFullRedraw();
        DrawFrame();
    }
    state.counters["sprites"] = static_cast<double>(open.island.GetDrawingSprites().size() +
                                                    open.island.GetBoxes().GetWidgets().size());
}

BENCHMARK(BM_OpenMap)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ReopenMap)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
