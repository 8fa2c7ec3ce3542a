// The "opengl" task library and the OpenGL graphics task's life cycle. The
// graphics task runs here without a window: OpenGL calls without a current
// context do nothing, so what is checked is the task's own logic (frame
// limiter, device log, factory and screen surface, shutdown).
#include "kest/gfx/core/gfxfactory.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/backends/opengl/tasks/taskeventopengl.h"
#include "kest/backends/opengl/tasks/taskgfxopengl.h"
#include "kest/backends/opengl/tasks/taskwindowopengl.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/tests/testsupport.h"
#include "kest/application/taskload/taskload.h"
#include "kest/tasks/taskfactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

::testing::Environment* const theHome = ::testing::AddGlobalTestEnvironment(new kest_test::CTempHome);

using kest_test::CFakeClock;
using kest_test::CLogCapture;

template <typename T>
bool Makes(const std::string& type, int priority, const std::string& name)
{
    std::unique_ptr<kest::CTask> task(kest::CTaskFactory::GetSingletonPtr()->GetMakers().Create(type));
    return dynamic_cast<T*>(task.get()) && task->GetPriority() == priority && task->GetName() == name;
}

TEST(OpenGLTaskLibraryTest, TaskLoadRegistersTheThreeTypesOnce)
{
    kest::CTaskFactory* factory = kest::CTaskFactory::GetSingletonPtr();
    EXPECT_FALSE(factory->GetMakers().HasMaker("window"));
    {
        CLogCapture log;
        kest::TaskLoad("OpenGL");  // names are exact
        EXPECT_EQ(log.Count("TaskLoad failed - Couldn't load task: OpenGL", kest::LOG_ERROR), 1);
        EXPECT_FALSE(factory->GetMakers().HasMaker("window"));
        kest::TaskLoad("d3d");  // no Direct3D backend here
        EXPECT_EQ(log.Count("TaskLoad failed - Couldn't load task: d3d", kest::LOG_ERROR), 1);
        kest::TaskLoad("opengl");
        kest::TaskLoad("opengl");
        EXPECT_EQ(log.Count("TaskLoad"), 2);  // success is silent
    }
    EXPECT_EQ(factory->GetTaskTypes(), (std::vector<std::string>{"event", "gfx", "window"}));
    EXPECT_TRUE(Makes<kest::CTaskWindowOpenGL>("window", 1000, "window"));
    EXPECT_TRUE(Makes<kest::CTaskEventOpenGL>("event", 10, "AnonymousTask"));
    EXPECT_TRUE(Makes<kest::CTaskGfxOpenGL>("gfx", 10, "AnonymousTask"));
}

class CCountingScene : public kest::IGfxScene
{
public:
    CCountingScene() { kest::SetGfxScene(this); }
    ~CCountingScene() override { kest::SetGfxScene(nullptr); }
    void UseImmediateMode() override { ++immediate; }
    void Update(unsigned) override { ++frames; }
    void Release() override { ++released; }
    void RequestFullRedraw() override {}
    int immediate = 0, frames = 0, released = 0;
};

