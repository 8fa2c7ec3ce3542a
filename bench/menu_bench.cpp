// One frame of the main menu's scene at 1024 x 768, in each renderer: the
// shipped start-up script (autoexec.txt for OpenGL, autoexec_d3d.txt for the
// software Direct3D device) with the menu started as after a level (no
// welcome, no logo), on a clock that moves 16 ms per main-loop pass. Also
// a frame of the first level, and of the first level under its open pause
// menu (BM_LevelFrame, BM_PauseMenuFrame: the menu should cost no more than
// 2 ms a frame). The level at rest changes nothing from frame to frame, so
// its frame is asked to be drawn whole each time (a frame in which nothing
// changed draws nothing). A frame
// is one pass: the tasks (events, the menu, the widgets), the background's
// animation step and the drawing with its flip. Under Xvfb OpenGL is Mesa's
// software renderer. Each renderer runs in a child process of its own (the
// two backends cannot share one), which draws a frame whenever the benchmark
// asks and answers with its time. "cpu_ms" is the child's CPU time per
// frame, "allocations" its operator new calls per frame. Needs DISPLAY.
//
// The level and pop-up runs start in the first level instead; the pop-up
// run keeps a message box sliding (opened, then closed, every 40 frames),
// which pauses the level while it is on screen.
//
// BM_StrokeRelease: a stroke's release in the first level, as the player
// does it: before each measured pass, once the last stroke's body is at
// rest (1.5 s on), a small closed stroke is drawn in the sky (the button
// pressed, 16 moves a pass each), unmeasured; the measured
// pass is the one that takes the button's release: the stroke cut out of
// the canvas, recognised, made a body and dressed, and the frame that shows
// it drawn and presented. "own_cpu_ms" is the main thread's CPU time in it
// (without the renderer's worker threads: our own work).
#include "bench/allocationcount.h"
#include "bench/benchclock.h"
#include "kest/application/application.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/kernel.h"
#include "kest/utils/console/console.h"
#include "quillo_full/base/options/globaloptions.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SFrame
{
    double ms = -1;  // < 0: the program ended
    double cpuMs = 0;
    double allocations = 0;
    double ownCpuMs = 0;
};

double CpuMs(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// What the child shows: the menu scene, the first level, or the first
// level with its pause menu open.
enum EScene
{
    SCENE_MENU,
    SCENE_LEVEL,
    SCENE_PAUSE,
    SCENE_SLIDING_BOX,
    SCENE_STROKE
};

// The shipped script, with its own caption and the menu without its first
// start (as bench/idle_cpu.sh runs it), or the first level in its place.
bool WriteScript(const std::string& shipped, const std::string& script, EScene scene)
{
    std::ifstream in(shipped);
    if (!in) return false;
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "starttask( quillo, Game, 30, Menu, 1 )")
            line = scene == SCENE_MENU ? "starttask( quillo, Game, 30, Menu )"
                                       : "starttask( quillo, Game, 30, Game, \"data/levels/first_roll.xml\" )";
        const std::string caption = "\"Quillotopia\"";
        const std::string::size_type at = line.find(caption);
        if (at != std::string::npos) line.replace(at, caption.size(), "\"Quillotopia menu bench\"");
        out << line << '\n';
    }
    std::ofstream(script) << out.str();
    return true;
}

// Every 40 frames a message box is opened or closed, so one is always
// sliding or about to.
void MoveBox(int frame)
{
    if (frame % 40 != 0) return;
    kest::CConsole* console = kest::CApplicationFactory::GetSingletonPtr()->GetConsole();
    console->Execute(frame % 80 == 0 ? "Game::OpenPopUp( popup_messagebox, \"Bench\", \"\" )" : "Game::EscPressed()");
}

void PushMouse(Uint8 type, int x, int y)
{
    SDL_Event event = {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.type = type;
        event.motion.x = static_cast<Uint16>(x);
        event.motion.y = static_cast<Uint16>(y);
    } else {
        event.button.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Uint16>(x);
        event.button.y = static_cast<Uint16>(y);
    }
    SDL_PushEvent(&event);
}

