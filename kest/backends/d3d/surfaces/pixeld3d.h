// Direct3D pixel surfaces (full build). CPixelD3D draws a source rectangle
// of a CD3DTexture as one textured quad (DrawPrimitiveUP of four vertices)
// into the device's 1024 x 768 back buffer; CPixelScreenD3D is that back
// buffer, cleared and begun by the first blit of a frame and presented by
// Flip. CGfxFactoryD3D (gfxfactoryd3d.h) makes them. The state and calls
// both renderers' surfaces share are CTexturePixelBase's (texturepixelbase.h).
//
// While the renderer globals' use-sprite-device switch is on (the console
// variable "d3d_use_sprite_device", on by default) blits to the screen hand
// their work to the sprite device, which draws nothing.
//
// A texture surface holds one reference of a shared file texture or owns a
// private blank texture; deleting it releases the texture. The screen
// surface belongs to the Direct3D graphics task, the device to its record.
//
// Main thread only.
#ifndef KEST_BACKENDS_D3D_SURFACES_PIXELD3D_H
#define KEST_BACKENDS_D3D_SURFACES_PIXELD3D_H

#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/core/pixelscreenbase.h"
#include "kest/gfx/core/texturepixelbase.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/sw9/d3d9sw.h"

#include <string>
#include <vector>

namespace kest {

class CPixelD3D : public CTexturePixelBase<CD3DTexture, CD3DDrawingHelper>
{
public:
    using IPixel::GetPixelData;

    CPixelD3D();
    // Takes over one reference of the texture (or owns a blank one).
    explicit CPixelD3D(CD3DTexture* texture);
    CPixelD3D(CD3DTexture* texture, const std::string& name);
    ~CPixelD3D() override;

    int GetRendererType() const override { return PIXEL_RENDERER_D3D; }
    bool IsEmpty() const override;

    // Writes one texel of the texture (not of its helper); the last column
    // and row are never written.
    void PutPixel(int x, int y, Color color) override;

    // Read from the texture itself.
    PixelData GetPixelData() override;
    CPixelBuffer* GetPixelBuffer(bool markAllDirty) override;

protected:
    void CleanTexels(const CRect<int>& area) override;
    bool DrawToScreen(CTexturePixelBase* screen, const CRect<int>& source, const CRect<int>& destination) override;
    bool CopyToTexture(CTexturePixelBase* target, const CRect<int>& source, const CRect<int>& destination) override;
    CD3DDrawingHelper* MakeDrawingHelper() override;

private:
    void MakeHelperFromTexels();
};

// Partial frames: the software device keeps its back buffer, so an area is
// drawn again with the scissor test and Present copies only the areas.
class CPixelScreenD3D : public CPixelScreenBase<CPixelD3D>, public CPartialScreenBase
{
public:
    CPixelScreenD3D();

    // Keeps both (not owned); the device's viewport becomes the rectangle.
    void SetDevice(d3d9sw::IDirect3DDevice9* device, d3d9sw::ID3DXSprite* spriteDevice);
    d3d9sw::IDirect3DDevice9* GetDevice() const { return myDevice; }
    d3d9sw::ID3DXSprite* GetSpriteDevice() const { return mySpriteDevice; }

    // Ends the frame (FinishFrame), then presents it; without a frame begun
    // since the last present, nothing.
    void Flip() override;

    // The first blit of a frame clears the back buffer and begins the
    // scene; false while the device is not ready.
    bool BeginFrame();
    // Ends the frame when one was begun: the sprite batch, the debug lines,
    // the scene. The back buffer then holds what Flip presents.
    void FinishFrame();

    bool CanDrawPartially() const override;
    void BeginArea(const CRect<int>& area) override;
    void EndAreas() override;
    // The back buffer's texels, copied out and back in.
    bool KeepBackdrop() override;
    bool PutBackdrop() override;

private:
    // Begins the frame and the scene once; cleared when asked.
    bool StartFrame(bool clear);

    d3d9sw::IDirect3DDevice9* myDevice;
    d3d9sw::ID3DXSprite* mySpriteDevice;
    bool myPartialFrame;
    std::vector<d3d9sw::RECT> myAreas;
    std::vector<std::uint32_t> myBackdrop;
};

} // namespace kest

#endif