TEST(TaskGfxOpenGLTest, LifeCycleAndFrameLimiter)
{
    CFakeClock::Install(1000);
    CCountingScene scene;
    CLogCapture log;
    kest::CRenderState* state = kest::impl::CGlobalOpenGL::GetSingletonPtr()->GetRenderState();
    state->fullscreen = false;

    kest::CTaskGfxOpenGL task;
    ASSERT_TRUE(task.Init());
    EXPECT_TRUE(task.IsDeviceCreated());
    EXPECT_EQ(scene.immediate, 1);
    EXPECT_NE(kest::Gfx::GetGfxFactory(), nullptr);
    EXPECT_EQ(kest::ScreenSurface, static_cast<kest::IPixel*>(task.GetScreen()));
    EXPECT_EQ(log.Count("Creating OpenGL device"), 2);
    EXPECT_EQ(log.Count("Creating OpenGL device [OK]"), 1);

    // At most one frame per 16 ms of real time.
    struct SPass
    {
        unsigned now;
        int frames;
    };
    const SPass passes[] = {{1010, 0}, {1016, 1}, {1020, 1}, {1031, 1}, {1032, 2}, {1100, 3}, {1101, 3}};
    for (const SPass& pass : passes)
    {
        CFakeClock::Now() = pass.now;
        task.Update();
        EXPECT_EQ(scene.frames, pass.frames) << "at " << pass.now;
    }

    // Later resizes and focus changes only report; in windowed mode a focus
    // gain says nothing.
    log.Clear();
    kest::CEventBridge::GetSingletonPtr()->Resize(800, 600);
    EXPECT_EQ(kest::ScreenRect.w, 800);
    EXPECT_EQ(kest::ScreenRect.h, 600);
    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    EXPECT_EQ(log.Count("Recreating OpenGL device"), 1);
    EXPECT_EQ(log.Count("OpenGL device reset [OK]"), 1);
    state->fullscreen = true;
    kest::CEventBridge::GetSingletonPtr()->FocusChange(false);
    kest::CEventBridge::GetSingletonPtr()->FocusChange(true);
    state->fullscreen = false;
    EXPECT_EQ(log.Count("Recreating OpenGL device"), 2);
    EXPECT_EQ(log.Count("Creating OpenGL device"), 0);

    // A second graphics task does not start, and its stop leaves this one
    // alone.
    {
        kest::CTaskGfxOpenGL second;
        EXPECT_FALSE(second.Init());
        second.Stop();
    }
    EXPECT_EQ(log.Count("CTaskGfxOpenGL::Init() - another graphics task is drawing", kest::LOG_ERROR), 1);
    EXPECT_EQ(kest::ScreenSurface, static_cast<kest::IPixel*>(task.GetScreen()));
    EXPECT_EQ(scene.released, 0);

    task.Stop();
    EXPECT_EQ(scene.released, 1);
    EXPECT_EQ(kest::Gfx::GetGfxFactory(), nullptr);
    EXPECT_EQ(kest::ScreenSurface, nullptr);
    EXPECT_TRUE(kest::Gfx::NewBuffer(8, 8)->IsNull());
    EXPECT_EQ(log.Count("GfxShutDown complete"), 1);
    // Resizes no longer reach the task or ScreenRect.
    log.Clear();
    kest::CEventBridge::GetSingletonPtr()->Resize(640, 480);
    EXPECT_EQ(kest::ScreenRect.w, 800);
    EXPECT_EQ(log.Count("OpenGL device"), 0);
}

// Surfaces that outlive a graphics task keep their shared textures: the
// manager stays while surfaces use it (no report of garbage), so a texture
// shared by two surfaces survives the release of one of them after a
// restart; once nothing uses it, the stop shuts it down as before.
TEST(TaskGfxOpenGLTest, TexturesInUseOutliveARestart)
{
    CFakeClock::Install(2000);
    CCountingScene scene;
    CLogCapture log;
    const std::string file = std::string(KEST_PLATFORM_OPENGL_TEST_DATA) + "/quadrants.png";
    const kest::CColor<unsigned char> colour(255, 0, 255, 255);
    kest::IPixel* first = nullptr;
    kest::IPixel* second = nullptr;
    {
        kest::CTaskGfxOpenGL task;
        ASSERT_TRUE(task.Init());
        first = kest::Gfx::LoadImage(file, colour);
        second = kest::Gfx::LoadImage(file, colour);
        ASSERT_FALSE(first->IsNull());
        ASSERT_FALSE(second->IsNull());
        task.Stop();
    }
    EXPECT_EQ(log.Count("unreleased garbage"), 0);
    EXPECT_EQ(log.Count("CTaskGfxOpenGL::Stop() - 1 textures still in use"), 1);

    kest::CTaskGfxOpenGL task;
    ASSERT_TRUE(task.Init());
    const kest::COpenGLTextureManager::EntryMap& entries =
        kest::COpenGLTextureManager::GetSingletonPtr()->GetEntries();
    ASSERT_EQ(entries.count(file), 1u);
    EXPECT_EQ(entries.at(file).count, 2u);
    kest::Gfx::FreeImage(first);
    ASSERT_EQ(entries.count(file), 1u);
    EXPECT_EQ(entries.at(file).count, 1u);
    kest::Gfx::FreeImage(second);
    EXPECT_EQ(entries.count(file), 0u);

    log.Clear();
    task.Stop();
    EXPECT_EQ(log.Count("CTextureManager died gracefully"), 1);
    EXPECT_EQ(log.Count("still in use"), 0);
}

} // namespace
