/*
 * Runs a Direct3D 9 device for the shared graphics task: creates it, resets it, reads it back and
 * releases it. The interfaces live in one CDeviceRecord, and PublishDevice copies them to the
 * global render state and the screen, so a changed device or sprite object has to be published.
 * OnResize creates the device when there is no Direct3D object and resets it otherwise. Textures
 * and the sprite object must be gone before a reset, and states, sprite object and textures are
 * rebuilt after it. Texture work itself is left to the D3D_ functions and the texture manager.
 */
#include "kest/backends/d3d/tasks/taskgfxd3d.h"

#include "kest/application/application.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/backends/sdl/gfxscene.h"
#include "kest/utils/console/console.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kest {

using namespace d3d9sw;

namespace {

const char* const SPRITE_DEVICE_VARIABLE = "d3d_use_sprite_device";

CRenderStateD3D* State() { return impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState(); }

// The device's back buffer as RGBA rows, the top row first, opaque as the
// window shows it; nothing (and an error line) without a readable one.
void ReadBackBuffer(IDirect3DDevice9* device, std::vector<unsigned char>& pixels, int& width, int& height)
{
    // Emptied first, so both error returns below leave no pixels and a size of 0 x 0.
    pixels.clear();
    width = height = 0;
    IDirect3DSurface9* surface = nullptr;
    if (!device || Failed(device->GetBackBuffer(0, 0, 0, &surface)))
    {
        CLog::GetSingletonPtr()->Error() << "CTaskGfxD3D::SaveScreenshots() - no back buffer to read" << std::endl;
        return;
    }
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // Tested left to right: the lock comes last, so on failure there is nothing to unlock, only
    // the reference from GetBackBuffer to drop. The copy loop relies on the format check, as it
    // reads each pixel as one 32-bit value.
    if (Failed(surface->GetDesc(&desc)) || desc.Format != D3DFMT_A8R8G8B8 ||
        Failed(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        CLog::GetSingletonPtr()->Error() << "CTaskGfxD3D::SaveScreenshots() - cannot lock the back buffer"
                                         << std::endl;
        surface->Release();
        return;
    }
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    // The cast makes the whole product a size_t; 1024 x 768 gives 3,145,728 bytes.
    pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height * 4);
    unsigned char* out = pixels.data();
    const unsigned char* bytes = static_cast<const unsigned char*>(locked.pBits);
    for (unsigned y = 0; y < desc.Height; ++y)
    {
        // Rows are stepped by Pitch, not Width * 4, because a locked row may carry padding at its
        // end.
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * locked.Pitch);
        for (unsigned x = 0; x < desc.Width; ++x, out += 4)
        {
            // A pixel is 0xAARRGGBB and each cast keeps the low 8 bits: 0xFF336699 is written as
            // 0x33, 0x66, 0x99. The stored alpha is dropped for 255.
            out[0] = static_cast<unsigned char>(row[x] >> 16);
            out[1] = static_cast<unsigned char>(row[x] >> 8);
            out[2] = static_cast<unsigned char>(row[x]);
            out[3] = 255;
        }
    }
    surface->UnlockRect();
    surface->Release();
}

} // namespace

// The back buffer size is set here and not by OnResize, which ignores its arguments; presenting
// stretches the picture to the window.
CTaskGfxD3D::CTaskGfxD3D()
    : CTaskGfxBase("CTaskGfxD3D"), myRecord(new CDeviceRecord), myBackBufferWidth(1024), myBackBufferHeight(768)
{
}

// Frees only the record; the interfaces in it are released by OnStopped.
CTaskGfxD3D::~CTaskGfxD3D()
{
    delete myRecord;
}

void CTaskGfxD3D::OnDeviceReady()
{
    // Textures loaded before there was a device, or kept from an earlier
    // graphics task, get their objects now.
    if (myRecord->device) D3D_RecreateAllTextures();
}

