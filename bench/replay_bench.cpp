// A solution file of the largest size the loader admits (the level-picture
// cap, 32 MiB), loaded and replayed frame by frame: the load's time and the
// longest frame of the replay. Two kinds of file: many clicks, and strokes of
// the most points a stroke may carry. Actions are due in bursts, the worst a
// file can ask of one frame. Headless: no controller takes the actions, so
// this is the player's own cost (the world's is world_bench's). The load
// both blocking and in the background, as the game does it.
#include "quillo_full/play/playback/playbackloader.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/play/stroke/mousepath.h"
#include "quillo_full/world/document/levelpicture/levelpicture.h"

#include "bench/benchclock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct CFigures
{
    std::size_t bytes = 0;
    std::size_t actions = 0;
    double loadMs = 0;
    double longestFrameMs = 0;
    // Of which: the main thread's longest piece of the load, the longest
    // replayed frame and the freeing of the player at the end.
    double loadFrameMs = 0;
    double tickMs = 0;
    double freeMs = 0;
    unsigned frames = 0;
};

// Adds actions until the file written would just fit under the cap.
std::string WriteSolution(bool strokes, unsigned perFrame)
{
    const std::string path = strokes ? "replay_strokes.xml" : "replay_clicks.xml";
    quillo::CPlaybackPlayer player;
    player.SetLevelText("<Level version=\"1.3.0\"></Level>");
    // One action's share of the file, measured on a small file first.
    const unsigned probe = 200;
    auto add = [&](unsigned i) {
        quillo::CPlaybackAction action;
        action.time = 1 + i / perFrame;
        action.position = CVector2<int>(static_cast<int>(i % 1024), static_cast<int>(i % 768));
        action.color = kest::CColor<unsigned char>(40, 52, 160, 255);
        if (strokes) {
            action.action = quillo::CPlaybackAction::STROKE;
            action.mousePath.reset(new quillo::CMousePath);
            for (unsigned k = 0; k < quillo::CMousePath::MAX_FILE_POINTS; ++k)
                action.mousePath->AddPoint(CVector2<float>(100.0f + k * 0.4f, 300.0f + 40 * std::sin(k * 0.05f)));
        } else {
            action.action = quillo::CPlaybackAction::RIGHT_CLICK;
        }
        player.AddAction(std::move(action));
    };
    for (unsigned i = 0; i < probe; ++i) add(i);
    player.SaveToFile(path);
    const double each = static_cast<double>(std::filesystem::file_size(path)) / probe;
    const unsigned total = static_cast<unsigned>(static_cast<double>(quillo::LEVEL_PICTURE_MAX_BYTES) * 0.97 / each);
    for (unsigned i = probe; i < total; ++i) add(i);
    player.SaveToFile(path);
    return path;
}

// The longest frame counts the main thread's share of the load too: with
// background set, the loader's start, each poll (a frame a millisecond
// apart) and the handing over; without, the whole load is one frame.
CFigures Measure(const std::string& path, bool background)
{
    CFigures figures;
    figures.bytes = std::filesystem::file_size(path);
    std::unique_ptr<quillo::CPlaybackPlayer> player;
    const double start = kest_bench::MonotonicMs();
    if (background) {
        double before = kest_bench::MonotonicMs();
        quillo::CPlaybackLoader loader(path);
        figures.loadFrameMs = kest_bench::MonotonicMs() - before;
        for (;;) {
            before = kest_bench::MonotonicMs();
            const bool done = loader.IsDone();
            if (done) player = loader.TakePlayer();
            figures.loadFrameMs = std::max(figures.loadFrameMs, kest_bench::MonotonicMs() - before);
            if (done) break;
            usleep(1000);
        }
    } else {
        player.reset(new quillo::CPlaybackPlayer);
        player->LoadFile(path);
        figures.loadFrameMs = kest_bench::MonotonicMs() - start;
    }
    figures.loadMs = kest_bench::MonotonicMs() - start;
    figures.actions = player->GetActions().size();
    while (!player->GetActions().empty() && figures.frames < 10000000) {
        const double before = kest_bench::MonotonicMs();
        player->Tick();
        figures.tickMs = std::max(figures.tickMs, kest_bench::MonotonicMs() - before);
        ++figures.frames;
    }
    const double before = kest_bench::MonotonicMs();
    player.reset();
    figures.freeMs = kest_bench::MonotonicMs() - before;
    // A large player's storage goes to a worker: the next round starts once
    // it is freed.
    quillo::WaitForPlayersFreed();
    figures.longestFrameMs = std::max(std::max(figures.loadFrameMs, figures.tickMs), figures.freeMs);
    return figures;
}

} // namespace

// replay_bench [ROUNDS]: each file loaded both ways ROUNDS times (default 3).
int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char dir[] = "/tmp/replay_bench_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    std::printf("%-8s %-10s %10s %9s %9s %12s %8s %8s %8s %8s\n", "file", "load", "bytes", "actions", "load ms",
                "longest ms", "of load", "of tick", "of free", "frames");
    for (bool strokes : {false, true}) {
        const std::string path = WriteSolution(strokes, strokes ? 4 : 80000);
        // Both ways in turn, so a busy machine weighs on both alike.
        for (int round = 0; round < rounds; ++round) {
            for (bool background : {false, true}) {
                const CFigures f = Measure(path, background);
                std::printf("%-8s %-10s %10zu %9zu %9.1f %12.2f %8.2f %8.2f %8.2f %8u\n",
                            strokes ? "strokes" : "clicks", background ? "background" : "blocking", f.bytes,
                            f.actions, f.loadMs, f.longestFrameMs, f.loadFrameMs, f.tickMs, f.freeMs, f.frames);
            }
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
