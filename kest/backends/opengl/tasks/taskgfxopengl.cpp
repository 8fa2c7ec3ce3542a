/*
 * Gives the shared graphics task its OpenGL parts: device state, texture calls and screen
 * readback. The first resize creates the device and sets a flag; with that flag set, a resize only
 * logs and requests a full redraw. Sizes come from the renderer globals, which the window task
 * must have filled before.
 */
#include <GL/glew.h>

#include "kest/backends/opengl/tasks/taskgfxopengl.h"

#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/utils/log/log.h"

#include <GL/glu.h>

#include <algorithm>
#include <vector>

namespace kest {

CTaskGfxOpenGL::CTaskGfxOpenGL() : CTaskGfxBase("CTaskGfxOpenGL"), myDeviceCreated(new bool(false))
{
}

CTaskGfxOpenGL::~CTaskGfxOpenGL()
{
    delete myDeviceCreated;
}

void CTaskGfxOpenGL::OnDeviceReady()
{
    // Textures that outlived an earlier graphics task lost their objects at
    // its stop; the surfaces that hold them draw again from now on.
    OpenGL_RecreateAllTextures();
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
    // Bottom is the internal height and top is 0, so y grows downwards: with 1024 x 768, (0, 0) is
    // the top left corner and (1024, 768) the bottom right.
    gluOrtho2D(0, coordinates->internalWidth, coordinates->internalHeight, 0);
    // Left selected so that later matrix calls do not change the projection.
    glMatrixMode(GL_MODELVIEW);
    glewInit();  // the result does not matter: only core 1.x calls are made

    *log << "Creating OpenGL device [OK]" << std::endl;
}

void CTaskGfxOpenGL::OnFocusChange(bool gained)
{
    const CRenderState* state = impl::CGlobalOpenGL::GetSingletonPtr()->GetRenderState();
    // The zeros are not used: with the device created, OnResize logs and requests a redraw without
    // reading its arguments.
    if (state->fullscreen && gained && *myDeviceCreated) OnResize(0, 0);
}

bool CTaskGfxOpenGL::GetUploadBeforeDrawing() { return OpenGL_GetUploadBeforeDrawing(); }

void CTaskGfxOpenGL::SetUploadBeforeDrawing(bool upload) { OpenGL_SetUploadBeforeDrawing(upload); }

void CTaskGfxOpenGL::FlushTextureBuffers() { OpenGL_FlushTextureBuffers(); }

void CTaskGfxOpenGL::TakeChangedTextures(std::vector<const void*>& textures) { OpenGL_TakeChangedTextures(textures); }

TextureOfSurface CTaskGfxOpenGL::GetTextureOf() const
{
    return [](const IPixel* surface) -> const void* {
        // A null surface or one of another class gives a null texture.
        const CPixelOpenGL* pixel = dynamic_cast<const CPixelOpenGL*>(surface);
        return pixel ? pixel->GetTexture() : nullptr;
    };
}

bool CTaskGfxOpenGL::HasDebugLines() { return !impl::CGlobalOpenGL::GetSingletonPtr()->GetDebugLines()->IsEmpty(); }

int CTaskGfxOpenGL::UnloadUnusedTextures()
{
    // Unloading comes first, so the count covers what is still held afterwards; two surfaces
    // sharing one file count once.
    COpenGLTextureManager::GetSingletonPtr()->UnloadUnused();
    return COpenGLTextureManager::GetSingletonPtr()->CountInUse();
}

void CTaskGfxOpenGL::ShutDownTextureManager() { OpenGL_ReleaseTextureManager(); }

void CTaskGfxOpenGL::ReleaseAllTextures() { OpenGL_ReleaseAllTextures(); }

CScreenshots::ERowOrder CTaskGfxOpenGL::ReadScreen(std::vector<unsigned char>& pixels, int& width, int& height)
{
    const CScreenCoordinates* coordinates = impl::CGlobalOpenGL::GetSingletonPtr()->GetScreenCoordinates();
    width = coordinates->externalWidth;
    height = coordinates->externalHeight;
    // Four bytes per pixel, 800 x 600 giving 1920000; a negative side counts as 0, which leaves
    // the buffer empty and skips the read.
    pixels.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
    if (!pixels.empty())
    {
        // The frame has to be read before it is presented, as a buffer swap leaves the back buffer
        // undefined.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // glReadPixels starts at the lower left corner, so the first row in the buffer is the bottom
    // one.
    return CScreenshots::BOTTOM_ROW_FIRST;
}

} // namespace kest