void CTaskGfxD3D::OnStarted()
{
    // The console gets the address of the flag in the render state, so OnStopping has to remove
    // the variable again.
    CApplicationFactory::GetSingletonPtr()->GetConsole()->RegisterVariable<bool>(SPRITE_DEVICE_VARIABLE,
                                                                                 &State()->useSpriteDevice);
}

// Shared by CreateDevice and ResetDirect3D, so a reset asks for the same setup as the creation.
// myRecord->direct3D must be set, as the display mode is read through it.
void CTaskGfxD3D::FillPresentParameters(D3DPRESENT_PARAMETERS& parameters)
{
    D3DDISPLAYMODE mode;
    myRecord->direct3D->GetAdapterDisplayMode(0, &mode);
    parameters = D3DPRESENT_PARAMETERS();
    parameters.BackBufferWidth = static_cast<unsigned>(myBackBufferWidth);
    parameters.BackBufferHeight = static_cast<unsigned>(myBackBufferHeight);
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = 0;
    parameters.MultiSampleQuality = 0;
    parameters.SwapEffect = SWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = GetActiveWindow();
    // Windowed also when the SDL window is fullscreen: SDL owns the mode.
    parameters.Windowed = true;
    parameters.EnableAutoDepthStencil = false;
    parameters.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    parameters.PresentationInterval = PRESENT_INTERVAL_ONE;
    CScreenCoordinates* coordinates = impl::CGlobalD3D::GetSingletonPtr()->GetScreenCoordinates();
    // CTaskEventD3D returns this same object for mouse mapping, so its size has to follow the back
    // buffer's.
    coordinates->internalWidth = myBackBufferWidth;
    coordinates->internalHeight = myBackBufferHeight;
}

// Needed after creation and after each successful reset, since Reset puts the device's states back
// to their defaults.
void CTaskGfxD3D::SetDeviceStates()
{
    IDirect3DDevice9* device = myRecord->device;
    const D3DMATRIX identity = IdentityMatrix();
    device->SetTransform(TRANSFORM_WORLD, &identity);
    device->SetTransform(TRANSFORM_VIEW, &identity);
    device->SetTransform(TRANSFORM_PROJECTION, &identity);
    device->SetRenderState(RS_DITHER, 1);
    // No depth buffer is requested in FillPresentParameters, so drawing order alone decides what
    // is on top.
    device->SetRenderState(RS_DEPTH_TEST, 0);
    device->SetRenderState(RS_LIGHTING, 0);
    // With culling off, a mirrored quad, whose winding is reversed, is still drawn.
    device->SetRenderState(RS_CULL, CULL_NONE);
    for (unsigned stage = 0; stage < 2; ++stage)
    {
        device->SetSamplerState(stage, SAMPLER_MIN_FILTER, FILTER_POINT);
        device->SetSamplerState(stage, SAMPLER_MAG_FILTER, FILTER_POINT);
        device->SetSamplerState(stage, SAMPLER_MIP_FILTER, FILTER_NONE);
        // Clamping keeps stage 0 from sampling the opposite edge of a texture; stage 1 repeats its
        // texture beyond 0..1.
        const unsigned address = stage == 0 ? ADDRESS_CLAMP : ADDRESS_WRAP;
        device->SetSamplerState(stage, SAMPLER_ADDRESS_U, address);
        device->SetSamplerState(stage, SAMPLER_ADDRESS_V, address);
    }
    device->SetSamplerState(2, SAMPLER_ADDRESS_U, ADDRESS_WRAP);
    device->SetSamplerState(2, SAMPLER_ADDRESS_V, ADDRESS_WRAP);
    device->SetSamplerState(2, SAMPLER_MIN_FILTER, FILTER_POINT);
    device->SetSamplerState(2, SAMPLER_MAG_FILTER, FILTER_POINT);
    device->SetSamplerState(2, SAMPLER_MIP_FILTER, FILTER_NONE);
}

// Null pointers are passed on too, which is how a lost sprite object disappears from the render
// state and the screen. Without a screen only the state is updated.
void CTaskGfxD3D::PublishDevice()
{
    State()->device = myRecord->device;
    State()->spriteDevice = myRecord->spriteDevice;
    if (myScreen) myScreen->SetDevice(myRecord->device, myRecord->spriteDevice);
}

