// CGfxFactoryOpenGL: the graphics factory of the OpenGL renderer. The OpenGL
// graphics task makes one, installs it with Gfx::SetGfxFactory, and at its
// stop clears the factory and deletes it. Stateless; surfaces it makes are
// owned by the caller. Also the window's 2-D set-up shared by the OpenGL
// window and graphics tasks.
#ifndef KEST_BACKENDS_OPENGL_SURFACES_GFXFACTORYOPENGL_H
#define KEST_BACKENDS_OPENGL_SURFACES_GFXFACTORYOPENGL_H

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/renderer/renderglobals.h"

namespace kest {

class CGfxFactoryOpenGL : public CGfxFactory
{
public:
    IPixel* NewBuffer(int w, int h, CColor<unsigned char> color) override;
    IPixel* NewBuffer(int w, int h) override;
    IPixel* LoadImage(const std::string& fileName, CColor<unsigned char> color) override;
    IPixel* NewSurface(IPixel* surface) override;
    void PreloadImage(const std::string& fileName) override;
    void UnloadImage(const std::string& fileName) override;
    void FreeImage(IPixel* surface) override;
};

// Viewport and projection of the internal 1024 x 768 screen (y down) in the
// given viewport, after clearing the window to black.
void OpenGL_SetupProjection(const CViewport& viewport, int internalWidth = 1024, int internalHeight = 768);

// The OpenGL window's set-up after a video mode of w x h: the centred 4:3
// viewport and projection, stored in the OpenGL renderer globals (external
// size and viewport offsets). Returns the viewport.
CViewport OpenGL_SetupWindowViewport(int windowWidth, int windowHeight);

} // namespace kest

#endif
