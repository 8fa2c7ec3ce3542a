/*
 * Adds the OpenGL steps around the shared window task's video mode change. Context attributes are
 * requested beforehand; afterwards the viewport is set and textures are rebuilt if a context was
 * lost. A flag carries that loss across a change that left no window.
 */
#include "kest/backends/opengl/tasks/taskwindowopengl.h"

#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/utils/log/log.h"

namespace kest {

CTaskWindowOpenGL::CTaskWindowOpenGL() : myTexturesLost(false) {}

void CTaskWindowOpenGL::PrepareVideoMode()
{
    // SDL reads these when the video mode is set, so they must come before it; the colour and
    // depth sizes are minimums.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool CTaskWindowOpenGL::LogModeNotAvailable(int depth, Uint32 flags)
{
    CLog* log = CLog::GetSingletonPtr();
    log->Error() << "Flags: " << flags << " (" << FlagNames(flags) << ")" << std::endl;
    log->Error() << "Details: Video mode support list:" << std::endl;
    static const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const int* size : sizes)
    {
        // SDL returns 0 for no support, otherwise the nearest depth it can give: asked for 32, an
        // answer of 24 is logged as a recommendation.
        const int answer = SDL_VideoModeOK(size[0], size[1], depth, flags);
        log->Error() << "Resolution:" << size[0] << "x" << size[1] << " BPP:" << depth << "    ";
        if (answer == 0)
            *log << "NOT SUPPORTED!";
        else if (answer == depth)
            *log << "OK";
        else
            *log << "NOT SUPPORTED! (SDL recomends BPP:" << answer << ")";
        *log << std::endl;
    }
    return false;
}

void CTaskWindowOpenGL::LogSettingMode(int depth, Uint32 flags)
{
    CLog* log = CLog::GetSingletonPtr();
    log->Debug() << "Setting screen mode: " << myWidth << ", " << myHeight << " @ " << depth
                 << std::endl;
    log->Debug() << "Flags: " << flags << " (" << FlagNames(flags) << ")" << std::endl;
}

void CTaskWindowOpenGL::LogModeSet()
{
    *CLog::GetSingletonPtr() << "SDL_SetVideoMode called" << std::endl;
}

void CTaskWindowOpenGL::OnVideoModeSet(bool hadSurface)
{
    *CLog::GetSingletonPtr() << "CALLING REFRESHWINDOW()" << std::endl;
    OpenGL_SetupWindowViewport(myWidth, myHeight);
    if (!myScreen)
    {
        // No window means no context; what the textures had is gone.
        if (hadSurface) myTexturesLost = true;
        return;
    }
    // After a change that left no window hadSurface can be false, yet the flag still brings the
    // rebuild. A first window has neither set, so nothing is rebuilt.
    if (hadSurface || myTexturesLost)
    {
        OpenGL_ReleaseAllTextures();
        OpenGL_RecreateAllTextures();
        myTexturesLost = false;
    }
}

void CTaskWindowOpenGL::StoreRenderState(bool fullscreen, int mode)
{
    // The graphics task reads the fullscreen value when focus changes.
    impl::CGlobalOpenGL::GetSingletonPtr()->GetRenderState()->Store(fullscreen, mode);
}

} // namespace kest
