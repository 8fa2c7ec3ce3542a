// The "d3d" task library and the Direct3D graphics task's life cycle on the
// software device, without a window: device creation and resets with their
// log lines, the sprite-device switch on the console, lost and not-reset
// devices forced through the device's test hook, the screenshots of its
// console, and the shutdown.
#include "kest/application/application.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/surfaces/pixeld3d.h"
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/backends/d3d/tasks/taskeventd3d.h"
#include "kest/backends/d3d/tasks/taskgfxd3d.h"
#include "kest/backends/d3d/tasks/taskwindowd3d.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/tests/testsupport.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/kernel.h"
#include "kest/tasks/taskfactory.h"
#include "kest/utils/console/console.h"
#include "kest/utils/filesystem/filesystem.h"

#include <gtest/gtest.h>

#include <lodepng.h>


#include <memory>
#include <string>
#include <vector>

namespace {

::testing::Environment* const theHome = ::testing::AddGlobalTestEnvironment(new kest_test::CTempHome);

using kest_test::CFakeClock;
using kest_test::CLogCapture;
using namespace kest::d3d9sw;

const std::string DATA = KEST_PLATFORM_D3D_TEST_DATA;

template <typename T>
bool Makes(const std::string& type, int priority, const std::string& name)
{
    std::unique_ptr<kest::CTask> task(kest::CTaskFactory::GetSingletonPtr()->GetMakers().Create(type));
    return dynamic_cast<T*>(task.get()) && task->GetPriority() == priority && task->GetName() == name;
}

TEST(D3DTaskLibraryTest, TaskLoadRegistersTheThreeTypesOnceAndKeepsEarlierOnes)
{
    kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
    {
        CLogCapture log;
        kest::TaskLoad("D3D");  // names are exact
        EXPECT_EQ(log.Count("TaskLoad failed - Couldn't load task: D3D", kest::LOG_ERROR), 1);
        EXPECT_FALSE(factory->GetMakers().HasMaker("gfx"));
        kest::TaskLoad("d3d");
        kest::TaskLoad("d3d");
        EXPECT_EQ(log.Count("TaskLoad"), 1);  // success is silent
    }
    EXPECT_EQ(factory->GetTaskTypes(), (std::vector<std::string>{"event", "gfx", "window"}));
    EXPECT_TRUE(Makes<kest::CTaskWindowD3D>("window", 1000, "window"));
    EXPECT_TRUE(Makes<kest::CTaskEventD3D>("event", 10, "AnonymousTask"));
    EXPECT_TRUE(Makes<kest::CTaskGfxD3D>("gfx", 10, "AnonymousTask"));
}

// The back buffer fills the whole window: positions scale by the window's
// size, with no offsets.
TEST(TaskEventD3DTest, MousePositionsMapThroughTheDirect3DScreenCoordinates)
{
    kest::CScreenCoordinates* coordinates = kest::impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates();
    coordinates->SetExternalCoordinates(640, 480);
    kest_test::CBridgeRecorder recorder;
    kest::CTaskEventD3D task;
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 320;
    event.motion.y = 240;
    event.motion.xrel = 10;
    event.motion.yrel = -5;
    task.HandleEvent(event);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"move 512,384", "rel 16,-8"}));
    coordinates->SetExternalCoordinates(1024, 768);
    task.HandleEvent(event);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"move 320,240", "rel 10,-5"}));
}

class CCountingScene : public kest::IGfxScene
{
public:
    CCountingScene() { kest::SetGfxScene(this); }
    ~CCountingScene() override { kest::SetGfxScene(nullptr); }
    void UseImmediateMode() override { ++immediate; }
    void Update(unsigned) override
    {
        ++frames;
        if (surface) surface->BlitTo(kest::ScreenSurface);
    }
    void Release() override { ++released; }
    void RequestFullRedraw() override { ++redraws; }
    void RedrawShowing(const std::vector<const void*>& textures, kest::TextureOfSurface textureOf) override
    {
        changed.insert(changed.end(), textures.begin(), textures.end());
        textureOfSurface = textureOf;
    }
    int immediate = 0, frames = 0, released = 0, redraws = 0;
    std::vector<const void*> changed;
    kest::TextureOfSurface textureOfSurface = nullptr;
    kest::IPixel* surface = nullptr;
};

