// OpenGL pixel surfaces. CPixelOpenGL draws a source rectangle of a
// COpenGLTexture as a textured quad in the 1024 x 768 projection of the
// OpenGL window (y down); CPixelScreenOpenGL is the back buffer it is drawn
// into, cleared by the first blit of a frame and presented by Flip. Screen
// blits are queued in the sprite batch (spritebatch.h) and drawn by Flip.
// CGfxFactoryOpenGL (gfxfactoryopengl.h) makes them. The state and calls both
// renderers' surfaces share are CTexturePixelBase's (texturepixelbase.h).
//
// A texture surface holds one reference of a shared file texture or owns a
// private blank texture; deleting it releases the texture. The screen surface
// belongs to the OpenGL graphics task.
//
// Main thread only, with the OpenGL context current.
#ifndef KEST_BACKENDS_OPENGL_SURFACES_PIXELOPENGL_H
#define KEST_BACKENDS_OPENGL_SURFACES_PIXELOPENGL_H

#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/core/pixelscreenbase.h"
#include "kest/gfx/core/texturepixelbase.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"

#include <string>
#include <vector>

namespace kest {

class CPixelOpenGL : public CTexturePixelBase<COpenGLTexture, COpenGLDrawingHelper>
{
public:
    using IPixel::GetPixelData;

    CPixelOpenGL();
    // Takes over one reference of the texture (or owns a blank one).
    explicit CPixelOpenGL(COpenGLTexture* texture);
    CPixelOpenGL(COpenGLTexture* texture, const std::string& name);
    ~CPixelOpenGL() override;

    int GetRendererType() const override { return PIXEL_RENDERER_OPENGL; }
    bool IsEmpty() const override;

    void PutPixel(int x, int y, Color color) override;

    PixelData GetPixelData() override;
    CPixelBuffer* GetPixelBuffer(bool markAllDirty) override;

protected:
    void CleanTexels(const CRect<int>& area) override;
    bool DrawToScreen(CTexturePixelBase* screen, const CRect<int>& source, const CRect<int>& destination) override;
    bool CopyToTexture(CTexturePixelBase* target, const CRect<int>& source, const CRect<int>& destination) override;
    COpenGLDrawingHelper* MakeDrawingHelper() override;
};

// Partial frames need GLX_MESA_copy_sub_buffer: the back buffer is then
// never swapped, so it keeps the last frame, and Flip copies the areas drawn
// (or the whole window) into the window. Without it every frame is whole.
class CPixelScreenOpenGL : public CPixelScreenBase<CPixelOpenGL>, public CPartialScreenBase
{
public:
    CPixelScreenOpenGL();

    // Presents the frame when something was drawn since the last present.
    void Flip() override;
    // Draws what the frame still holds back (batched sprites, debug lines)
    // into the back buffer without presenting it, so the frame can be read
    // back before Flip presents it; once a frame.
    void FinishFrame();

    // The first blit of a frame clears the back buffer.
    void BeginFrame();

    bool CanDrawPartially() const override;
    void BeginArea(const CRect<int>& area) override;
    void EndAreas() override;
    // The back buffer blitted into a frame buffer object of its size and
    // back (frame buffer objects of OpenGL 3.0).
    bool KeepBackdrop() override;
    bool PutBackdrop() override;

private:
    // The area in window pixels, y up, inside the window.
    CRect<int> ToWindow(const CRect<int>& area) const;
    bool PresentsByCopy() const;

    bool myPartialFrame;
    std::vector<CRect<int> > myWindowAreas;
    // The window's size at the last present, and the frames still swapped
    // whole after it changed: the driver's drawable may keep the old size
    // for a while, and a copy beyond it is a fatal X error.
    int myPresentedWidth;
    int myPresentedHeight;
    int mySettleFrames;
    // The copy's frame buffer and its colour store (0: none), and its size.
    unsigned myBackdropFrame;
    unsigned myBackdropStore;
    int myBackdropWidth;
    int myBackdropHeight;
};

} // namespace kest

#endif
