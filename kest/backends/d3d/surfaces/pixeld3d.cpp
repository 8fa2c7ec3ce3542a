#include "kest/backends/d3d/surfaces/pixeld3d.h"

#include "kest/gfx/core/camera.h"
#include "kest/gfx/core/surfacetools.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/utils/anycontainer/anycontainer.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace kest {

using namespace d3d9sw;

namespace {

const float DegreesToRadians = 0.017453292f;

CLog& Err() { return CLog::GetSingletonPtr()->Error(); }

CRenderStateD3D* State() { return impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState(); }

// Position, diffuse colour, one texture coordinate pair: 24 bytes.
struct SQuadVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// The blit's one vertex array.
SQuadVertex theQuad[4];

} // namespace

// ---------------------------------------------------------------------------

CPixelD3D::CPixelD3D()
    : myTexture(nullptr), myAngle(0), myScaleX(1.0f), myScaleY(1.0f), myUseCamera(true), myAttributePair(nullptr)
{
    for (int i = 0; i < 4; ++i) myColorValues[i] = 1.0f;
}

CPixelD3D::CPixelD3D(CD3DTexture* texture) : CPixelD3D()
{
    myTexture = texture;
    if (texture)
    {
        myRect = CRect<int>(0, 0, texture->width, texture->height);
        myFullRect = myRect;
    }
}

CPixelD3D::CPixelD3D(CD3DTexture* texture, const std::string& name) : CPixelD3D(texture) { myName = name; }

CPixelD3D::~CPixelD3D()
{
    D3D_ReleaseTexture(myTexture);
    myTexture = nullptr;
    delete[] myAttributePair;
}

bool CPixelD3D::IsEmpty() const { return !myTexture || !myTexture->texture; }

void CPixelD3D::PutPixel(int x, int y, Color color)
{
    static int calls = 0;
    if (calls++ == 0) Err() << "CPixelD3D::PutPixel() : not implemented!" << std::endl;
    if (IsEmpty() || x < 0 || y < 0 || x >= myRect.w - 1 || y >= myRect.h - 1) return;
    const RECT texel = {x, y, x + 1, y + 1};
    D3DLOCKED_RECT locked;
    if (Failed(myTexture->texture->LockRect(0, &locked, &texel, 0))) return;
    const std::uint32_t value = color.Get32();
    std::memcpy(locked.pBits, &value, 4);
    myTexture->texture->UnlockRect(0);
    D3D_MarkTextureChanged(myTexture);
}

IPixel::Color CPixelD3D::GetPixel(int, int)
{
    Err() << "CPixelD3D::GetPixel() : not implemented!" << std::endl;
    return Color(0, 0, 0, 0);
}

void CPixelD3D::Clean(const CRect<int>& rect)
{
    if (IsEmpty()) return;
    CRect<int> area = IntersectRects(CRect<int>(rect.x + myRect.x, rect.y + myRect.y, rect.w, rect.h), myRect);
    // The source rectangle is not clipped to the texture; the area must be.
    area = IntersectRects(area, myFullRect);
    if (area.w <= 0 || area.h <= 0) return;
    if (CD3DDrawingHelper* helper = myTexture->helper)
    {
        if (!helper->pixels.IsValid()) return;
        for (int y = area.y; y < area.y + area.h; ++y)
            std::memset(&helper->pixels.At(area.x, y), 0, static_cast<std::size_t>(area.w) * 4u);
        helper->AddDirtyRect(area);
        return;
    }
    if (Failed(D3D_ClearBuffer(myTexture, area))) Err() << "CPixelD3D::Clean() - LockRect failed" << std::endl;
}

IPixel* CPixelD3D::Resize(int w, int h)
{
    myScaleX = myFullRect.w ? static_cast<float>(w) / static_cast<float>(myFullRect.w) : 1.0f;
    myScaleY = myFullRect.h ? static_cast<float>(h) / static_cast<float>(myFullRect.h) : 1.0f;
    return this;
}

