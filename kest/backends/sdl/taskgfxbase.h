// CTaskGfxBase<TFactory, TScreen>: what the renderers' graphics tasks share.
// Init takes the screen, installs the renderer's graphics factory and screen
// surface (published as ScreenSurface), gives the task a console with
// "SaveScreenshot", listens to the window and sets the device up through
// OnResize; Update draws at most one frame per FRAME_INTERVAL ms of real
// time, uploading pending texture pixels before drawing when some were
// already pending, otherwise after presenting, and saves the frames asked
// for (read back before they are presented); Stop undoes Init and keeps the
// texture manager for the next graphics task while surfaces still use
// textures. Log lines carry the renderer's class name ("CTaskGfxD3D::Stop()
// - ...").
//
// The renderer supplies its device, its textures' upload and release calls
// and the read-back of a finished frame. Main thread only.
#ifndef KEST_BACKENDS_SDL_TASKGFXBASE_H
#define KEST_BACKENDS_SDL_TASKGFXBASE_H

#include "kest/application/application.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/backends/sdl/taskgfx.h"
#include "kest/devtools/screenshot/screenshot.h"
#include "kest/devtools/screenshot/screenshotcommand.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/tasks/kernel.h"
#include "kest/utils/console/console.h"
#include "kest/utils/eventbridge/eventbridge.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kest {

template <typename TFactory, typename TScreen>
class CTaskGfxBase : public CTaskGfx, public IWindowListener
{
public:
    static constexpr int FRAME_INTERVAL = 16;  // milliseconds between two drawn frames

    bool Init() override
    {
        if (!TakeScreen((myClassName + "::Init()").c_str())) return false;
        if (!myFactory)
        {
            myFactory = new TFactory;
            Gfx::SetGfxFactory(myFactory);
        }
        if (!myScreen)
        {
            myScreen = new TScreen;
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
        OnDeviceReady();
        GetGfxScene()->UseImmediateMode();
        OnStarted();
        return CTaskGfx::Init();
    }

    void Update() override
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
        if (!IsDeviceReady()) return;

        bool flushed = false;
        if (GetUploadBeforeDrawing())
        {
            SetUploadBeforeDrawing(false);
            FlushTextureBuffers();
            flushed = true;
        }
        // The scene draws only what changed; painted pixels and queued debug
        // lines change the picture behind the sprites' backs. A frame to be
        // saved is drawn whole.
        const unsigned frame = myFrameCount + 1;
        const bool shot = myScreen && myScreenshots.IsDue(frame);
        if (HasDebugLines() || shot)
            GetGfxScene()->RequestFullRedraw();
        else
            RedrawChangedTextures();
        CTaskGfx::Update();
        if (shot) SaveScreenshots(frame);
        if (myScreen) myScreen->Flip();
        ++myFrameCount;
        if (!flushed)
        {
            SetUploadBeforeDrawing(false);
            FlushTextureBuffers();
            // Uploaded after presenting: shown by the next frame.
            RedrawChangedTextures();
        }
    }

    void Stop() override
    {
        // A task that did not start has nothing to tear down, and the running
        // one keeps its factory, screen and scene.
        if (!HoldsScreen()) return;
        myScreenshots.Close();
        OnStopping();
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

        // Surfaces that live on (sprites held across a restart of the
        // graphics task) still share their textures through the manager: it
        // stays for the next graphics task, and is shut down with its report
        // only once nothing uses it. Preloads go now: a task stopping after
        // this one would unload them too late.
        const int inUse = UnloadUnusedTextures();
        if (inUse == 0)
            ShutDownTextureManager();
        else
            *CLog::GetSingletonPtr() << myClassName << "::Stop() - " << inUse
                                     << " textures still in use, kept for the next graphics task" << std::endl;
        ReleaseAllTextures();
        OnStopped();
        *CLog::GetSingletonPtr() << "GfxShutDown complete" << std::endl;
    }

    bool ExecuteCommand(const std::string& line) override
    {
        if (myConsole)
            ExecuteReportingErrors(*myConsole, line, myClassName + "::ExecuteCommand()");
        else
            CLog::GetSingletonPtr()->Error() << myClassName << "::ExecuteCommand() - the task did not start: \""
                                             << line.substr(0, 80) << "\" is not run" << std::endl;
        return true;
    }

