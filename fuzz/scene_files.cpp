// Files of the game's data folder (here the target's own) that a level or
// a command names, and the debug input recording, each read as the game
// reads it. The first byte picks the file; the rest is its text: a camera
// animation (played), a slide show (shown), a background element a level
// names (shown, hidden, written back), an editor object file (placed in a
// world that is then stepped), an input recording (replayed through the
// event bridge) and a level file checked for being whole.
#include "fuzz/fuzzsupport.h"

#include "kest/devtools/debug/recording.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/camera/cameraanimation.h"
#include "quillo_full/base/utils/leveltext.h"
#include "quillo_full/editor/handles/draggable.h"
#include "quillo_full/flow/popups/slideshow.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/world/core/physicstask.h"

#include <memory>
#include <string>

namespace {

// Real time that runs a second a reading, so that a replay reaches its
// later events at once.
class CFastClock : public kest::IGlobalTimerImpl
{
public:
    unsigned GetTime() override { return myTime += 1000; }

private:
    unsigned myTime = 0;
};

void PlayCameraAnimation(const std::string& text)
{
    const std::string file = "data/camera/animation.xml";
    kest_fuzz::WriteOnlyDataFile(file, text);
    std::unique_ptr<quillo::CCameraAnimation> animation = quillo::LoadCameraAnimation(file);
    for (int i = 0; i < 40 && !animation->IsEmpty(); ++i) animation->Update(250);
}

void ShowSlideShow(const std::string& text)
{
    const std::string file = "data/gfx/slideshow.xml";
    kest_fuzz::WriteOnlyDataFile(file, text);
    quillo::CSlideShow show(file);
    for (int i = 0; i < 3 && !show.IsClosed(); ++i) show.Update();
}

void ShowBackgroundElement(const std::string& text)
{
    const std::string file = "data/levels/background_element.xml";
    kest_fuzz::WriteOnlyDataFile(file, text);
    kest::CXmlNode* level = kest::XmlReadString(
        "<Background><BackgroundHandler><ExternalBackgroundElement filename=\"" + file +
        "\" id=\"element\" /></BackgroundHandler></Background>");
    quillo::CLevelBackground background;
    kest::XmlNodeToValue(level, background);
    kest::CXmlNode::FreeNode(level);
    background.ShowElement("element");
    background.OnUserPinPlaced();
    background.HideElement("element");
    kest::CXmlNode::FreeNode(kest::XmlValueToNode(background, "Background"));
}

void ImportEditorObject(const std::string& text)
{
    const std::string file = "data/editor/object.xml";
    kest_fuzz::WriteOnlyDataFile(file, text);
    quillo::CPhysicsTask task;
    quillo::ImportObject(&task, file, CVector2<float>(1, 2));
    for (int i = 0; i < 5; ++i) task.Update(0.016f);
}

void ReplayRecording(const std::string& text)
{
    const std::string file = kest_fuzz::ScratchPath("recording.txt");
    kest_fuzz::WriteFile(file, text);
    kest::CPlaybackMouse mouse(file, new CFastClock);
    for (int i = 0; i < 8; ++i) mouse.Update();
}

void CheckLevelFile(const std::string& text)
{
    const std::string file = "data/levels/level.xml";
    kest_fuzz::WriteOnlyDataFile(file, text);
    quillo::IsCompleteLevelFile(file);
    quillo::ReadCompleteLevelFile(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return kest_fuzz::InitializeInScratchFolderWithSurfaces(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kest_fuzz::ReadWithOneOf(data, size,
                             {PlayCameraAnimation, ShowSlideShow, ShowBackgroundElement, ImportEditorObject,
                              ReplayRecording, CheckLevelFile});
    return 0;
}