class TaskGfxD3DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFakeClock::Install(1000);
        State()->fullscreen = false;
    }

    static kest::CRenderStateD3D* State()
    {
        return kest::impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState();
    }
    static kest::CConsole* Console() { return kest::CApplicationFactory::GetSingletonPtr()->GetConsole(); }

    void TearDown() override { State()->useSpriteDevice = true; }

    // The test image as the scene, drawn by the surfaces' own quads (the
    // sprite device draws nothing); null when it did not load.
    kest::IPixel* ShowQuadrants()
    {
        State()->useSpriteDevice = false;
        kest::IPixel* image = kest::Gfx::LoadImage(DATA + "/quadrants.png", kest::CColor<unsigned char>());
        if (image->IsEmpty()) return nullptr;
        scene.surface = image;
        return image;
    }

    // One pass 16 ms after the last.
    void Pass(kest::CTaskGfxD3D& task)
    {
        CFakeClock::Now() += 16;
        task.Update();
    }

    CCountingScene scene;
};

TEST_F(TaskGfxD3DTest, LifeCycleResetsOnResizeAndStopsCleanly)
{
    CLogCapture log;
    kest::CTaskGfxD3D task;
    ASSERT_TRUE(task.Init());
    EXPECT_EQ(scene.immediate, 1);
    EXPECT_EQ(log.Count("Creating Direct3D device"), 2);
    EXPECT_EQ(log.Count("Creating Direct3D device [OK]"), 1);
    ASSERT_NE(task.GetDeviceRecord().device, nullptr);
    ASSERT_NE(task.GetDeviceRecord().spriteDevice, nullptr);
    EXPECT_EQ(State()->device, task.GetDeviceRecord().device);
    EXPECT_EQ(kest::ScreenSurface, static_cast<kest::IPixel*>(task.GetScreen()));
    EXPECT_EQ(task.GetScreen()->GetWidth(), 1024);
    EXPECT_EQ(task.GetScreen()->GetHeight(), 768);
    EXPECT_EQ(task.GetDeviceRecord().device->GetBackBufferImage().width, 1024u);

    // The switch is on the application console while the task runs.
    EXPECT_TRUE(State()->useSpriteDevice);
    Console()->Execute("d3d_use_sprite_device = 0");
    EXPECT_FALSE(State()->useSpriteDevice);

    // A resize resets the device, keeping the 1024 x 768 back buffer; a focus
    // gain does so only in SDL fullscreen.
    log.Clear();
    kest::CEventBridge::GetSingletonPtr()->Resize(800, 600);
    EXPECT_EQ(kest::ScreenRect.w, 800);
    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    EXPECT_EQ(log.Count("Recreating Direct3D device"), 1);
    EXPECT_EQ(log.Count("Direct3D device reset [OK]"), 1);
    State()->fullscreen = true;
    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    State()->fullscreen = false;
    EXPECT_EQ(log.Count("Recreating Direct3D device"), 2);
    EXPECT_EQ(task.GetDeviceRecord().device->GetBackBufferImage().width, 1024u);
    EXPECT_EQ(task.GetScreen()->GetSpriteDevice(), task.GetDeviceRecord().spriteDevice);

    // Two passes within 16 ms draw one frame, presented once; the second
    // tells the main loop how long nothing is due.
    kest::IPixel* image = ShowQuadrants();
    ASSERT_NE(image, nullptr);
    Pass(task);
    CFakeClock::Now() += 6;
    task.Update();
    EXPECT_EQ(scene.frames, 1);
    unsigned idle = 0;
    EXPECT_TRUE(kest::CKernel::GetSingletonPtr()->GetIdleTime(idle));
    EXPECT_EQ(idle, 10u);
    EXPECT_EQ(task.GetDeviceRecord().device->GetFrameCount(), 1u);
    // A frame that draws nothing presents nothing: the window still shows
    // the last one.
    scene.surface = nullptr;
    kest::Gfx::FreeImage(image);
    Pass(task);
    EXPECT_EQ(scene.frames, 2);
    EXPECT_EQ(task.GetDeviceRecord().device->GetFrameCount(), 1u);

    log.Clear();
    task.Stop();
    EXPECT_EQ(scene.released, 1);
    EXPECT_EQ(kest::Gfx::GetGfxFactory(), nullptr);
    EXPECT_EQ(kest::ScreenSurface, nullptr);
    EXPECT_EQ(State()->device, nullptr);
    EXPECT_EQ(Console()->IsVariable("d3d_use_sprite_device"), nullptr);
    EXPECT_EQ(log.Count("unitialization failed"), 0);
    EXPECT_EQ(log.Count("GfxShutDown complete"), 1);
    State()->useSpriteDevice = true;
}

