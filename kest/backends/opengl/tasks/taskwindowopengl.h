// CTaskWindowOpenGL: the window task of the OpenGL renderer, an SDL OpenGL
// window (both programs). On top of the shared window task it asks SDL for
// an OpenGL context (5-5-5 colour, 16-bit depth, double buffered, 32 bits
// when no depth is given, always resizable in windowed mode), and after
// every video mode sets the centred 4:3 viewport and projection of the
// internal 1024 x 768 screen into the OpenGL renderer globals. A new mode
// loses the old context, so every OpenGL texture is then rebuilt.
//
// Registered as "window" by TaskLoad("opengl"). Main thread only.
#ifndef KEST_BACKENDS_OPENGL_TASKS_TASKWINDOWOPENGL_H
#define KEST_BACKENDS_OPENGL_TASKS_TASKWINDOWOPENGL_H

#include "kest/backends/sdl/taskwindow.h"

namespace kest {

class CTaskWindowOpenGL : public CTaskWindowSDL
{
public:
    CTaskWindowOpenGL();

protected:
    Uint32 GetRendererFlags() const override { return SDL_OPENGL; }
    Uint32 GetModeFlags() const override { return myFullscreenMode == 0 ? SDL_RESIZABLE : 0; }
    int GetRequestedDepth() const override { return myBitsPerPixel == 0 ? 32 : myBitsPerPixel; }
    void PrepareVideoMode() override;
    bool LogModeNotAvailable(int depth, Uint32 flags) override;
    void LogSettingMode(int depth, Uint32 flags) override;
    void LogModeSet() override;
    void OnVideoModeSet(bool hadSurface) override;
    void StoreRenderState(bool fullscreen, int mode) override;

private:
    // A mode change left no window: the textures went with the old context.
    bool myTexturesLost;
};

} // namespace kest

#endif