void CPixelD3D::SetScale(float sx, float sy)
{
    myScaleX = sx;
    myScaleY = sy;
}

IPixel* CPixelD3D::Rotate(float degrees)
{
    myAngle = (360.0f - degrees) * DegreesToRadians;
    return this;
}

IPixel* CPixelD3D::SetAlpha(int alpha)
{
    myColorValues[3] = static_cast<float>(alpha & 0xff) / 255.0f;
    return this;
}

IPixel* CPixelD3D::Clone()
{
    Err() << "CPixelD3D::Clone() : not implemented!" << std::endl;
    return this;
}

IPixel::PixelData CPixelD3D::GetPixelData()
{
    PixelData image;
    if (!myTexture) return image;
    image.SetSize(myTexture->width, myTexture->height);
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

CPixelBuffer* CPixelD3D::GetPixelBuffer(bool markAllDirty)
{
    if (!myTexture) return nullptr;
    if (!myTexture->helper) MakeHelperFromTexels();
    if (!myTexture->helper) return nullptr;
    if (markAllDirty) myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
    return &myTexture->helper->pixels;
}

void CPixelD3D::SetPixelData(const CPixelBuffer* buffer)
{
    if (!myTexture || !myTexture->helper || !buffer || !buffer->IsValid()) return;
    CPixelBuffer& pixels = myTexture->helper->pixels;
    if (!pixels.IsValid()) return;
    myTexture->helper->AddDirtyRect(0, 0, myTexture->width, myTexture->height);
    const int w = std::min(buffer->width, pixels.width);
    const int h = std::min(buffer->height, pixels.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.At(x, y) = buffer->At(x, y);
}

bool CPixelD3D::BlitTo(IPixel* target, const CRect<int>& source, const CRect<int>& destination)
{
    if (IsEmpty()) return false;
    if (!target || target->IsNull())
    {
        Err() << "CPixelD3D::BlitTo() - failed because we tried to blit to a null surface." << std::endl;
        return false;
    }
    CPixelD3D* d3dTarget = dynamic_cast<CPixelD3D*>(target);
    if (!d3dTarget)
    {
        Err() << "CPixelD3D::BlitTo() - failed because the target is not a Direct3D surface." << std::endl;
        return false;
    }
    if (d3dTarget->IsScreen()) return DrawToScreen(static_cast<CPixelScreenD3D*>(d3dTarget), source, destination);
    return CopyToTexture(d3dTarget, source, destination);
}

bool CPixelD3D::BlitTo(IPixel* target)
{
    const CRect<int> whole(0, 0, myRect.w, myRect.h);
    return BlitTo(target, whole, whole);
}

bool CPixelD3D::DrawToScreen(CPixelScreenD3D* screen, const CRect<int>& source, const CRect<int>& destination)
{
    CRect<float> quad(static_cast<float>(destination.x), static_cast<float>(destination.y),
                      static_cast<float>(destination.w) * myScaleX, static_cast<float>(destination.h) * myScaleY);
    float angle = myAngle;
    if (myUseCamera)
    {
        const CRect<float> world = quad;
        GetCamera()->Transform(quad, angle, world, myAngle);
    }
    CVector2<float> p1(quad.x, quad.y);
    CVector2<float> p2(quad.x + quad.w, quad.y);
    CVector2<float> p3(quad.x, quad.y + quad.h);
    CVector2<float> p4(quad.x + quad.w, quad.y + quad.h);
    if (angle != 0.0f)
    {
        const CVector2<float> centre(quad.x + quad.w * 0.5f, quad.y + quad.h * 0.5f);
        p1.RotateAround(centre, angle);
        p2.RotateAround(centre, angle);
        p3.RotateAround(centre, angle);
        p4.RotateAround(centre, angle);
    }
    const float xs[4] = {p1.x, p2.x, p3.x, p4.x};
    const float ys[4] = {p1.y, p2.y, p3.y, p4.y};
    screen->NoteDrawn(BoundsOfPoints(xs, ys, 4));
    if (screen->IsMeasuring()) return true;
    if (!screen->BeginFrame()) return false;

    const CRect<int> t = ToTextureRect(source);
    // The sprite device draws nothing: the blit ends once the destination
    // and texture area are known.
    if (State()->useSpriteDevice) return true;
    if (!myTexture->texture) return false;
    const CScreenCoordinates* screenSize = impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates();
    const float backW = static_cast<float>(screenSize->internalWidth > 0 ? screenSize->internalWidth : 1);
    const float backH = static_cast<float>(screenSize->internalHeight > 0 ? screenSize->internalHeight : 1);

    const float texW = static_cast<float>(myTexture->width > 0 ? myTexture->width : 1);
    const float texH = static_cast<float>(myTexture->height > 0 ? myTexture->height : 1);
    const float left = static_cast<float>(t.x);
    const float top = static_cast<float>(t.y);
    const float right = static_cast<float>(std::min(t.x + t.w, myTexture->width));
    const float bottom = static_cast<float>(std::min(t.y + t.h, myTexture->height));
    // Pixel centres lie on whole coordinates: half a texel puts each texel
    // centre on one.
    const float uL = (left + 0.5f) / texW;
    const float vT = (top + 0.5f) / texH;
    const float uR = (right + 0.5f) / texW;
    const float vB = (bottom + 0.5f) / texH;

    const std::uint32_t color = (static_cast<std::uint32_t>(myColorValues[3] * 255.0f) << 24) |
                                (static_cast<std::uint32_t>(myColorValues[0] * 255.0f) << 16) |
                                (static_cast<std::uint32_t>(myColorValues[1] * 255.0f) << 8) |
                                static_cast<std::uint32_t>(myColorValues[2] * 255.0f);
    // A blend at alpha 0 leaves every pixel as it is: a shade waiting at 0
    // over the whole screen would cost a full-screen pass for nothing.
    if ((color >> 24) == 0) return true;
    const CVector2<float>* corners[4] = {&p3, &p1, &p4, &p2};
    const float us[4] = {uL, uL, uR, uR};
    const float vs[4] = {vB, vT, vB, vT};
    for (int i = 0; i < 4; ++i)
    {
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
    device->SetTextureStageState(0, STAGE_ALPHA_OP, OP_MODULATE);
    device->SetTextureStageState(0, STAGE_ALPHA_ARG1, ARG_TEXTURE);
    device->SetTextureStageState(0, STAGE_ALPHA_ARG2, ARG_DIFFUSE);
    device->SetRenderState(RS_ALPHA_BLEND, 1);
    device->SetRenderState(RS_SOURCE_BLEND, BLEND_SOURCE_ALPHA);
    device->SetRenderState(RS_DEST_BLEND, BLEND_INVERSE_SOURCE_ALPHA);
    device->SetFVF(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    device->DrawPrimitiveUP(PRIMITIVE_TRIANGLE_STRIP, 2, theQuad, sizeof(SQuadVertex));
    device->SetRenderState(RS_ALPHA_BLEND, 0);
    device->SetSamplerState(0, SAMPLER_MIN_FILTER, FILTER_POINT);
    device->SetSamplerState(0, SAMPLER_MAG_FILTER, FILTER_POINT);
    device->SetTextureStageState(0, STAGE_ALPHA_OP, OP_SELECT_ARG1);
    // The texture is not held past the draw, so releasing it never waits
    // for the next blit.
    device->SetTexture(0, nullptr);
    return true;
}

bool CPixelD3D::CopyToTexture(CPixelD3D* target, const CRect<int>& source, const CRect<int>& destination)
{
    CD3DTexture* targetTexture = target->myTexture;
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
        to->Release();
        return false;
    }
    const CRect<int> s = ToTextureRect(source);
    const CRect<int> t = target->ToTextureRect(destination);
    const RECT fromArea = {s.x, s.y, s.x + s.w, s.y + s.h};
    const RECT toArea = {t.x, t.y, t.x + t.w, t.y + t.h};
    D3DXLoadSurfaceFromSurface(to, nullptr, &toArea, from, nullptr, &fromArea, FILTER_POINT, 0);
    from->Release();
    to->Release();
    D3D_MarkTextureChanged(targetTexture);

    if (!myTexture->helper) return true;
    CD3DDrawingHelper* targetHelper = D3D_CreateDrawingHelper(targetTexture);
    if (!targetHelper) return true;
    // Only pixels inside both buffers are copied.
    int x, y, w, h;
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

IBrushBlittingInterface* CPixelD3D::GetBrushBlittingInterface()
{
    static CBrushBlittingInterfaceD3D stamper;
    return &stamper;
}

void CPixelD3D::SetAttribute(unsigned int id, const CAnyContainer& value)
{
    switch (id)
    {
    case PIXEL_ATTRIBUTE_USE_CAMERA:
        myUseCamera = CAnyContainerCast<bool>(value);
        break;
    case PIXEL_ATTRIBUTE_TINT:
    {
        const CColor<unsigned char> tint = CAnyContainerCast<CColor<unsigned char> >(value);
        myColorValues[0] = static_cast<float>(tint.r / 255.0);
        myColorValues[1] = static_cast<float>(tint.g / 255.0);
        myColorValues[2] = static_cast<float>(tint.b / 255.0);
        break;
    }
    case PIXEL_ATTRIBUTE_CHANGES_TOLD:
        if (myTexture) myTexture->changesTold = CAnyContainerCast<bool>(value);
        break;
    case PIXEL_ATTRIBUTE_PAIR_FIRST:
    case PIXEL_ATTRIBUTE_PAIR_SECOND:
        if (!myAttributePair) myAttributePair = new int[2]();
        myAttributePair[id - PIXEL_ATTRIBUTE_PAIR_FIRST] = CAnyContainerCast<int>(value);
        break;
    default:
        break;
    }
}

bool CPixelD3D::SaveTo(const std::string& fileName)
{
    if (fileName.size() < 3 || fileName.compare(fileName.size() - 3, 3, "png") != 0) return false;
    return SavePixelDataAsPng(GetPixelData(), fileName, "CPixelD3D");
}

std::string CPixelD3D::GetFileName() const { return myTexture ? myTexture->fileName : myName; }

std::vector<float> CPixelD3D::GetColorValues() const
{
    std::vector<float> values(4);
    for (int i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = myColorValues[i];
    return values;
}

void CPixelD3D::SetColorValues(const std::vector<float>& values)
{
    if (values.size() != 4) return;
    for (int i = 0; i < 4; ++i) myColorValues[i] = values[static_cast<std::size_t>(i)];
}

CRect<int> CPixelD3D::ToTextureRect(const CRect<int>& rect) const { return SourceToTextureRect(rect, myRect); }

// ---------------------------------------------------------------------------

void CPixelD3D::CBrushBlittingInterfaceD3D::Blit(IPixel* target, const CAlphaMap* mask, int x, int y,
                                                 const CColor<unsigned char>& color, IColorMixer* mixer,
                                                 int maxAlpha)
{
    if (!target || target->IsNull() || !mask || !mixer) return;
    CPixelD3D* surface = dynamic_cast<CPixelD3D*>(target);
    if (!surface) return;
    const CStampArea area = PlaceAlphaMap(*mask, x, y, surface->GetWidth(), surface->GetHeight());
    CD3DTexture* texture = surface->GetTexture();
    if (!texture || !texture->texture) return;
    CD3DDrawingHelper* helper = D3D_CreateDrawingHelper(texture);
    if (!helper || !helper->pixels.IsValid()) return;
    StampAlphaMap(helper->pixels, *mask, area, HelperPixelColor(color), *mixer, maxAlpha);
    helper->AddDirtyRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// ---------------------------------------------------------------------------

CPixelScreenD3D::CPixelScreenD3D()
    : CPixelScreenBase<CPixelD3D>("CPixelScreenD3D"), myDevice(nullptr), mySpriteDevice(nullptr),
      myPartialFrame(false)
{
}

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
    if (clear) myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    if (myDevice->BeginScene() == D3DERR_INVALIDCALL) *CLog::GetSingletonPtr() << "BeginScene failed" << std::endl;
    return true;
}

namespace {

// The back buffer locked for the copy, unlocked and let go at the end.
class CLockedBackBuffer
{
public:
    CLockedBackBuffer(IDirect3DDevice9* device, unsigned flags) : mySurface(nullptr), myLocked(), myDescription()
    {
        if (Failed(device->GetBackBuffer(0, 0, 0, &mySurface))) mySurface = nullptr;
        if (mySurface && Failed(mySurface->LockRect(&myLocked, nullptr, flags))) myLocked.pBits = nullptr;
        if (mySurface && myLocked.pBits) mySurface->GetDesc(&myDescription);
    }
    ~CLockedBackBuffer()
    {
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
    CLockedBackBuffer(const CLockedBackBuffer&) = delete;
    CLockedBackBuffer& operator=(const CLockedBackBuffer&) = delete;

    IDirect3DSurface9* mySurface;
    D3DLOCKED_RECT myLocked;
    D3DSURFACE_DESC myDescription;
};

} // namespace

bool CPixelScreenD3D::KeepBackdrop()
{
    if (!CanDrawPartially() || myPartialFrame || !BeginFrame()) return false;
    CLockedBackBuffer buffer(myDevice, D3DLOCK_READONLY);
    if (!buffer.IsLocked()) return false;
    const unsigned w = buffer.GetWidth();
    myBackdrop.resize(static_cast<std::size_t>(w) * buffer.GetHeight());
    for (unsigned y = 0; y < buffer.GetHeight(); ++y)
        std::memcpy(&myBackdrop[static_cast<std::size_t>(y) * w], buffer.Row(y), w * 4u);
    return true;
}

bool CPixelScreenD3D::PutBackdrop()
{
    if (!CanDrawPartially() || myBackdrop.empty() || FrameState()) return false;
    if (myDevice->TestCooperativeLevel() != D3D_OK) return false;
    {
        CLockedBackBuffer buffer(myDevice, 0);
        const unsigned w = buffer.GetWidth();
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



void CPixelScreenD3D::BeginArea(const CRect<int>& area)
{
    if (!myDevice || myDevice->TestCooperativeLevel() != D3D_OK) return;
    if (!FrameState())
    {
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
    r.left = static_cast<long>(viewport.X) + static_cast<long>(std::floor(area.x * sx));
    r.top = static_cast<long>(viewport.Y) + static_cast<long>(std::floor(area.y * sy));
    r.right = static_cast<long>(viewport.X) + static_cast<long>(std::ceil((area.x + area.w) * sx));
    r.bottom = static_cast<long>(viewport.Y) + static_cast<long>(std::ceil((area.y + area.h) * sy));
    myDevice->SetScissorRect(&r);
    myDevice->SetRenderState(RS_SCISSOR_TEST, 1);
    myDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
    if (myPartialFrame) myAreas.push_back(r);
}

void CPixelScreenD3D::EndAreas()
{
    if (myDevice) myDevice->SetRenderState(RS_SCISSOR_TEST, 0);
}

void CPixelScreenD3D::Flip()
{
    if (!myDevice || !mySpriteDevice) return;
    // Nothing drawn since the last present: the window still shows it.
    if (!FrameState()) return;
    FinishFrame();
    FrameState() = 0;
    if (myPartialFrame)
    {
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
        FrameState() = 2;
        if (State()->useSpriteDevice) mySpriteDevice->End();
        CDebugLines* lines = impl::CGlobalD3D::GetSingletonPtr()->GetDebugLines();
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
