// CTaskGfxOpenGL: the graphics task of the OpenGL renderer. It installs the
// OpenGL graphics factory and screen surface (published as ScreenSurface),
// sets up the OpenGL state once, and draws at most one frame per 16 ms of
// real time: pending texture pixels are uploaded, the scene advances and
// draws, and the screen surface presents. Each drawn frame uploads texture
// changes exactly once, before drawing when some were already pending,
// otherwise after presenting (taskgfxbase.h).
//
// It must start after the window task has opened the OpenGL window; mode
// changes are handled there (viewport, projection, textures), so later
// resizes only reach this task as log lines. The task owns its factory and
// screen surface. Textures that surfaces still use when it stops (sprites
// held across a restart of the graphics task) stay registered, and the next
// graphics task rebuilds their objects when it starts.
//
// Its console line "Gfx::SaveScreenshot( name [, frame] )" saves the drawn
// frame of that number (counted from 1 at the task's start; without a
// number the next one) as a PNG file under the per-user folder
// "screenshots/" (screenshot.h): the frame is drawn in full and read back
// before it is presented, so the file holds exactly what the window shows.
//
// It does not start while another graphics task draws (taskgfx.h).
//
// Registered as "gfx" by TaskLoad("opengl"). Main thread only.
#ifndef KEST_BACKENDS_OPENGL_TASKS_TASKGFXOPENGL_H
#define KEST_BACKENDS_OPENGL_TASKS_TASKGFXOPENGL_H

#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/backends/sdl/taskgfxbase.h"

namespace kest {

class CTaskGfxOpenGL : public CTaskGfxBase<CGfxFactoryOpenGL, CPixelScreenOpenGL>
{
public:
    // Starts the frame timer; from now on every resize reaches ScreenRect.
    CTaskGfxOpenGL();
    ~CTaskGfxOpenGL() override;

    // Sets up the OpenGL state the first time; later only logs.
    void OnResize(int width, int height) override;
    // Back in SDL fullscreen: the device is reported reset.
    void OnFocusChange(bool gained) override;

    bool IsDeviceCreated() const { return *myDeviceCreated; }

protected:
    void OnDeviceReady() override;
    bool GetUploadBeforeDrawing() override;
    void SetUploadBeforeDrawing(bool upload) override;
    void FlushTextureBuffers() override;
    void TakeChangedTextures(std::vector<const void*>& textures) override;
    TextureOfSurface GetTextureOf() const override;
    bool HasDebugLines() override;
    int UnloadUnusedTextures() override;
    void ShutDownTextureManager() override;
    void ReleaseAllTextures() override;
    CScreenshots::ERowOrder ReadScreen(std::vector<unsigned char>& pixels, int& width, int& height) override;

private:
    CTaskGfxOpenGL(const CTaskGfxOpenGL&) = delete;
    CTaskGfxOpenGL& operator=(const CTaskGfxOpenGL&) = delete;

    void CreateDevice();

    bool* myDeviceCreated;
};

} // namespace kest

#endif
