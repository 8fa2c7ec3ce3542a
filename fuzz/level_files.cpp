// Files a level names beside its document, and files the editor and the
// drop test read: a camera animation ("Game::CameraLoadAnimation"), a
// background element file ("ExternalBackgroundElement"), an editor object
// export ("Draggable"), a level file as the drop test reads it, and a raw
// input recording. The first byte of the input picks the reader, the rest
// is the file, written under the scratch working folder's "data/".
#include "fuzz/fuzzsupport.h"

#include "kest/devtools/debug/recording.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/editor/handles/draggable.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/world/core/physicstask.h"

#include <filesystem>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kest_fuzz::WorkInScratchFolder(argc, argv);
    kest_fuzz::SetUpQuietProcessWithSurfaces();
    std::filesystem::create_directories("data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string name = "data/fuzz_input.xml";
    kest_fuzz::WriteFile(name, text);
    switch (data[0] % 5) {
    case 0:
        if (std::unique_ptr<quillo::CCameraAnimation> animation = quillo::LoadCameraAnimation(name))
            for (int step = 0; step < 20 && !animation->IsEmpty(); ++step) animation->Update(100);
        break;
    case 1: {
        quillo::CBackgroundHandler handler;
        handler.AddElement(name, "element");
        handler.ShowElement("element");
        handler.OnUserPinPlaced();
        handler.HideElement("element");
        break;
    }
    case 2: {
        quillo::CPhysicsTask task;
        quillo::ImportObject(&task, name, CVector2<float>(1, 2));
        break;
    }
    case 3:
        quillo::ReadCompleteLevelFile(name);
        break;
    default: {
        kest::CPlaybackMouse recording(name);
        break;
    }
    }
    return 0;
}