TEST_F(TaskGfxD3DTest, ALostDeviceDrawsNothingUntilItCanBeResetThenTexturesComeBack)
{
    kest::CTaskGfxD3D task;
    ASSERT_TRUE(task.Init());
    kest::IPixel* image = ShowQuadrants();
    ASSERT_NE(image, nullptr);
    Pass(task);
    EXPECT_EQ(scene.frames, 1);
    IDirect3DDevice9* device = task.GetDeviceRecord().device;
    // The image's top left quadrant is red.
    EXPECT_EQ(device->GetBackBufferImage().Row(10)[10], 0xffff0000u);

    CLogCapture log;
    device->ForceDeviceState(D3DERR_DEVICELOST);
    for (int i = 0; i < 3; ++i) Pass(task);
    EXPECT_EQ(scene.frames, 1);
    EXPECT_EQ(log.Count("CTaskGfxD3D::Update() - TestCooperativeLevel() failed", kest::LOG_ERROR), 3);
    EXPECT_EQ(log.Count("Recreating Direct3D device"), 0);

    device->ForceDeviceState(D3DERR_DEVICENOTRESET);
    scene.redraws = 0;
    Pass(task);
    EXPECT_EQ(scene.frames, 1);  // the reset pass draws nothing
    // The new back buffer is empty: the scene is asked to draw everything.
    EXPECT_GE(scene.redraws, 1);
    EXPECT_EQ(log.Count("Recreating Direct3D device"), 1);
    EXPECT_EQ(log.Count("Direct3D device reset [OK]"), 1);
    EXPECT_EQ(log.Count("release failed"), 0);
    EXPECT_FALSE(image->IsEmpty());
    Pass(task);
    EXPECT_EQ(scene.frames, 2);
    EXPECT_EQ(device->GetBackBufferImage().Row(10)[10], 0xffff0000u);

    // Texels painted on the processor reach the texture at the frame's
    // upload, and the scene is told which texture changed, to draw again
    // what shows it: no whole frame.
    kest::IPixel* canvas = kest::Gfx::NewBuffer(4, 4);
    ASSERT_NE(kest::D3D_CreateDrawingHelper(static_cast<kest::CPixelD3D*>(canvas)->GetTexture()), nullptr);
    Pass(task);
    scene.redraws = 0;
    scene.changed.clear();
    canvas->GetPixelBuffer(true)->At(0, 0) = 0xffffffffu;
    Pass(task);
    const void* texture = static_cast<kest::CPixelD3D*>(canvas)->GetTexture();
    EXPECT_EQ(scene.changed, std::vector<const void*>{texture});
    ASSERT_NE(scene.textureOfSurface, nullptr);
    EXPECT_EQ(scene.textureOfSurface(canvas), texture);
    EXPECT_EQ(scene.textureOfSurface(image), static_cast<kest::CPixelD3D*>(image)->GetTexture());
    Pass(task);
    EXPECT_EQ(scene.changed.size(), 1u);
    EXPECT_EQ(scene.redraws, 0);
    kest::Gfx::FreeImage(canvas);

    scene.surface = nullptr;
    kest::Gfx::FreeImage(image);
    task.Stop();
}

