// OpenGL pixel surfaces. CPixelOpenGL draws a source rectangle of a
// COpenGLTexture as a textured quad in the 1024 x 768 projection of the
// OpenGL window (y down); CPixelScreenOpenGL is the back buffer it is drawn
// into, cleared by the first blit of a frame and presented by Flip. Screen
// blits are queued in the sprite batch (spritebatch.h) and drawn by Flip.
// CGfxFactoryOpenGL (gfxfactoryopengl.h) makes them.
//
// A texture surface holds one reference of a shared file texture or owns a
// private blank texture; deleting it releases the texture. The screen surface
// belongs to the OpenGL graphics task.
//
// Main thread only, with the OpenGL context current.
#ifndef KEST_BACKENDS_OPENGL_SURFACES_PIXELOPENGL_H
#define KEST_BACKENDS_OPENGL_SURFACES_PIXELOPENGL_H

#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelscreenbase.h"
#include "kest/utils/containers/staticarray.h"

#include <string>
#include <vector>

namespace kest {

class COpenGLTexture;

class CPixelOpenGL : public IPixel
{
public:
    // Stamps brush masks into the drawing helper of an OpenGL texture.
    class CBrushBlittingInterfaceOpenGL : public IBrushBlittingInterface
    {
    public:
        void Blit(IPixel* target, const CAlphaMap* mask, int x, int y, const CColor<unsigned char>& color,
                  IColorMixer* mixer, int maxAlpha) override;
    };

    using IPixel::GetPixelData;

    CPixelOpenGL();
    // Takes over one reference of the texture (or owns a blank one).
    explicit CPixelOpenGL(COpenGLTexture* texture);
    CPixelOpenGL(COpenGLTexture* texture, const std::string& name);
    ~CPixelOpenGL() override;

    bool IsNull() const override { return false; }
    int GetRendererType() const override { return PIXEL_RENDERER_OPENGL; }
    bool IsEmpty() const override;

    void PutPixel(int x, int y, Color color) override;
    Color GetPixel(int x, int y) override;
    void Clean(const CRect<int>& rect) override;

    int GetWidth() const override { return myRect.w; }
    int GetHeight() const override { return myRect.h; }

    IPixel* Resize(int w, int h) override;
    void SetScale(float sx, float sy) override;
    CVector2<float> GetScale() const override { return CVector2<float>(myScaleX, myScaleY); }
    IPixel* Rotate(float degrees) override;
    IPixel* SetAlpha(int alpha) override;
    IPixel* Clone() override;

    PixelData GetPixelData() override;
    CPixelBuffer* GetPixelBuffer(bool markAllDirty) override;
    void SetPixelData(const CPixelBuffer* buffer) override;

    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination,
                const CVector2<float>& centre) override;
    bool BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination) override;
    bool BlitTo(IPixel* target) override;

    IBrushBlittingInterface* GetBrushBlittingInterface() override;

    void SetRect(const CRect<int>& rect) override { myRect = rect; }
    CRect<int> GetRect() const override { return myRect; }
    bool IsSubRect() const override { return myRect != myFullRect; }
    int GetTextureWidth() const override { return myFullRect.w; }
    int GetTextureHeight() const override { return myFullRect.h; }
    int GetX() const override { return myRect.x; }
    int GetY() const override { return myRect.y; }

    void SetAttribute(unsigned int id, const CAnyContainer& value) override;
    bool SaveTo(const std::string& fileName) override;
    std::string GetFileName() const override;
    std::vector<float> GetColorValues() const override;
    void SetColorValues(const std::vector<float>& values) override;
    void Flip() override {}

    virtual bool IsScreen() const { return false; }
    // Offset by the source rectangle's position; width and height clipped to
    // its right and bottom edges (never below 0).
    virtual CRect<int> ToTextureRect(const CRect<int>& rect) const;

    COpenGLTexture* GetTexture() const { return myTexture; }
    float GetAngle() const { return myAngle; }
    bool GetUseCamera() const { return myUseCamera; }

protected:
    bool DrawToScreen(class CPixelScreenOpenGL* screen, const CRect<int>& source, const CRect<int>& destination);
    bool CopyToTexture(CPixelOpenGL* target, const CRect<int>& source, const CRect<int>& destination);

    COpenGLTexture* myTexture;
    CRect<int> myRect;
    CRect<int> myFullRect;
    std::string myName;
    float myAngle;
    float myScaleX;
    float myScaleY;
    bool myUseCamera;
    CStaticArray<float, 4> myColorValues;
    int* myAttributePair;

private:
    CPixelOpenGL(const CPixelOpenGL&) = delete;
    CPixelOpenGL& operator=(const CPixelOpenGL&) = delete;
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
