#include <GL/glew.h>

#include "kest/backends/opengl/tasks/taskgfxopengl.h"

#include "kest/application/application.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/tasks/kernel.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"

#include <GL/glu.h>

#include <algorithm>
#include <vector>

namespace kest {

CTaskGfxOpenGL::CTaskGfxOpenGL()
    : myDeviceCreated(new bool(false)),
      myFactory(nullptr),
      myScreen(nullptr),
      myFrameTimer(new CTimer(GetRootTimer())),
      myFrameInterval(FRAME_INTERVAL),
      myLastFrameTime(0),
      myFrameCount(0),
      myConsole(nullptr),
      myCmdSaveScreenshot("CTaskGfxOpenGL", myScreenshots, myFrameCount)
{
    FollowWindowSize();
}

CTaskGfxOpenGL::~CTaskGfxOpenGL()
{
    delete myConsole;
    delete myFrameTimer;
    delete myDeviceCreated;
    CEventBridge::GetSingletonPtr()->RemoveWindowListener(this);
}

bool CTaskGfxOpenGL::Init()
{
    if (!TakeScreen("CTaskGfxOpenGL::Init()")) return false;
    if (!myFactory)
    {
        myFactory = new CGfxFactoryOpenGL;
        Gfx::SetGfxFactory(myFactory);
    }
    if (!myScreen)
    {
        myScreen = new CPixelScreenOpenGL;
        ScreenSurface = myScreen;
    }
    if (!myConsole)
    {
        myConsole = CApplicationFactory::GetSingletonPtr()->CreateConsole();
        if (myConsole) myConsole->AddCommand("SaveScreenshot", &myCmdSaveScreenshot);
    }
    myScreenshots.Open();
    CEventBridge::GetSingletonPtr()->AddWindowListener(this);
    OnResize(0, 0);
    // Textures that outlived an earlier graphics task lost their objects at
    // its stop; the surfaces that hold them draw again from now on.
    OpenGL_RecreateAllTextures();
    GetGfxScene()->UseImmediateMode();
    return CTaskGfx::Init();
}

void CTaskGfxOpenGL::OnResize(int width, int height)
{
    (void)width;
    (void)height;
    if (*myDeviceCreated)
    {
        // The window task has rebuilt viewport, projection and textures.
        CLog* log = CLog::GetSingletonPtr();
        *log << "Recreating OpenGL device" << std::endl;
        *log << "OpenGL device reset [OK]" << std::endl;
        GetGfxScene()->RequestFullRedraw();
        return;
    }
    CreateDevice();
}

void CTaskGfxOpenGL::CreateDevice()
{
    CLog* log = CLog::GetSingletonPtr();
    *log << "Creating OpenGL device" << std::endl;
    *myDeviceCreated = true;

    glShadeModel(GL_SMOOTH);
    // The window task's centred 4:3 viewport, offsets included, so drawing
    // and the mouse mapping agree for windows of any aspect.
    const CScreenCoordinates* coordinates =
        impl::CGlobalOpenGL::GetSingletonPtr()->GetScreenCoordinates();
    const CViewport viewport =
        ComputeViewport4x3(coordinates->externalWidth, coordinates->externalHeight);
    glViewport(coordinates->viewportOffsetX + viewport.x, coordinates->viewportOffsetY + viewport.y,
               viewport.w, viewport.h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, coordinates->internalWidth, coordinates->internalHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glewInit();  // the result does not matter: only core 1.x calls are made

    *log << "Creating OpenGL device [OK]" << std::endl;
}

void CTaskGfxOpenGL::OnFocusChange(bool gained)
{
    const CRenderState* state = impl::CGlobalOpenGL::GetSingletonPtr()->GetRenderState();
    if (state->fullscreen && gained && *myDeviceCreated) OnResize(0, 0);
}

void CTaskGfxOpenGL::Update()
{
    if (!HoldsScreen()) return;
    const unsigned now = myFrameTimer->GetTime();
    const int since = TimeDiff(now, myLastFrameTime);
    // Time that went back (a playback clock installed) draws at once.
    if (since >= 0 && since < myFrameInterval)
    {
        // Nothing to draw before the next frame is due.
        CKernel::GetSingletonPtr()->IdleFor(static_cast<unsigned>(myFrameInterval - std::max(since, 0)));
        return;
    }
    myLastFrameTime = now;

    bool flushed = false;
    if (OpenGL_GetUploadBeforeDrawing())
    {
        OpenGL_SetUploadBeforeDrawing(false);
        OpenGL_FlushTextureBuffers();
        flushed = true;
    }
    // The scene draws only what changed; painted pixels and queued debug
    // lines change the picture behind the sprites' backs. A frame to be
    // saved is drawn whole.
    const unsigned frame = myFrameCount + 1;
    const bool shot = myScreen && myScreenshots.IsDue(frame);
    const CDebugLines* lines = impl::CGlobalOpenGL::GetSingletonPtr()->GetDebugLines();
    const bool texturesChanged = OpenGL_TakeTexturesChanged();
    if (texturesChanged || !lines->IsEmpty() || shot) GetGfxScene()->RequestFullRedraw();
    CTaskGfx::Update();
    if (shot) SaveScreenshots(frame);
    if (myScreen) myScreen->Flip();
    ++myFrameCount;
    if (!flushed)
    {
        OpenGL_SetUploadBeforeDrawing(false);
        OpenGL_FlushTextureBuffers();
        // Uploaded after presenting: shown by the next frame.
        if (OpenGL_TakeTexturesChanged()) GetGfxScene()->RequestFullRedraw();
    }
}

void CTaskGfxOpenGL::SaveScreenshots(unsigned frame)
{
    // An empty scene draws nothing: the frame is then the cleared screen.
    myScreen->BeginFrame();
    myScreen->FinishFrame();
    const CScreenCoordinates* coordinates = impl::CGlobalOpenGL::GetSingletonPtr()->GetScreenCoordinates();
    const int w = coordinates->externalWidth;
    const int h = coordinates->externalHeight;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0) * 4);
    if (!pixels.empty())
    {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    CScreenshots::Save(myScreenshots.TakeDue(frame), frame, pixels, w, h);
}

bool CTaskGfxOpenGL::ExecuteCommand(const std::string& line)
{
    if (myConsole)
        ExecuteReportingErrors(*myConsole, line, "CTaskGfxOpenGL::ExecuteCommand()");
    else
        CLog::GetSingletonPtr()->Error() << "CTaskGfxOpenGL::ExecuteCommand() - the task did not start: \""
                                         << line.substr(0, 80) << "\" is not run" << std::endl;
    return true;
}

void CTaskGfxOpenGL::Stop()
{
    // A task that did not start has nothing to tear down, and the running
    // one keeps its factory, screen and scene.
    if (!HoldsScreen()) return;
    myScreenshots.Close();
    CTaskGfx::Stop();
    CEventBridge* bridge = CEventBridge::GetSingletonPtr();
    bridge->RemoveWindowListener(this);
    bridge->RemoveResizeListener(&ScreenRect);

    Gfx::SetGfxFactory(nullptr);
    delete myFactory;
    myFactory = nullptr;
    ScreenSurface = nullptr;
    delete myScreen;
    myScreen = nullptr;

    // Surfaces that live on (sprites held across a restart of the graphics
    // task) still share their textures through the manager: it stays for the
    // next graphics task, and is shut down with its report only once nothing
    // uses it. Preloads go now: a task stopping after this one would unload
    // them too late.
    COpenGLTextureManager::GetSingletonPtr()->UnloadUnused();
    const int inUse = COpenGLTextureManager::GetSingletonPtr()->CountInUse();
    if (inUse == 0)
        OpenGL_ReleaseTextureManager();
    else
        *CLog::GetSingletonPtr() << "CTaskGfxOpenGL::Stop() - " << inUse
                                 << " textures still in use, kept for the next graphics task"
                                 << std::endl;
    OpenGL_ReleaseAllTextures();
    *CLog::GetSingletonPtr() << "GfxShutDown complete" << std::endl;
}

} // namespace kest