// A refused reset leaves no released sprite device behind: the screen
// surface neither ends a batch nor presents through it, and the next pass
// that may reset tries again.
TEST_F(TaskGfxD3DTest, AFailedResetKeepsNoReleasedSpriteDeviceAndIsTriedAgain)
{
    kest::CTaskGfxD3D task;
    ASSERT_TRUE(task.Init());
    IDirect3DDevice9* device = task.GetDeviceRecord().device;
    CLogCapture log;
    device->ForceDeviceState(D3DERR_DEVICENOTRESET, 1);
    Pass(task);
    EXPECT_EQ(log.Count("CTaskGfxD3D::ResetDirect3D() - Reset failed: Could not reset Direct3D Device",
                        kest::LOG_ERROR),
              1);
    EXPECT_EQ(task.GetDeviceRecord().spriteDevice, nullptr);
    EXPECT_EQ(task.GetScreen()->GetSpriteDevice(), nullptr);
    EXPECT_EQ(State()->spriteDevice, nullptr);
    const unsigned presented = device->GetFrameCount();
    task.GetScreen()->Flip();
    EXPECT_EQ(device->GetFrameCount(), presented);

    Pass(task);
    EXPECT_EQ(log.Count("Direct3D device reset [OK]"), 1);
    ASSERT_NE(task.GetDeviceRecord().spriteDevice, nullptr);
    EXPECT_EQ(task.GetScreen()->GetSpriteDevice(), task.GetDeviceRecord().spriteDevice);
    kest::IPixel* image = ShowQuadrants();
    ASSERT_NE(image, nullptr);
    Pass(task);
    EXPECT_EQ(scene.frames, 1);
    EXPECT_EQ(device->GetFrameCount(), presented + 1);
    scene.surface = nullptr;
    kest::Gfx::FreeImage(image);
    task.Stop();
    EXPECT_EQ(log.Count("unitialization failed"), 0);
}