// A closed stroke of about 60 x 40 pixels in the first level's sky, a
// little further right each time, drawn up to its release; false when the
// program ended.
bool DrawStroke(kest::CApplication& application, int index)
{
    // The last stroke's body falls and comes to rest first: its frames are
    // not the release's.
    for (int i = 0; i < 90; ++i)
        if (!application.Update()) return false;
    const int x = 300 + (index % 8) * 60, y = 170;
    const int corners[5][2] = {{x, y}, {x + 60, y}, {x + 60, y + 40}, {x, y + 40}, {x, y + 4}};
    PushMouse(SDL_MOUSEMOTION, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    if (!application.Update()) return false;
    for (int c = 1; c < 5; ++c)
        for (int s = 1; s <= 4; ++s) {
            PushMouse(SDL_MOUSEMOTION, corners[c - 1][0] + (corners[c][0] - corners[c - 1][0]) * s / 4,
                      corners[c - 1][1] + (corners[c][1] - corners[c - 1][1]) * s / 4);
            if (!application.Update()) return false;
        }
    return true;
}

// The child: starts the program's tasks, lets the menu's fade from black
// and the music's fade-in end, then draws one frame per byte read.
[[noreturn]] void ServeFrames(const std::string& library, EScene scene, int requests, int answers)
{
    char pattern[] = "/tmp/quillo_menu_bench_XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home || chdir(KEST_SOURCE_DIR) != 0) _exit(126);
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", home, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    // A player who plays offline: no login box over the menu's scene.
    std::error_code ignored;
    std::filesystem::create_directories(std::string(home) + "/Quillotopia/data/dev", ignored);
    std::ofstream(std::string(home) + "/Quillotopia/data/dev/gameoptions.xml")
        << "<GameOptions><playOffline>1</playOffline></GameOptions>\n";
    const std::string script = std::string(home) + "/menu.txt";
    if (!WriteScript(library == "d3d" ? "autoexec_d3d.txt" : "autoexec.txt", script, scene)) _exit(125);
    SDL_Init(SDL_INIT_NOPARACHUTE);
    quillo::CGlobalOptions::GetSingletonPtr();
    kest::CApplication application({script}, script);
    kest::CKernel::GetSingletonPtr()->SetFrameTime(16);
    // 5 s on the 16 ms clock: the fades are over after 4 s.
    bool alive = true;
    for (int i = 0; i < 5000 / 16 && alive; ++i) alive = application.Update();
    if (scene == SCENE_PAUSE) {
        // The menu slides in and its title shade darkens over 3 s.
        kest::CApplicationFactory::GetSingletonPtr()->GetConsole()->Execute("Game::EscPressed()");
        for (int i = 0; i < 4000 / 16 && alive; ++i) alive = application.Update();
    }
    char request = 0;
    int served = 0;
    while (read(requests, &request, 1) == 1) {
        if (scene == SCENE_SLIDING_BOX) MoveBox(served);
        if (scene == SCENE_STROKE && alive) {
            alive = DrawStroke(application, served);
            PushMouse(SDL_MOUSEBUTTONUP, 300 + (served % 8) * 60, 174);
        }
        ++served;
        SFrame frame;
        const long allocations = kest_bench::Allocations();
        const double cpu = ProcessCpuMs();
        const double ownCpu = ThreadCpuMs();
        const double start = kest_bench::MonotonicMs();
        if (scene == SCENE_LEVEL && alive) kest::CScreenLayer::GetSingletonPtr()->RequestFullRedraw();
        if (alive) alive = application.Update();
        if (alive) {
            frame.ms = kest_bench::MonotonicMs() - start;
            frame.cpuMs = ProcessCpuMs() - cpu;
            frame.ownCpuMs = ThreadCpuMs() - ownCpu;
            frame.allocations = static_cast<double>(kest_bench::Allocations() - allocations);
        }
        if (write(answers, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) break;
    }
    // The program's teardown is not measured: the process simply ends.
    std::filesystem::remove_all(home, ignored);
    _exit(0);
}

struct SChild
{
    pid_t pid = -1;
    int requests = -1;
    int answers = -1;
};

// One child per renderer, kept for every run of its benchmark; it ends
// when the benchmark program closes its pipes.
SChild& Child(const std::string& library, EScene scene)
{
    static std::map<std::pair<std::string, int>, SChild> children;
    SChild& child = children[std::make_pair(library, static_cast<int>(scene))];
    if (child.pid > 0) return child;
    int requests[2], answers[2];
    if (pipe(requests) != 0 || pipe(answers) != 0) return child;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(requests[1]);
        close(answers[0]);
        ServeFrames(library, scene, requests[0], answers[1]);
    }
    close(requests[0]);
    close(answers[1]);
    if (pid < 0) {
        close(requests[1]);
        close(answers[0]);
        return child;
    }
    child.pid = pid;
    child.requests = requests[1];
    child.answers = answers[0];
    return child;
}

bool Frame(SChild& child, SFrame& frame)
{
    const char request = 1;
    if (write(child.requests, &request, 1) != 1) return false;
    return read(child.answers, &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame) && frame.ms >= 0;
}

void SceneFrames(benchmark::State& state, const char* library, EScene scene)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    SChild& child = Child(library, scene);
    if (child.pid <= 0) {
        state.SkipWithError("no child process");
        return;
    }
    double cpuMs = 0, allocations = 0, ownCpuMs = 0;
    for (auto _ : state) {
        SFrame frame;
        if (!Frame(child, frame)) {
            state.SkipWithError("the program ended");
            return;
        }
        state.SetIterationTime(frame.ms / 1e3);
        cpuMs += frame.cpuMs;
        ownCpuMs += frame.ownCpuMs;
        allocations += frame.allocations;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpuMs / frames;
    state.counters["own_cpu_ms"] = ownCpuMs / frames;
    state.counters["allocations"] = allocations / frames;
}

void BM_MenuFrame(benchmark::State& state, const char* library) { SceneFrames(state, library, SCENE_MENU); }
void BM_LevelFrame(benchmark::State& state, const char* library) { SceneFrames(state, library, SCENE_LEVEL); }
void BM_PauseMenuFrame(benchmark::State& state, const char* library) { SceneFrames(state, library, SCENE_PAUSE); }
void BM_SlidingBoxFrame(benchmark::State& state, const char* library)
{
    SceneFrames(state, library, SCENE_SLIDING_BOX);
}

void BM_StrokeRelease(benchmark::State& state, const char* library) { SceneFrames(state, library, SCENE_STROKE); }

BENCHMARK_CAPTURE(BM_MenuFrame, opengl, "opengl")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_MenuFrame, d3d, "d3d")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_LevelFrame, opengl, "opengl")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_PauseMenuFrame, opengl, "opengl")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_LevelFrame, d3d, "d3d")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_PauseMenuFrame, d3d, "d3d")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SlidingBoxFrame, opengl, "opengl")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SlidingBoxFrame, d3d, "d3d")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Each iteration draws a stroke first: a fixed count keeps the level's
// pile of bodies small.
BENCHMARK_CAPTURE(BM_StrokeRelease, opengl, "opengl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);
BENCHMARK_CAPTURE(BM_StrokeRelease, d3d, "d3d")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

} // namespace

BENCHMARK_MAIN();
