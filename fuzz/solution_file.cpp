// Solution files as a player may be handed one (or a raw recording left in
// the per-user folder): read, the embedded level document parsed and built
// as the game builds it (a raw recording, which carries none, plays over a
// small level of the target's own), and replayed through a mouse
// controller frame by frame, so that every action read reaches the
// controller and the world.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/xml/xmlnode.h"
#include "quillo_full/play/controller/mousecontroller.h"
#include "quillo_full/play/playback/playbackplayer.h"
#include "quillo_full/world/testing.h"

#include <memory>
#include <string>

namespace {

// Enough for the actions of a short play; later ones are read, not replayed.
const int REPLAYED_FRAMES = 240;

void Replay(quillo::CPlaybackPlayer& player)
{
    std::unique_ptr<kest::CXmlNode, void (*)(kest::CXmlNode*)> level(player.Load(), &kest::CXmlNode::FreeNode);
    quillo::CPhysicsTask task;
    if (level) {
        // As the game does: the level the solution carries.
        task.LoadFromXml(level.get());
    } else {
        // A raw recording plays over the level in play: a small one.
        quillo::CWorldTestAccess access(task);
        access.AddSimpleBody(CVector2<float>(0, 4), 0, CVector2<float>(40, 2), 0, true);
        task.AddBall(CVector2<float>(0, -6));
        task.AddCollectable(CVector2<float>(3, 2.2f));
        task.RecheckBallPosition();
    }
    quillo::CMouseController controller;
    controller.SetPhysicsTask(&task);
    player.SetMouseController(&controller);
    for (int frame = 0; frame < REPLAYED_FRAMES && !player.GetActions().empty(); ++frame) {
        player.Tick();
        task.Update(0.016f);
    }
    player.SetMouseController(nullptr);
    controller.SetPhysicsTask(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        quillo::CPlaybackPlayer player;
        player.LoadFile(kest_fuzz::WriteScratchFile(bytes, ".xml"));
        Replay(player);
    }
    {
        quillo::CPlaybackPlayer player;
        player.LoadFile(kest_fuzz::WriteScratchFile(bytes, ".tmp"));
        Replay(player);
    }
    return 0;
}