bool CTaskGfxD3D::CreateDevice()
{
    CLog* log = CLog::GetSingletonPtr();
    *log << "Creating Direct3D device" << std::endl;
    IDirect3D9* direct3D = Direct3DCreate9(SDK_VERSION);
    if (!direct3D)
    {
        log->Error() << "Could not create Direct3D Object" << std::endl;
        return false;
    }
    // Stored before the device exists because FillPresentParameters reads the display mode through
    // the record.
    myRecord->direct3D = direct3D;
    D3DPRESENT_PARAMETERS parameters;
    FillPresentParameters(parameters);
    IDirect3DDevice9* device = nullptr;
    if (Failed(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, GetActiveWindow(), CREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, &device)))
    {
        log->Error() << "Could not create Direct3D Device" << std::endl;
        // The record stays empty, so a later resize tries again.
        direct3D->Release();
        myRecord->direct3D = nullptr;
        return false;
    }
    myRecord->device = device;
    SetDeviceStates();
    // Only the device goes to the render state here; the sprite object and the screen follow when
    // OnResize publishes.
    State()->device = device;
    if (Failed(D3DXCreateSprite(device, &myRecord->spriteDevice)))
    {
        log->Error() << "Couldn't create sprite device" << std::endl;
        // Not fatal: the device is kept and the method still returns true, with a null sprite
        // object in the record.
        myRecord->spriteDevice = nullptr;
    }
    *log << "Creating Direct3D device [OK]" << std::endl;
    return true;
}

// Requires an existing device. On failure the device pointer stays in the record, but the textures
// stay released until a later reset succeeds.
bool CTaskGfxD3D::ResetDirect3D()
{
    CLog* log = CLog::GetSingletonPtr();
    *log << "Recreating Direct3D device" << std::endl;
    // Reset fails while resources in the default pool still exist, so textures and the sprite
    // object go first.
    D3D_ReleaseAllTextures();
    // Release returns the references left; anything but 0 means another holder. That is logged and
    // the reset is tried all the same.
    if (myRecord->spriteDevice && myRecord->spriteDevice->Release() != 0)
        log->Error() << "CTaskGfxD3D::ResetDirect3D() - Reset failed: sprite device unitialization failed"
                     << std::endl;
    // Released: nobody may reach it again, whatever the reset does.
    myRecord->spriteDevice = nullptr;
    D3DPRESENT_PARAMETERS parameters;
    FillPresentParameters(parameters);
    if (Failed(myRecord->device->Reset(&parameters)))
    {
        log->Error() << "CTaskGfxD3D::ResetDirect3D() - Reset failed: Could not reset Direct3D Device"
                     << std::endl;
        // Published on failure as well, so the render state and the screen drop the sprite pointer
        // released above.
        PublishDevice();
        return false;
    }
    SetDeviceStates();
    if (Failed(D3DXCreateSprite(myRecord->device, &myRecord->spriteDevice)))
    {
        log->Error() << "Couldn't create sprite device" << std::endl;
        myRecord->spriteDevice = nullptr;
    }
    PublishDevice();
    D3D_RecreateAllTextures();
    // The new back buffer is empty: everything is drawn again, changed or not.
    GetGfxScene()->RequestFullRedraw();
    *log << "Direct3D device reset [OK]" << std::endl;
    return true;
}

// A failed CreateDevice leaves direct3D null, so the next resize takes the creating branch again.
// CreateDevice does not publish to the screen itself, hence the call after both branches.
void CTaskGfxD3D::OnResize(int, int)
{
    if (myRecord->direct3D)
        ResetDirect3D();
    else
        CreateDevice();
    PublishDevice();
}

// Acts only when a fullscreen window regains focus, the moment when a device lost in the meantime
// can be brought back.
void CTaskGfxD3D::OnFocusChange(bool gained)
{
    if (State()->fullscreen && gained && myRecord->direct3D)
    {
        ResetDirect3D();
        PublishDevice();
    }
}

