/*
 * Hands image and buffer requests to the OpenGL texture functions, and maps the internal screen
 * onto the window. The window set-up computes a 4:3 viewport, applies it to GL, then records it in
 * the shared screen coordinates.
 */
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"

#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace kest {

// The colour is ignored, so both overloads give the same buffer.
IPixel* CGfxFactoryOpenGL::NewBuffer(int w, int h, CColor<unsigned char>)
{
    return OpenGL_NewBuffer(w, h);
}

IPixel* CGfxFactoryOpenGL::NewBuffer(int w, int h)
{
    return OpenGL_NewBuffer(w, h);
}

IPixel* CGfxFactoryOpenGL::LoadImage(const std::string& fileName, CColor<unsigned char> color)
{
    return OpenGL_LoadImage(fileName, color);
}

IPixel* CGfxFactoryOpenGL::NewSurface(IPixel*)
{
    return new CPixelOpenGL;
}

void CGfxFactoryOpenGL::PreloadImage(const std::string& fileName)
{
    OpenGL_PreloadImage(fileName);
}

void CGfxFactoryOpenGL::UnloadImage(const std::string& fileName)
{
    OpenGL_UnloadImage(fileName);
}

void CGfxFactoryOpenGL::FreeImage(IPixel* surface)
{
    // A failed load yields GetNullPixel(), not a new object, so null surfaces are left alone.
    if (surface && !surface->IsNull()) delete surface;
}

void OpenGL_SetupProjection(const CViewport& viewport, int internalWidth, int internalHeight)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(viewport.x, viewport.y, viewport.w, viewport.h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The viewport does not limit glClear, so the bars outside it turn black too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Applied after the projection to each vertex: with height 768, y = 0 maps to -1, then flips
    // to +1, the top.
    glScalef(1.0f, -1.0f, 1.0f);
    gluOrtho2D(0, internalWidth, 0, internalHeight);
    glMatrixMode(GL_MODELVIEW);
}

CViewport OpenGL_SetupWindowViewport(int windowWidth, int windowHeight)
{
    const CViewport viewport = ComputeViewport4x3(windowWidth, windowHeight);
    // The globals singleton must already exist.
    CScreenCoordinates* coordinates = impl::CGlobalOpenGL::GetSingletonPtr()->GetScreenCoordinates();
    OpenGL_SetupProjection(viewport, coordinates->internalWidth, coordinates->internalHeight);
    coordinates->SetViewport(viewport);
    return viewport;
}

} // namespace kest
