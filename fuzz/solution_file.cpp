// Solution files as a player may be handed one (or a raw recording left in
// the per-user folder), played as the game plays them: read, refused when
// the level they carry is cut off, the replay's random seed set, the world
// built from the level they carry (a recording carries none) and stepped
// frame by frame with the mouse controller and the player, so that every
// action read reaches the controller and that level's world. The fake
// threads (the preview strokes drawn in) run each frame, as the main loop
// runs them; none outlives its input, or every input would leave its
// finished drawers behind.
#include "fuzz/fuzzsupport.h"

#include "kest/tasks/fakethread.h"
#include "kest/utils/random/random.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/play/gameplay/gameplay.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/world/core/physicstask.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Enough for the actions of a short play; later ones are read, not replayed.
const int REPLAYED_FRAMES = 240;

void Replay(quillo::CPlaybackPlayer& player, bool solution)
{
    if (solution && !quillo::IsCompleteLevelText(player.GetLevelText())) return;
    kest::SetRandomSeed(quillo::CQuilloGameplay::REPLAY_RANDOM_SEED);
    kest::SetRuntimeRandomSeed(quillo::CQuilloGameplay::REPLAY_RANDOM_SEED);
    const quillo::LevelDocument level = quillo::AdoptLevelDocument(player.Load());
    quillo::CPhysicsTask task;
    if (level)
        task.LoadFromXml(level.get());
    else
        task.LoadLevel(std::string());
    quillo::CMouseController controller(quillo::GameStrokeSettings());
    controller.SetWorld(&task);
    player.SetMouseController(&controller);
    for (int frame = 0; frame < REPLAYED_FRAMES && !player.GetActions().empty(); ++frame) {
        task.Update(quillo::CQuilloGameplay::STEP_SECONDS);
        controller.Update();
        player.Tick();
        kest::RunFakeThreads(0);
    }
    player.SetMouseController(nullptr);
    controller.SetWorld(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return kest_fuzz::InitializeInScratchFolderWithSurfaces(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        quillo::CPlaybackPlayer player;
        player.LoadFile(kest_fuzz::WriteScratchFile(bytes, ".xml"));
        Replay(player, true);
    }
    {
        quillo::CPlaybackPlayer player;
        player.LoadFile(kest_fuzz::WriteScratchFile(bytes, ".tmp"));
        Replay(player, false);
    }
    // The drawings are gone, so their drawers are finished: this run
    // deletes them.
    kest::RunFakeThreads(0);
    if (quillo::AreSlowDrawersRunning()) {
        std::fprintf(stderr, "solution_file: a stroke's drawer outlived its replay\n");
        std::abort();
    }
    return 0;
}