// Returns true without a device, so that case is not reported as a lost one.
bool CTaskGfxD3D::IsDeviceReady()
{
    if (!myRecord->device) return true;
    const HRESULT state = myRecord->device->TestCooperativeLevel();
    if (state == D3D_OK) return true;
    CLog::GetSingletonPtr()->Error() << "CTaskGfxD3D::Update() - TestCooperativeLevel() failed" << std::endl;
    // Only this state allows a reset; a device that is still lost is left alone and tested again
    // on the next call. False is returned even after a successful reset, so readiness is reported
    // one call later.
    if (state == D3DERR_DEVICENOTRESET) ResetDirect3D();
    return false;
}

bool CTaskGfxD3D::GetUploadBeforeDrawing() { return D3D_GetUploadBeforeDrawing(); }

void CTaskGfxD3D::SetUploadBeforeDrawing(bool upload) { D3D_SetUploadBeforeDrawing(upload); }

void CTaskGfxD3D::FlushTextureBuffers() { D3D_FlushTextureBuffers(); }

void CTaskGfxD3D::TakeChangedTextures(std::vector<const void*>& textures) { D3D_TakeChangedTextures(textures); }

TextureOfSurface CTaskGfxD3D::GetTextureOf() const
{
    return [](const IPixel* surface) -> const void* {
        // A null surface or one of another class casts to null and so yields no texture.
        const CPixelD3D* pixel = dynamic_cast<const CPixelD3D*>(surface);
        return pixel ? pixel->GetTexture() : nullptr;
    };
}

bool CTaskGfxD3D::HasDebugLines() { return !impl::CGlobalD3D::GetSingletonPtr()->GetDebugLines()->IsEmpty(); }

// ReadBackBuffer copies from row 0 downwards, hence the order returned. On failure the pixels are
// empty and both sizes 0.
CScreenshots::ERowOrder CTaskGfxD3D::ReadScreen(std::vector<unsigned char>& pixels, int& width, int& height)
{
    ReadBackBuffer(myRecord->device, pixels, width, height);
    return CScreenshots::TOP_ROW_FIRST;
}

void CTaskGfxD3D::OnStopping()
{
    CApplicationFactory::GetSingletonPtr()->GetConsole()->RemoveVariable(SPRITE_DEVICE_VARIABLE);
}

// As the OpenGL task: textures still in use (sprites held across a restart)
// keep the manager for the next graphics task.
int CTaskGfxD3D::UnloadUnusedTextures()
{
    // Unloading comes first, so the count covers only textures that somebody still holds.
    CD3DTextureManager::GetSingletonPtr()->UnloadUnused();
    return CD3DTextureManager::GetSingletonPtr()->CountInUse();
}

void CTaskGfxD3D::ShutDownTextureManager() { D3D_ShutDownTextureManager(); }

void CTaskGfxD3D::ReleaseAllTextures() { D3D_ReleaseAllTextures(); }

void CTaskGfxD3D::OnStopped()
{
    CLog* log = CLog::GetSingletonPtr();
    // The shared pointers are cleared before the releases, so the render state does not point at
    // freed objects.
    State()->device = nullptr;
    State()->spriteDevice = nullptr;
    // Released in reverse order of creation: the sprite object holds a reference to the device,
    // and the device one to the Direct3D object, so another order would leave counts above 0 and
    // log errors. The record is emptied last, after which OnResize would create a new device.
    if (myRecord->spriteDevice && myRecord->spriteDevice->Release() != 0)
        log->Error() << "CTaskGfxD3D::Stop() - sprite device unitialization failed" << std::endl;
    if (myRecord->device && myRecord->device->Release() != 0)
        log->Error() << "CTaskGfxD3D::Stop() - direct3d device unitialization failed" << std::endl;
    if (myRecord->direct3D && myRecord->direct3D->Release() != 0)
        log->Error() << "CTaskGfxD3D::Stop() - direct3d object unitialization failed" << std::endl;
    *myRecord = CDeviceRecord();
}

} // namespace kest
