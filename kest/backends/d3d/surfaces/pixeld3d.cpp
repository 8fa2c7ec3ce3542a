/*
 * Draws textures as quads into the back buffer, copies them between textures, and runs the frame
 * those quads belong to. A texture surface has up to two sets of pixels: the texels on the device
 * and a helper's pixels in memory, which reach the texels when the helper is uploaded.
 * DrawToScreen asks the screen surface to begin the frame before it draws. The screen's
 * FrameState() goes from 0 to 1 at the first drawing, to 2 in FinishFrame and back to 0 in Flip. A
 * frame begun by BeginArea is partial, and Flip then presents just the collected areas.
 */
#include "kest/backends/d3d/surfaces/pixeld3d.h"

#include "kest/gfx/core/surfacetools.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace kest {

using namespace d3d9sw;

namespace {

CRenderStateD3D* State() { return impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState(); }

// Position, diffuse colour, one texture coordinate pair: 24 bytes.
struct SQuadVertex
{
    // The field order must match the FVF flags set in DrawToScreen, since the device reads these
    // vertices as raw memory.
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// The blit's one vertex array.
SQuadVertex theQuad[4];

} // namespace

// ---------------------------------------------------------------------------

CPixelD3D::CPixelD3D() : CTexturePixelBase("CPixelD3D", "a Direct3D") {}

CPixelD3D::CPixelD3D(CD3DTexture* texture) : CTexturePixelBase("CPixelD3D", "a Direct3D", texture) {}

CPixelD3D::CPixelD3D(CD3DTexture* texture, const std::string& name)
    : CTexturePixelBase("CPixelD3D", "a Direct3D", texture, name)
{
}

CPixelD3D::~CPixelD3D()
{
    // Gives back the one reference this surface holds. The pointer is cleared so that code running
    // later in the destruction does not meet a released texture.
    D3D_ReleaseTexture(myTexture);
    myTexture = nullptr;
}

// A texture record can exist without its device object, for instance when a file was loaded while
// there was no device, so both are tested.
bool CPixelD3D::IsEmpty() const { return !myTexture || !myTexture->texture; }

void CPixelD3D::PutPixel(int x, int y, Color color)
{
    static int calls = 0;
    if (calls++ == 0) Err() << "CPixelD3D::PutPixel() : not implemented!" << std::endl;
    // On a 4 x 3 surface x may be 0 to 2 and y 0 to 1.
    if (IsEmpty() || x < 0 || y < 0 || x >= myRect.w - 1 || y >= myRect.h - 1) return;
    // Locking a single texel makes pBits point straight at it, so no pitch arithmetic is needed.
    const RECT texel = {x, y, x + 1, y + 1};
    D3DLOCKED_RECT locked;
    if (Failed(myTexture->texture->LockRect(0, &locked, &texel, 0))) return;
    const std::uint32_t value = color.Get32();
    std::memcpy(locked.pBits, &value, 4);
    myTexture->texture->UnlockRect(0);
    D3D_MarkTextureChanged(myTexture);
}

void CPixelD3D::CleanTexels(const CRect<int>& area)
{
    // An area partly or wholly outside the texture is clipped and still counts as success, so it
    // logs nothing.
    if (Failed(D3D_ClearBuffer(myTexture, area))) Err() << "CPixelD3D::Clean() - LockRect failed" << std::endl;
}

// Without a texture the result is a default image; with one whose texels can't be read it is
// opaque black in the texture's size. Drawing that is still waiting in the helper does not appear
// here.
IPixel::PixelData CPixelD3D::GetPixelData()
{
    PixelData image;
    if (!myTexture) return image;
    image.SetSize(myTexture->width, myTexture->height);
    // Filled in advance so that the early returns below hand out defined pixels.
    for (int y = 0; y < myTexture->height; ++y)
        for (int x = 0; x < myTexture->width; ++x) image.Set(x, y, Color(0, 0, 0, 255));
    if (!myTexture->texture || myTexture->width <= 0 || myTexture->height <= 0) return image;
    D3DLOCKED_RECT locked;
    if (Failed(myTexture->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
    {
        Err() << "CPixelD3D::GetPixelData() - LockRect failed" << std::endl;
        return image;
    }
    for (int y = 0; y < myTexture->height; ++y)
    {
        // Pitch is the distance between rows in bytes and may exceed width * 4, so the row address
        // is worked out on a byte pointer before the cast.
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch);
        for (int x = 0; x < myTexture->width; ++x) image.Set(x, y, Color(static_cast<unsigned int>(row[x])));
    }
    myTexture->texture->UnlockRect(0);
    return image;
}

// The helper made on first use holds what the texture shows (texels and
// helper pixels share one format).
void CPixelD3D::MakeHelperFromTexels()
{
    if (!myTexture->texture) return;
    CD3DDrawingHelper* helper = D3D_CreateDrawingHelper(myTexture);
    if (!helper || !helper->pixels.IsValid()) return;
    D3DLOCKED_RECT locked;
    if (Failed(myTexture->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return;
    // The smaller size of the two keeps the loop inside both buffers. Nothing is marked dirty,
    // because the texture already shows these pixels.
    const int w = std::min(myTexture->width, helper->pixels.width);
    const int h = std::min(myTexture->height, helper->pixels.height);
    for (int y = 0; y < h; ++y)
    {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch);
        for (int x = 0; x < w; ++x) helper->pixels.At(x, y) = row[x];
    }
    myTexture->texture->UnlockRect(0);
}

// The first call builds the helper from the texels; later calls return the same buffer without
// reading the texture again. A caller passing false must mark what it changes itself, or the
// change is not uploaded. The buffer belongs to the texture's helper, not to the caller.
CPixelBuffer* CPixelD3D::GetPixelBuffer(bool markAllDirty)
{
    if (!myTexture) return nullptr;
    if (!myTexture->helper) MakeHelperFromTexels();
    if (!myTexture->helper) return nullptr;
    if (markAllDirty) myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
    return &myTexture->helper->pixels;
}

// The target must be a CPixelScreenD3D and myTexture must be set. The steps are ordered: the
// bounds are noted first, a measuring pass stops there, and the frame begins before the sprite
// device test, so that Flip has a frame to present even when no quad was drawn.
bool CPixelD3D::DrawToScreen(CTexturePixelBase* target, const CRect<int>& source, const CRect<int>& destination)
{
    CPixelScreenD3D* screen = static_cast<CPixelScreenD3D*>(target);
    const CScreenQuad q = PlaceOnScreen(destination);
    const float xs[4] = {q.topLeft.x, q.topRight.x, q.bottomLeft.x, q.bottomRight.x};
    const float ys[4] = {q.topLeft.y, q.topRight.y, q.bottomLeft.y, q.bottomRight.y};
    // The bounds come from the turned corners, not from the destination. A 20 x 10 blit at (100,
    // 50) turned by 90 degrees about its middle covers x 105 to 115 and y 45 to 65, partly outside
    // its own rectangle.
    screen->NoteDrawn(BoundsOfPoints(xs, ys, 4));
    if (screen->IsMeasuring()) return true;
    if (!screen->BeginFrame()) return false;

    // The sprite device draws nothing: the blit ends once the destination
    // is known.
    if (State()->useSpriteDevice) return true;
    if (!myTexture->texture) return false;
    const CScreenCoordinates* screenSize = impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates();
    // A screen size not yet known counts as 1, which keeps the divisions below defined.
    const float backW = static_cast<float>(screenSize->internalWidth > 0 ? screenSize->internalWidth : 1);
    const float backH = static_cast<float>(screenSize->internalHeight > 0 ? screenSize->internalHeight : 1);

    const CTexelArea t = TexelsOf(source);
    // Pixel centres lie on whole coordinates: half a texel puts each texel
    // centre on one.
    const float uL = (t.left + 0.5f) / t.textureW;
    const float vT = (t.top + 0.5f) / t.textureH;
    // With left 0, right 20 and a texture 20 wide, u runs from 0.025 to 1.025. Drawn 20 pixels
    // wide, the last pixel lies 19 steps in and gets 0.975, the centre of texel 19.
    const float uR = (t.right + 0.5f) / t.textureW;
    const float vB = (t.bottom + 0.5f) / t.textureH;

    // Packed as alpha, red, green, blue from the top byte down. The values must lie between 0 and
    // 1, since a larger one would spill into the neighbouring channel. The cast cuts off
    // fractions: 0.5 gives 127, and an alpha below 1/255 gives 0 and skips the draw.
    const std::uint32_t color = (static_cast<std::uint32_t>(myColorValues[3] * 255.0f) << 24) |
                                (static_cast<std::uint32_t>(myColorValues[0] * 255.0f) << 16) |
                                (static_cast<std::uint32_t>(myColorValues[1] * 255.0f) << 8) |
                                static_cast<std::uint32_t>(myColorValues[2] * 255.0f);
    // A blend at alpha 0 leaves every pixel as it is: a shade waiting at 0
    // over the whole screen would cost a full-screen pass for nothing.
    if ((color >> 24) == 0) return true;
    // Strip order: the first three corners make one triangle and the last three the other. The
    // texture coordinates in us and vs follow the same order and must be changed along with it.
    const CVector2<float>* corners[4] = {&q.bottomLeft, &q.topLeft, &q.bottomRight, &q.topRight};
    const float us[4] = {uL, uL, uR, uR};
    const float vs[4] = {vB, vT, vB, vT};
    for (int i = 0; i < 4; ++i)
    {
        // Screen coordinates become clip space from -1 to 1, with y turned to point up. On a 1024
        // x 768 screen the point (256, 192) becomes (-0.5, 0.5).
        theQuad[i].x = corners[i]->x / backW * 2.0f - 1.0f;
        theQuad[i].y = 1.0f - corners[i]->y / backH * 2.0f;
        theQuad[i].z = 1.0f;
        theQuad[i].color = color;
        theQuad[i].u = us[i];
        theQuad[i].v = vs[i];
    }

    IDirect3DDevice9* device = screen->GetDevice();
    device->SetTexture(0, myTexture->texture);
    device->SetRenderState(RS_ALPHA_BLEND, 0);
    device->SetSamplerState(0, SAMPLER_MIN_FILTER, FILTER_LINEAR);
    device->SetSamplerState(0, SAMPLER_MAG_FILTER, FILTER_LINEAR);
    // The resulting alpha is the texel's times the surface's, so transparent texels stay
    // transparent while a surface fades. The colour stage is left as the device has it.
    device->SetTextureStageState(0, STAGE_ALPHA_OP, OP_MODULATE);
    device->SetTextureStageState(0, STAGE_ALPHA_ARG1, ARG_TEXTURE);
    device->SetTextureStageState(0, STAGE_ALPHA_ARG2, ARG_DIFFUSE);
    device->SetRenderState(RS_ALPHA_BLEND, 1);
    // The usual mix by alpha: blue at alpha 128 over opaque red leaves about 127 of red and 128 of
    // blue.
    device->SetRenderState(RS_SOURCE_BLEND, BLEND_SOURCE_ALPHA);
    device->SetRenderState(RS_DEST_BLEND, BLEND_INVERSE_SOURCE_ALPHA);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    // The device takes the vertices during the call, so theQuad is free for the next blit.
    device->DrawPrimitiveUP(PRIMITIVE_TRIANGLE_STRIP, 2, theQuad, sizeof(SQuadVertex));
    // Blending, filters and the alpha operation go back to the plain settings, so this blit's
    // choices don't carry over into later drawing on the device.
    device->SetRenderState(RS_ALPHA_BLEND, 0);
    device->SetSamplerState(0, SAMPLER_MIN_FILTER, FILTER_POINT);
    device->SetSamplerState(0, SAMPLER_MAG_FILTER, FILTER_POINT);
    device->SetTextureStageState(0, STAGE_ALPHA_OP, OP_SELECT_ARG1);
    // The texture is not held past the draw, so releasing it never waits
    // for the next blit.
    device->SetTexture(0, nullptr);
    return true;
}

// Copies on the device first, then between the helpers if the source has one. The device copy
// stretches when the two rectangles differ in size.
bool CPixelD3D::CopyToTexture(CTexturePixelBase* target, const CRect<int>& source, const CRect<int>& destination)
{
    CD3DTexture* targetTexture = target->GetTexture();
    if (!targetTexture || !targetTexture->texture)
    {
        Err() << "CPixelD3D::BlitTo() failed because destination didn't have a texture set." << std::endl;
        return false;
    }
    if (!myTexture || !myTexture->texture)
    {
        Err() << "CPixelD3D::BlitTo() failed because source didn't have a texture set." << std::endl;
        return false;
    }
    IDirect3DSurface9* to = nullptr;
    if (Failed(targetTexture->texture->GetSurfaceLevel(0, &to)))
    {
        Err() << "CPixelD3D::BlitTo() - dstText->GetSurfaceLevel() failed." << std::endl;
        return false;
    }
    IDirect3DSurface9* from = nullptr;
    if (Failed(myTexture->texture->GetSurfaceLevel(0, &from)))
    {
        Err() << "CPixelD3D::BlitTo() - srcText->GetSurfaceLevel() failed." << std::endl;
        // GetSurfaceLevel adds a reference to the surface it hands out, so the target's must be
        // given back on this path too.
        to->Release();
        return false;
    }
    const CRect<int> s = ToTextureRect(source);
    const CRect<int> t = target->ToTextureRect(destination);
    // A RECT excludes its right and bottom edge: a rectangle at (2, 2) of size 4 x 4 becomes 2, 2,
    // 6, 6 and touches texels 2 to 5.
    const RECT fromArea = {s.x, s.y, s.x + s.w, s.y + s.h};
    const RECT toArea = {t.x, t.y, t.x + t.w, t.y + t.h};
    D3DXLoadSurfaceFromSurface(to, nullptr, &toArea, from, nullptr, &fromArea, FILTER_POINT, 0);
    from->Release();
    to->Release();
    D3D_MarkTextureChanged(targetTexture);

    // Without a source helper the texels are all there is to copy, and a helper the target already
    // has keeps its own pixels.
    if (!myTexture->helper) return true;
    CD3DDrawingHelper* targetHelper = D3D_CreateDrawingHelper(targetTexture);
    if (!targetHelper) return true;
    // Only pixels inside both buffers are copied.
    int x, y, w, h;
    // CopyFrom reports through x, y, w and h the part of the target it really wrote; the upload
    // below is limited to that.
    targetHelper->pixels.CopyFrom(myTexture->helper->pixels, s.x, s.y, t.x, t.y, std::min(s.w, t.w),
                                  std::min(s.h, t.h), x, y, w, h);
    // The device copy above took the source's texture, which lacks what was
    // drawn into its helper since the last upload (the end of a stroke cut
    // out in the frame it was drawn in): the target's texture gets the
    // copied pixels now.
    if (w > 0 && h > 0)
    {
        targetHelper->AddDirtyRect(x, y, w, h);
        targetHelper->Update(targetTexture);
    }
    return true;
}

CD3DDrawingHelper* CPixelD3D::MakeDrawingHelper() { return D3D_CreateDrawingHelper(myTexture); }

// ---------------------------------------------------------------------------

CPixelScreenD3D::CPixelScreenD3D()
    : CPixelScreenBase<CPixelD3D>("CPixelScreenD3D"), myDevice(nullptr), mySpriteDevice(nullptr),
      myPartialFrame(false)
{
}

// To be called again after a device reset, because the frame state and the collected areas belong
// to the old device. If there is no device or its viewport can't be read, the rectangles keep
// their former values.
void CPixelScreenD3D::SetDevice(IDirect3DDevice9* device, ID3DXSprite* spriteDevice)
{
    myDevice = device;
    mySpriteDevice = spriteDevice;
    // A new device starts without a scene.
    FrameState() = 0;
    myPartialFrame = false;
    myAreas.clear();
    if (!device) return;
    D3DVIEWPORT9 viewport;
    if (Failed(device->GetViewport(&viewport))) return;
    myRect = CRect<int>(static_cast<int>(viewport.X), static_cast<int>(viewport.Y), static_cast<int>(viewport.Width),
                        static_cast<int>(viewport.Height));
    myFullRect = myRect;
}

bool CPixelScreenD3D::BeginFrame() { return StartFrame(true); }

// The device is tested at each call, so a device lost in the middle of a frame also makes blits
// fail. Once a frame is begun, further calls neither clear nor begin a scene, which lets many
// blits share one frame.
bool CPixelScreenD3D::StartFrame(bool clear)
{
    if (!myDevice) return false;
    const HRESULT state = myDevice->TestCooperativeLevel();
    if (state != D3D_OK)
    {
        *CLog::GetSingletonPtr() << "TestCooperativeLevel() failed - " << state << std::endl;
        return false;
    }
    if (FrameState()) return true;
    FrameState() = 1;
    myPartialFrame = false;
    // Skipped for PutBackdrop, whose restored picture a clear would wipe out.
    if (clear) myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    if (myDevice->BeginScene() == D3DERR_INVALIDCALL) *CLog::GetSingletonPtr() << "BeginScene failed" << std::endl;
    return true;
}

namespace {

// The back buffer locked for the copy, unlocked and let go at the end.
class CLockedBackBuffer
{
public:
    // If either step fails, pBits stays null and the size stays 0, so users must ask IsLocked()
    // before they touch a row.
    CLockedBackBuffer(IDirect3DDevice9* device, unsigned flags) : mySurface(nullptr), myLocked(), myDescription()
    {
        if (Failed(device->GetBackBuffer(0, 0, 0, &mySurface))) mySurface = nullptr;
        if (mySurface && Failed(mySurface->LockRect(&myLocked, nullptr, flags))) myLocked.pBits = nullptr;
        if (mySurface && myLocked.pBits) mySurface->GetDesc(&myDescription);
    }
    ~CLockedBackBuffer()
    {
        // GetBackBuffer gave a reference, so the surface is released even when the lock failed;
        // the unlock has to come before that.
        if (!mySurface) return;
        if (myLocked.pBits) mySurface->UnlockRect();
        mySurface->Release();
    }
    bool IsLocked() const { return myLocked.pBits != nullptr; }
    unsigned GetWidth() const { return myDescription.Width; }
    unsigned GetHeight() const { return myDescription.Height; }
    std::uint32_t* Row(unsigned y) const
    {
        return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(myLocked.pBits) +
                                                static_cast<std::size_t>(y) * static_cast<std::size_t>(myLocked.Pitch));
    }

private:
    // A copy would unlock and release the same surface a second time.
    CLockedBackBuffer(const CLockedBackBuffer&) = delete;
    CLockedBackBuffer& operator=(const CLockedBackBuffer&) = delete;

    IDirect3DSurface9* mySurface;
    D3DLOCKED_RECT myLocked;
    D3DSURFACE_DESC myDescription;
};

} // namespace

// Saves what the current frame has drawn so far, beginning a cleared frame if there is none. A
// partial frame is refused, as it redraws areas and not the whole picture.
bool CPixelScreenD3D::KeepBackdrop()
{
    if (!CanDrawPartially() || myPartialFrame || !BeginFrame()) return false;
    CLockedBackBuffer buffer(myDevice, D3DLOCK_READONLY);
    if (!buffer.IsLocked()) return false;
    const unsigned w = buffer.GetWidth();
    // Rows are stored without pitch padding, hence the copy row by row. A 1024 x 768 buffer takes
    // 786432 texels, about 3 MB.
    myBackdrop.resize(static_cast<std::size_t>(w) * buffer.GetHeight());
    for (unsigned y = 0; y < buffer.GetHeight(); ++y)
        std::memcpy(&myBackdrop[static_cast<std::size_t>(y) * w], buffer.Row(y), w * 4u);
    return true;
}

// Works only before the frame has begun, since it overwrites the whole back buffer. On false no
// frame was begun, and the caller can still draw a whole one.
bool CPixelScreenD3D::PutBackdrop()
{
    if (!CanDrawPartially() || myBackdrop.empty() || FrameState()) return false;
    if (myDevice->TestCooperativeLevel() != D3D_OK) return false;
    {
        // The block ends the lock before StartFrame begins the scene.
        CLockedBackBuffer buffer(myDevice, 0);
        const unsigned w = buffer.GetWidth();
        // A copy saved from a back buffer with another number of texels is refused.
        if (!buffer.IsLocked() || myBackdrop.size() != static_cast<std::size_t>(w) * buffer.GetHeight()) return false;
        for (unsigned y = 0; y < buffer.GetHeight(); ++y)
            std::memcpy(buffer.Row(y), &myBackdrop[static_cast<std::size_t>(y) * w], w * 4u);
    }
    return StartFrame(false);
}

bool CPixelScreenD3D::CanDrawPartially() const
{
    // The device keeps its back buffer; the sprite device draws nothing.
    return myDevice && mySpriteDevice && !State()->useSpriteDevice;
}



// May be called several times in a frame, once for each area. If a whole frame is already under
// way, the area is still cleared and clipped, but Flip presents everything.
void CPixelScreenD3D::BeginArea(const CRect<int>& area)
{
    if (!myDevice || myDevice->TestCooperativeLevel() != D3D_OK) return;
    if (!FrameState())
    {
        // Begun here and not through StartFrame(true), which would clear the whole buffer. Blits
        // that follow find the frame begun and don't clear it either.
        FrameState() = 1;
        myPartialFrame = true;
        myAreas.clear();
        if (myDevice->BeginScene() == D3DERR_INVALIDCALL) *CLog::GetSingletonPtr() << "BeginScene failed" << std::endl;
    }
    // Internal coordinates to back-buffer pixels, outwards.
    const CScreenCoordinates* screenSize = impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates();
    D3DVIEWPORT9 viewport;
    if (Failed(myDevice->GetViewport(&viewport))) return;
    const double sx = static_cast<double>(viewport.Width) / (screenSize->internalWidth > 0 ? screenSize->internalWidth : 1);
    const double sy = static_cast<double>(viewport.Height) / (screenSize->internalHeight > 0 ? screenSize->internalHeight : 1);
    RECT r;
    // With 1024 internal units on 1280 pixels the scale is 1.25: an area from 101 to 111 gives
    // 126.25 and 138.75, widened to 126 and 139. Pixels the area covers in part are thus redrawn
    // and presented too.
    r.left = static_cast<long>(viewport.X) + static_cast<long>(std::floor(area.x * sx));
    r.top = static_cast<long>(viewport.Y) + static_cast<long>(std::floor(area.y * sy));
    r.right = static_cast<long>(viewport.X) + static_cast<long>(std::ceil((area.x + area.w) * sx));
    r.bottom = static_cast<long>(viewport.Y) + static_cast<long>(std::ceil((area.y + area.h) * sy));
    myDevice->SetScissorRect(&r);
    myDevice->SetRenderState(RS_SCISSOR_TEST, 1);
    // The scissor test must be on by now: it confines the clear to the area and saves the rest of
    // the picture.
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    if (myPartialFrame) myAreas.push_back(r);
}

void CPixelScreenD3D::EndAreas()
{
    // The frame itself goes on until Flip. Left on, the test would clip all later drawing to the
    // last area.
    if (myDevice) myDevice->SetRenderState(RS_SCISSOR_TEST, 0);
}

void CPixelScreenD3D::Flip()
{
    if (!myDevice || !mySpriteDevice) return;
    // Nothing drawn since the last present: the window still shows it.
    if (!FrameState()) return;
    // Must come before the state is reset, because FinishFrame acts only in state 1.
    FinishFrame();
    FrameState() = 0;
    if (myPartialFrame)
    {
        // The region points into myAreas, so the list may be emptied only after Present.
        const D3DDIRTYRECTS region = {myAreas.data(), static_cast<unsigned>(myAreas.size())};
        myDevice->Present(nullptr, nullptr, nullptr, &region);
    }
    else
    {
        myDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    myPartialFrame = false;
    myAreas.clear();
}

void CPixelScreenD3D::FinishFrame()
{
    if (!myDevice || !mySpriteDevice) return;
    // 1: begun, 2: begun and finished (a screenshot reads the frame before
    // Flip presents it).
    if (FrameState() == 1)
    {
        // Set first, so a second call in the same frame does nothing and the debug lines, whose
        // life is counted in frames, are drawn once. Blits belong before this point: the scene
        // ends below, and StartFrame begins no other until Flip.
        FrameState() = 2;
        if (State()->useSpriteDevice) mySpriteDevice->End();
        CDebugLines* lines = impl::CGlobalD3D::GetSingletonPtr()->GetDebugLines();
        // Drawn last inside the scene, so the lines lie over the picture. If no line object can be
        // made, the frame ends without them.
        if (!lines->IsEmpty())
        {
            ID3DXLine* line = nullptr;
            if (!Failed(D3DXCreateLine(myDevice, &line)))
            {
                line->Begin();
                D3D_DrawDebugLines(*lines, line);
                line->End();
                line->Release();
            }
        }
        myDevice->EndScene();
    }
}

} // namespace kest