    TScreen* GetScreen() const { return myScreen; }
    // Frames presented so far.
    unsigned GetFrameCount() const { return myFrameCount; }

protected:
    // Starts the frame timer; from now on every resize reaches ScreenRect.
    explicit CTaskGfxBase(const char* className)
        : myClassName(className),
          myFactory(nullptr),
          myScreen(nullptr),
          myFrameTimer(new CTimer(GetRootTimer())),
          myFrameInterval(FRAME_INTERVAL),
          myLastFrameTime(0),
          myFrameCount(0),
          myConsole(nullptr),
          myCmdSaveScreenshot(className, myScreenshots, myFrameCount)
    {
        FollowWindowSize();
    }

    ~CTaskGfxBase() override
    {
        delete myConsole;
        delete myFrameTimer;
        CEventBridge::GetSingletonPtr()->RemoveWindowListener(this);
    }

    // Init: after the device is set up, before the scene starts drawing.
    virtual void OnDeviceReady() {}
    // Init: last, before the scene's own start.
    virtual void OnStarted() {}
    // Update: false when no frame can be drawn now.
    virtual bool IsDeviceReady() { return true; }
    // Stop: before the scene stops, and after the textures are released.
    virtual void OnStopping() {}
    virtual void OnStopped() {}

    // The renderer's texture calls.
    virtual bool GetUploadBeforeDrawing() = 0;
    virtual void SetUploadBeforeDrawing(bool upload) = 0;
    virtual void FlushTextureBuffers() = 0;
    // The textures changed since the last call (see CChangedTextures).
    virtual void TakeChangedTextures(std::vector<const void*>& textures) = 0;
    // The renderer's record of the texture the surface shows.
    virtual TextureOfSurface GetTextureOf() const = 0;
    virtual bool HasDebugLines() = 0;
    // Unloads the preloads and gives the textures still in use.
    virtual int UnloadUnusedTextures() = 0;
    virtual void ShutDownTextureManager() = 0;
    virtual void ReleaseAllTextures() = 0;

    // The finished back buffer as RGBA rows in the order returned.
    virtual CScreenshots::ERowOrder ReadScreen(std::vector<unsigned char>& pixels, int& width, int& height) = 0;

    std::string myClassName;
    TFactory* myFactory;
    TScreen* myScreen;
    CTimer* myFrameTimer;
    int myFrameInterval;
    unsigned myLastFrameTime;
    unsigned myFrameCount;
    CConsole* myConsole;
    CScreenshots myScreenshots;
    CCommandSaveScreenshot myCmdSaveScreenshot;

private:
    CTaskGfxBase(const CTaskGfxBase&) = delete;
    CTaskGfxBase& operator=(const CTaskGfxBase&) = delete;

    // A changed texture dirties what shows it; one the renderer cannot
    // name, everything.
    void RedrawChangedTextures()
    {
        TakeChangedTextures(myChangedTextures);
        if (myChangedTextures.empty()) return;
        std::sort(myChangedTextures.begin(), myChangedTextures.end(), std::less<const void*>());
        myChangedTextures.erase(std::unique(myChangedTextures.begin(), myChangedTextures.end()),
                                myChangedTextures.end());
        if (myChangedTextures.front() == nullptr)
            GetGfxScene()->RequestFullRedraw();
        else
            GetGfxScene()->RedrawShowing(myChangedTextures, GetTextureOf());
    }

    std::vector<const void*> myChangedTextures;

    // Ends the drawn frame, reads it back and saves it for every request due.
    void SaveScreenshots(unsigned frame)
    {
        // An empty scene draws nothing: the frame is then the cleared screen.
        myScreen->BeginFrame();
        myScreen->FinishFrame();
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        const CScreenshots::ERowOrder order = ReadScreen(pixels, width, height);
        CScreenshots::Save(myScreenshots.TakeDue(frame), frame, pixels, width, height, order);
    }
};

} // namespace kest

#endif