struct SShot
{
    std::vector<unsigned char> pixels;
    unsigned width = 0, height = 0;
    bool Load(const std::string& name)
    {
        return lodepng::decode(pixels, width, height, kest::GetUserDataPath("screenshots/" + name)) == 0;
    }
    std::vector<unsigned char> At(unsigned x, unsigned y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

// "Gfx::SaveScreenshot" saves the back buffer, top row first, at the frame
// asked for; frames the lost device does not draw are not counted, and an
// empty scene saves the cleared screen.
TEST_F(TaskGfxD3DTest, SaveScreenshotWritesTheBackBufferOfItsFrame)
{
    kest::CTaskGfxD3D task;
    ASSERT_TRUE(task.Init());
    kest::IPixel* image = ShowQuadrants();
    ASSERT_NE(image, nullptr);
    CLogCapture log;
    EXPECT_TRUE(task.ExecuteCommand("SaveScreenshot( \"first.png\" )"));
    EXPECT_TRUE(task.ExecuteCommand("SaveScreenshot( \"third.png\", 3 )"));
    Pass(task);
    EXPECT_TRUE(log.Has("CScreenshots::Save() - frame 1 saved to " + kest::GetUserDataPath("screenshots/first.png")));
    SShot first;
    ASSERT_TRUE(first.Load("first.png"));
    EXPECT_EQ(first.width, 1024u);
    EXPECT_EQ(first.height, 768u);
    // The image's top left quadrant is red, the bottom right one is not;
    // black around it.
    EXPECT_EQ(first.At(10, 10), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_NE(first.At(100, 80), first.At(10, 10));
    EXPECT_EQ(first.At(500, 500), (std::vector<unsigned char>{0, 0, 0, 255}));

    IDirect3DDevice9* device = task.GetDeviceRecord().device;
    device->ForceDeviceState(D3DERR_DEVICELOST);
    Pass(task);
    device->ForceDeviceState(D3DERR_DEVICENOTRESET);
    Pass(task);
    EXPECT_EQ(task.GetFrameCount(), 1u);
    Pass(task);
    EXPECT_EQ(log.Count("CScreenshots::Save() - "), 1);
    scene.surface = nullptr;
    Pass(task);
    EXPECT_TRUE(log.Has("CScreenshots::Save() - frame 3 saved to " + kest::GetUserDataPath("screenshots/third.png")));
    SShot third;
    ASSERT_TRUE(third.Load("third.png"));
    EXPECT_EQ(third.At(10, 10), (std::vector<unsigned char>{0, 0, 0, 255}));
    // The lost device's passes were the only faults.
    EXPECT_EQ(log.Count("", kest::LOG_ERROR), log.Count("TestCooperativeLevel() failed", kest::LOG_ERROR));

    kest::Gfx::FreeImage(image);
    task.Stop();
}

// Bad lines give the same answers as on the OpenGL task, each an error line
// in the log, and queue nothing.
TEST_F(TaskGfxD3DTest, SaveScreenshotRefusesBadLinesWithAnErrorEach)
{
    kest::CTaskGfxD3D task;
    ASSERT_TRUE(task.Init());
    Pass(task);
    CLogCapture log;
    const std::vector<std::pair<std::string, std::string> > cases = {
        {"SaveScreenshot( )", "requires atleast one parameter"},
        {"SaveScreenshot", "requires atleast one parameter"},
        {"SaveScreenshot( 5 )", "requires atleast one parameter"},
        {"SaveScreenshot( \"a.png\", \"x\" )", "the frame is a whole number from 1 on"},
        {"SaveScreenshot( \"a.png\", 0 )", "the frame is a whole number from 1 on"},
        {"SaveScreenshot( \"a.png\", 2.5 )", "the frame is a whole number from 1 on"},
        {"SaveScreenshot( \"a.png\", -3 )", "the frame is a whole number from 1 on"},
        {"SaveScreenshot( \"a.png\", 1e12 )", "the frame is a whole number from 1 on"},
        {"SaveScreenshot( \"a.png\", 5, 6 )", "takes one or two parameters"},
        {"SaveScreenshot( \"a.png\", 1 )", "frame 1 has been drawn already (next: 2)"},
        {"SaveScreenshot( \"../a.png\" )", "not a plain PNG file name"},
        {"SaveScreenshot( \"/tmp/a.png\" )", "not a plain PNG file name"},
        {"SaveScreenshot( \"a.bmp\" )", "not a plain PNG file name"},
        {"SaveScreenshot( \"\" )", "not a plain PNG file name"},
        {"Shoot( \"a.png\" )", "no command named \"Shoot\""},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        EXPECT_TRUE(task.ExecuteCommand(c.first));
        const std::vector<std::string> errors = log.Texts(kest::LOG_ERROR);
        ASSERT_FALSE(errors.empty()) << c.first;
        EXPECT_NE(errors.back().find("CTaskGfxD3D::ExecuteCommand(): "), std::string::npos) << c.first;
        EXPECT_NE(errors.back().find(c.second), std::string::npos) << c.first << ": " << errors.back();
    }
    log.Clear();
    for (int i = 0; i < 5; ++i) Pass(task);
    EXPECT_EQ(log.Count("CScreenshots::Save()"), 0);

    // A frame the task does not live to draw is reported, not lost without
    // a word; a line for the stopped task is refused.
    EXPECT_TRUE(task.ExecuteCommand("SaveScreenshot( \"never.png\", 1000 )"));
    task.Stop();
    EXPECT_EQ(log.Count("never.png is not saved: frame 1000 was not drawn", kest::LOG_ERROR), 1);
    EXPECT_TRUE(task.ExecuteCommand("SaveScreenshot( \"after.png\" )"));
    EXPECT_EQ(log.Count("the graphics task has stopped", kest::LOG_ERROR), 2);  // the queue's line and the answer
}

// One graphics task draws at a time: a second one refuses to start, and
// stopping it leaves the first one's factory, screen and scene alone.
TEST_F(TaskGfxD3DTest, ASecondGraphicsTaskDoesNotStartWhileOneDraws)
{
    kest::CTaskGfxD3D first;
    ASSERT_TRUE(first.Init());
    kest::CGfxFactory* factory = kest::Gfx::GetGfxFactory();
    CLogCapture log;
    {
        kest::CTaskGfxD3D second;
        EXPECT_FALSE(second.Init());
        EXPECT_EQ(log.Count("CTaskGfxD3D::Init() - another graphics task is drawing: this one does not start",
                            kest::LOG_ERROR),
                  1);
        EXPECT_EQ(log.Count("Creating Direct3D device"), 0);
        EXPECT_TRUE(second.ExecuteCommand("SaveScreenshot( \"second.png\" )"));
        EXPECT_EQ(log.Count("CTaskGfxD3D::ExecuteCommand() - the task did not start", kest::LOG_ERROR), 1);
        second.Update();
        second.Stop();
    }
    EXPECT_EQ(scene.released, 0);
    EXPECT_EQ(kest::Gfx::GetGfxFactory(), factory);
    EXPECT_EQ(kest::ScreenSurface, static_cast<kest::IPixel*>(first.GetScreen()));
    EXPECT_EQ(log.Count("GfxShutDown complete"), 0);
    Pass(first);
    EXPECT_EQ(scene.frames, 1);
    first.Stop();

    // Once it has stopped, the next one starts.
    kest::CTaskGfxD3D next;
    EXPECT_TRUE(next.Init());
    next.Stop();
}

} // namespace
