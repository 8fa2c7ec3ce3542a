/*
 * Carries out a set of Direct3D 9 calls in software. A device stores the states it is given, turns
 * vertices into pixel positions and passes them to raster functions that write a 32-bit back
 * buffer in memory, which Present copies to SDL's video surface. Textures and surfaces expose
 * their texels through locks, and the D3DX helpers fill textures from decoded image files. Objects
 * hold counted references to what they depend on, so a device outlives its textures and surfaces.
 * The device also counts the resources that block a reset, and after a loss or a refused reset it
 * draws nothing until Reset succeeds.
 */
#include "kest/backends/d3d/sw9/d3d9sw.h"

#include "kest/backends/d3d/sw9/raster.h"
#include "kest/backends/sdl/imagefile/imagefile.h"
#include "kest/utils/filesystem/filesystem.h"

#include <SDL.h>
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kest {
namespace d3d9sw {

namespace {

// Largest texture or back buffer side.
const unsigned MAX_SIZE = 8192;

// The cap also keeps later arithmetic in range: a row of 8192 texels is 32768 bytes, and a full
// image of 8192 by 8192 is 67108864 texels, which fits 32 bits.
bool ValidSize(unsigned w, unsigned h) { return w > 0 && h > 0 && w <= MAX_SIZE && h <= MAX_SIZE; }

// The area of a lock or copy: the whole image for null, else the rectangle
// when it lies inside the image and is not empty.
bool Area(const CImage& image, const RECT* rect, RECT& area)
{
    if (!rect)
    {
        area.left = 0;
        area.top = 0;
        area.right = static_cast<long>(image.width);
        area.bottom = static_cast<long>(image.height);
        return image.width > 0 && image.height > 0;
    }
    // Right and bottom are exclusive, so they may equal the image size. In a 64 by 64 image {32,
    // 0, 64, 64} passes, while {32, 0, 65, 64} is refused rather than clipped.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
        rect->right > static_cast<long>(image.width) || rect->bottom > static_cast<long>(image.height))
        return false;
    area = *rect;
    return true;
}

// Shared by textures and surfaces. One flag covers the whole image, so a second lock fails even
// for a rectangle that does not overlap the first. On failure neither the flag nor the output
// changes.
HRESULT Lock(CImage& image, bool& locked, D3DLOCKED_RECT* out, const RECT* rect)
{
    RECT area;
    if (!out || locked || !Area(image, rect, area)) return D3DERR_INVALIDCALL;
    locked = true;
    // The pitch is that of the full image, whatever the rectangle. With a width of 256 it is 1024
    // bytes, and a lock at left 10, top 2 starts 2 * 1024 + 10 * 4 = 2088 bytes into the texels.
    out->Pitch = static_cast<int>(image.width * 4);
    out->pBits = image.Row(static_cast<unsigned>(area.top)) + area.left;
    return D3D_OK;
}

// Discards the old contents and zeroes each texel, which is transparent black. The storage may
// move, so pointers from an earlier Row call must not be used afterwards.
void Allocate(CImage& image, unsigned w, unsigned h)
{
    image.width = w;
    image.height = h;
    image.texels.assign(static_cast<std::size_t>(w) * h, 0u);
}

// SDL's video surface when it is one we can write into.
SDL_Surface* SoftwareWindow()
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    // An OpenGL window's surface gives no pixels to write, so it counts as no window at all.
    if (!screen || (screen->flags & SDL_OPENGL) || !screen->format) return nullptr;
    return screen;
}

} // namespace

// The window handle here is SDL's video surface itself, and it is null until a video mode has been
// set.
HWND GetActiveWindow() { return SDL_GetVideoSurface(); }

D3DMATRIX IdentityMatrix()
{
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0f : 0.0f;
    return m;
}

// Deletes the object when the count reaches zero, so the result is copied to a local first and no
// member may be touched after the delete. A call at zero returns 0 instead of wrapping the
// unsigned count.
unsigned CUnknown::Release()
{
    if (myReferences == 0) return 0;
    const unsigned left = --myReferences;
    if (left == 0) delete this;
    return left;
}

// ---------------------------------------------------------------------------

IDirect3DSurface9::IDirect3DSurface9(CUnknown* owner, CImage* image, bool* locked, IDirect3DDevice9* countedOn,
                                     EPool pool, unsigned usage)
    : myOwner(owner), myImage(image), myLocked(locked), myCountedOn(countedOn), myPool(pool), myUsage(usage)
{
    // The image and the lock flag belong to the owner, a texture or a device. This reference keeps
    // both pointers valid for as long as the surface lives.
    myOwner->AddRef();
    // Given for a back buffer surface, null for a texture's surface. While the count stands, Reset
    // refuses, so the pixels are not reallocated under a surface that still points at them.
    if (myCountedOn) myCountedOn->CountDefaultPool(1);
}

IDirect3DSurface9::~IDirect3DSurface9()
{
    // The count must drop before the owner is released: for a back buffer the two are the same
    // device, and that release may delete it.
    if (myCountedOn) myCountedOn->CountDefaultPool(-1);
    myOwner->Release();
}

// The flag is shared with the owner and with other surfaces of the same image. A lock taken
// through a surface therefore blocks one on its texture, and either of them can end it.
HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, unsigned)
{
    return Lock(*myImage, *myLocked, locked, rect);
}

HRESULT IDirect3DSurface9::UnlockRect()
{
    if (!*myLocked) return D3DERR_INVALIDCALL;
    *myLocked = false;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const
{
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Pool = myPool;
    desc->Usage = myUsage;
    desc->Width = myImage->width;
    desc->Height = myImage->height;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, unsigned w, unsigned h, unsigned usage, EPool pool)
    : myDevice(device), myUsage(usage), myPool(pool), myLocked(false)
{
    Allocate(myImage, w, h);
    myDevice->AddRef();
    // Textures from other pools are not counted and keep their texels across a reset.
    if (myPool == D3DPOOL_DEFAULT) myDevice->CountDefaultPool(1);
}

IDirect3DTexture9::~IDirect3DTexture9()
{
    // Comes before the release below, which may delete the device.
    if (myPool == D3DPOOL_DEFAULT) myDevice->CountDefaultPool(-1);
    myDevice->Release();
}

HRESULT IDirect3DTexture9::LockRect(unsigned level, D3DLOCKED_RECT* locked, const RECT* rect, unsigned)
{
    if (level != 0) return D3DERR_INVALIDCALL;
    return Lock(myImage, myLocked, locked, rect);
}

HRESULT IDirect3DTexture9::UnlockRect(unsigned level)
{
    if (level != 0 || !myLocked) return D3DERR_INVALIDCALL;
    myLocked = false;
    return D3D_OK;
}

// Makes a new surface object on each call. It holds a reference to the texture, so the caller has
// to release it before the texture can go.
HRESULT IDirect3DTexture9::GetSurfaceLevel(unsigned level, IDirect3DSurface9** surface)
{
    if (level != 0 || !surface) return D3DERR_INVALIDCALL;
    // The texture itself is what blocks a reset; its surface adds nothing.
    *surface = new IDirect3DSurface9(this, &myImage, &myLocked, nullptr, myPool, myUsage);
    return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(unsigned level, D3DSURFACE_DESC* desc) const
{
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Pool = myPool;
    desc->Usage = myUsage;
    desc->Width = myImage.width;
    desc->Height = myImage.height;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

IDirect3DDevice9::IDirect3DDevice9(IDirect3D9* owner, const D3DPRESENT_PARAMETERS& parameters)
    : myOwner(owner), myBackBufferLocked(false), myViewport(), myScissor(), myTexture(nullptr), myFVF(0), myInScene(false),
      myState(D3D_OK), myFailingResets(0), myDefaultPoolResources(0), myFrames(0)
{
    myOwner->AddRef();
    // A constructor cannot return an error, so a refused size shows up as a back buffer that was
    // never allocated. CreateDevice tests for that.
    ApplyParameters(parameters);
    SetDefaultStates();
}

IDirect3DDevice9::~IDirect3DDevice9()
{
    if (myTexture) myTexture->Release();
    myOwner->Release();
}

// Runs at creation and after a successful reset. Everything set before a reset is lost, including
// the bound texture, the vertex format and an open scene, so callers have to set their states
// again.
void IDirect3DDevice9::SetDefaultStates()
{
    myRenderStates[RS_ALPHA_BLEND] = 0;
    myRenderStates[RS_SOURCE_BLEND] = BLEND_ONE;
    myRenderStates[RS_DEST_BLEND] = BLEND_ZERO;
    myRenderStates[RS_DITHER] = 0;
    myRenderStates[RS_DEPTH_TEST] = 1;
    myRenderStates[RS_LIGHTING] = 1;
    myRenderStates[RS_CULL] = CULL_COUNTER_CLOCKWISE;
    myRenderStates[RS_SCISSOR_TEST] = 0;
    // An empty rectangle: turning the scissor test on before SetScissorRect leaves no area to draw
    // in.
    myScissor = {0, 0, 0, 0};
    mySamplerStates[SAMPLER_ADDRESS_U] = ADDRESS_WRAP;
    mySamplerStates[SAMPLER_ADDRESS_V] = ADDRESS_WRAP;
    mySamplerStates[SAMPLER_MAG_FILTER] = FILTER_POINT;
    mySamplerStates[SAMPLER_MIN_FILTER] = FILTER_POINT;
    mySamplerStates[SAMPLER_MIP_FILTER] = FILTER_NONE;
    myStageStates[STAGE_ALPHA_OP] = OP_SELECT_ARG1;
    myStageStates[STAGE_ALPHA_ARG1] = ARG_TEXTURE;
    myStageStates[STAGE_ALPHA_ARG2] = ARG_DIFFUSE;
    if (myTexture) myTexture->Release();
    myTexture = nullptr;
    myFVF = 0;
    myInScene = false;
}

// Sizes the back buffer and resets the viewport to cover it. A refused size returns false before
// anything is changed, so the old buffer and viewport survive a failed reset.
bool IDirect3DDevice9::ApplyParameters(const D3DPRESENT_PARAMETERS& parameters)
{
    unsigned w = parameters.BackBufferWidth;
    unsigned h = parameters.BackBufferHeight;
    if (w == 0 || h == 0)
    {
        // As the real device: the window's size.
        const SDL_Surface* screen = SDL_GetVideoSurface();
        // Each side falls back on its own: 0 by 480 with a 640 by 400 window gives 640 by 480.
        // Without a window the side stays 0 and the size check refuses it.
        if (w == 0) w = screen ? static_cast<unsigned>(screen->w) : 0;
        if (h == 0) h = screen ? static_cast<unsigned>(screen->h) : 0;
    }
    if (!ValidSize(w, h)) return false;
    Allocate(myBackBuffer, w, h);
    myViewport.X = 0;
    myViewport.Y = 0;
    myViewport.Width = w;
    myViewport.Height = h;
    myViewport.MinZ = 0.0f;
    myViewport.MaxZ = 1.0f;
    return true;
}

// The state moves only through ForceDeviceState and Reset; drawing and presenting read it but
// never change it.
HRESULT IDirect3DDevice9::TestCooperativeLevel() const { return myState; }

HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters) return D3DERR_INVALIDCALL;
    // A lost device cannot be reset. ForceDeviceState has to move it to another state, such as
    // D3DERR_DEVICENOTRESET, before a reset is even tried.
    if (myState == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
    // Forced failures are used up one per call. With a count of 2, the first two resets fail and
    // the third goes on to the real checks.
    if (myFailingResets > 0)
    {
        --myFailingResets;
        myState = D3DERR_DEVICENOTRESET;
        return D3DERR_INVALIDCALL;
    }
    // A refused reset leaves the device waiting for another, as a real
    // one does: until then it draws and presents nothing.
    if (myDefaultPoolResources > 0 || myBackBufferLocked || !ApplyParameters(*parameters))
    {
        myState = D3DERR_DEVICENOTRESET;
        return D3DERR_INVALIDCALL;
    }
    // Only reached once the new back buffer is in place. A bound texture released here is not from
    // the default pool, since such a texture would have refused the reset above.
    SetDefaultStates();
    myState = D3D_OK;
    return D3D_OK;
}

// Simulates a device loss: sets the state directly and makes the next failingResets calls of Reset
// fail. Calls refused because the device is still lost do not use up that count.
void IDirect3DDevice9::ForceDeviceState(HRESULT state, int failingResets)
{
    myState = state;
    myFailingResets = failingResets;
}

// Copies the back buffer to the window, whole when dirty is null, else just the listed rectangles.
// Source, destination and another window are not supported and must be null. The pointer in dirty
// has to be a D3DDIRTYRECTS.
HRESULT IDirect3DDevice9::Present(const RECT* source, const RECT* destination, HWND window, const void* dirty)
{
    if (source || destination || window) return D3DERR_INVALIDCALL;
    const D3DDIRTYRECTS* region = static_cast<const D3DDIRTYRECTS*>(dirty);
    if (region && region->count > 0 && !region->rects) return D3DERR_INVALIDCALL;
    // Any state other than D3D_OK is reported as lost, also when the device merely waits for a
    // reset. TestCooperativeLevel tells the two apart.
    if (myState != D3D_OK) return D3DERR_DEVICELOST;
    // Counted before the window is looked up, so frames count even when there is nothing to show
    // them on.
    ++myFrames;
    SDL_Surface* screen = SoftwareWindow();
    if (!screen) return D3D_OK;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return D3D_OK;
    if (!region)
    {
        PresentScaled(myBackBuffer, screen);
        if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
        // Four zeros make SDL update the whole screen. The update has to come after the unlock, as
        // SDL does not allow it on a locked surface.
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        return D3D_OK;
    }
    std::vector<SDL_Rect> updated;
    for (unsigned i = 0; i < region->count; ++i)
    {
        // The result is the area in window pixels, which is what SDL needs for its update. Empty
        // results are skipped: a zero width and height would mean the whole screen to SDL.
        const RECT r = PresentScaled(myBackBuffer, screen, region->rects[i]);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        SDL_Rect u;
        u.x = static_cast<Sint16>(r.left);
        u.y = static_cast<Sint16>(r.top);
        u.w = static_cast<Uint16>(r.right - r.left);
        u.h = static_cast<Uint16>(r.bottom - r.top);
        updated.push_back(u);
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    if (!updated.empty()) SDL_UpdateRects(screen, static_cast<int>(updated.size()), updated.data());
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetScissorRect(const RECT* rect)
{
    if (!rect) return D3DERR_INVALIDCALL;
    myScissor = *rect;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetScissorRect(RECT* rect) const
{
    if (!rect) return D3DERR_INVALIDCALL;
    *rect = myScissor;
    return D3D_OK;
}

// The viewport, cut down to the scissor rectangle when that test is on. Clear and the triangle
// drawing both use it.
RECT IDirect3DDevice9::DrawArea() const
{
    RECT area = {static_cast<long>(myViewport.X), static_cast<long>(myViewport.Y),
                 static_cast<long>(myViewport.X + myViewport.Width), static_cast<long>(myViewport.Y + myViewport.Height)};
    if (!myRenderStates[RS_SCISSOR_TEST]) return area;
    area.left = std::max(area.left, myScissor.left);
    area.top = std::max(area.top, myScissor.top);
    // Bounded below by the new left edge, so areas that do not meet come out empty instead of
    // inverted. For a viewport of 0 to 640 and a scissor of 700 to 800, left is 700 and right is
    // max(700, 640) = 700.
    area.right = std::max(area.left, std::min(area.right, myScissor.right));
    area.bottom = std::max(area.top, std::min(area.bottom, myScissor.bottom));
    return area;
}

HRESULT IDirect3DDevice9::Clear(unsigned count, const RECT* rects, unsigned flags, std::uint32_t color, float,
                                unsigned)
{
    // A count and its rectangles go together: either one without the other is an error.
    if ((count > 0) != (rects != nullptr)) return D3DERR_INVALIDCALL;
    // There is no depth or stencil buffer, so a clear without the target flag succeeds and does
    // nothing.
    if (!(flags & D3DCLEAR_TARGET) || myState != D3D_OK) return D3D_OK;
    const RECT view = DrawArea();
    if (count == 0)
    {
        FillRect(myBackBuffer, view, color);
        return D3D_OK;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        // Rectangles are in back buffer pixels, not relative to the viewport. With a view of 0 to
        // 640, one from -10 to 50 fills 0 to 50.
        const RECT clipped = {std::max(rects[i].left, view.left), std::max(rects[i].top, view.top),
                              std::min(rects[i].right, view.right), std::min(rects[i].bottom, view.bottom)};
        FillRect(myBackBuffer, clipped, color);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene()
{
    if (myInScene) return D3DERR_INVALIDCALL;
    myInScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
    if (!myInScene) return D3DERR_INVALIDCALL;
    myInScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(ERenderState state, unsigned value)
{
    if (state >= RS_COUNT) return D3DERR_INVALIDCALL;
    myRenderStates[state] = value;
    return D3D_OK;
}

unsigned IDirect3DDevice9::GetRenderState(ERenderState state) const
{
    return state < RS_COUNT ? myRenderStates[state] : 0;
}

// Samplers 1 to 15 are accepted but not stored, so reading them back gives 0 whatever was set.
// Texture stages 1 to 7 behave the same way.
HRESULT IDirect3DDevice9::SetSamplerState(unsigned sampler, ESamplerState state, unsigned value)
{
    if (state >= SAMPLER_STATE_COUNT || sampler > 15) return D3DERR_INVALIDCALL;
    // Only sampler 0 draws; the others are accepted.
    if (sampler == 0) mySamplerStates[state] = value;
    return D3D_OK;
}

unsigned IDirect3DDevice9::GetSamplerState(unsigned sampler, ESamplerState state) const
{
    return sampler == 0 && state < SAMPLER_STATE_COUNT ? mySamplerStates[state] : 0;
}

HRESULT IDirect3DDevice9::SetTextureStageState(unsigned stage, EStageState state, unsigned value)
{
    if (state >= STAGE_STATE_COUNT || stage > 7) return D3DERR_INVALIDCALL;
    if (stage == 0) myStageStates[state] = value;
    return D3D_OK;
}

unsigned IDirect3DDevice9::GetTextureStageState(unsigned stage, EStageState state) const
{
    return stage == 0 && state < STAGE_STATE_COUNT ? myStageStates[state] : 0;
}

HRESULT IDirect3DDevice9::SetTransform(ETransform, const D3DMATRIX* matrix)
{
    // Positions come in clip space: identity is all the backend sets.
    return matrix ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetTexture(unsigned stage, IDirect3DTexture9* texture)
{
    if (stage > 7) return D3DERR_INVALIDCALL;
    if (stage != 0) return D3D_OK;
    // The new texture gains its reference before the old one loses its own. In the other order,
    // binding the same texture again could delete it when the device holds the last reference.
    if (texture) texture->AddRef();
    if (myTexture) myTexture->Release();
    // The texture also holds a reference to the device, so the two keep each other alive while it
    // stays bound. Binding null or a successful reset breaks that tie.
    myTexture = texture;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(unsigned fvf)
{
    myFVF = fvf;
    return D3D_OK;
}

// Draws straight from the caller's memory and keeps no pointer to it. The argument and scene
// checks come before the test for a lost device, so wrong calls fail in either state.
HRESULT IDirect3DDevice9::DrawPrimitiveUP(EPrimitive type, unsigned primitives, const void* vertices,
                                          unsigned stride)
{
    // A vertex is 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all. A
    // larger stride is fine, the extra bytes are skipped; any other vertex format is refused.
    if (!vertices || primitives == 0 || stride < 24 || myFVF != (FVF_XYZ | FVF_DIFFUSE | FVF_TEX1))
        return D3DERR_INVALIDCALL;
    if (type != PRIMITIVE_TRIANGLE_STRIP && type != PRIMITIVE_TRIANGLE_LIST) return D3DERR_INVALIDCALL;
    if (!myInScene || (myTexture && myTexture->IsLocked())) return D3DERR_INVALIDCALL;
    if (myState != D3D_OK) return D3D_OK;  // a lost device draws nothing, quietly

    const unsigned char* v = static_cast<const unsigned char*>(vertices);
    const CRasterState state = RasterState();
    if (type == PRIMITIVE_TRIANGLE_STRIP && primitives == 2)
    {
        // A sprite's quad.
        CRasterVertex quad[4];
        for (unsigned i = 0; i < 4; ++i) quad[i] = RasterVertex(v + i * stride);
        RasterStripQuad(state, quad);
        return D3D_OK;
    }
    for (unsigned i = 0; i < primitives; ++i)
    {
        // A strip moves on by one vertex per triangle, a list by three. Triangle 2 uses vertices
        // 2, 3 and 4 in a strip but 6, 7 and 8 in a list, so the caller must supply primitives + 2
        // or 3 * primitives vertices.
        const unsigned first = type == PRIMITIVE_TRIANGLE_STRIP ? i : 3 * i;
        RasterTriangle(state, RasterVertex(v + first * stride), RasterVertex(v + (first + 1) * stride),
                       RasterVertex(v + (first + 2) * stride));
    }
    return D3D_OK;
}

// Reduces the stored states to what the raster functions take. The pointers to the back buffer and
// the texels are borrowed, so the result is meant for one draw and must not outlive a reset or a
// texture change.
CRasterState IDirect3DDevice9::RasterState()
{
    CRasterState state;
    state.target = &myBackBuffer;
    const RECT area = DrawArea();
    state.clip = {static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.right),
                  static_cast<int>(area.bottom)};
    state.texture = myTexture ? &myTexture->GetImage() : nullptr;
    // There is one filter switch for both directions: linear in either magnification or
    // minification turns it on.
    state.linear = mySamplerStates[SAMPLER_MAG_FILTER] == FILTER_LINEAR ||
                   mySamplerStates[SAMPLER_MIN_FILTER] == FILTER_LINEAR;
    state.clampU = mySamplerStates[SAMPLER_ADDRESS_U] == ADDRESS_CLAMP;
    state.clampV = mySamplerStates[SAMPLER_ADDRESS_V] == ADDRESS_CLAMP;
    state.alphaFromDiffuse = myStageStates[STAGE_ALPHA_OP] == OP_MODULATE;
    // Source alpha over inverse source alpha is the one blend that is recognised. With any other
    // pair of factors blending is off, even when the alpha blend state is on.
    state.blend = myRenderStates[RS_ALPHA_BLEND] != 0 && myRenderStates[RS_SOURCE_BLEND] == BLEND_SOURCE_ALPHA &&
                  myRenderStates[RS_DEST_BLEND] == BLEND_INVERSE_SOURCE_ALPHA;
    return state;
}

// Maps clip space to back buffer pixels, with y turned over because rows run downwards. In a 640
// by 480 viewport at 0, 0 the point (-1, 1) lands on (0, 0), (0, 0) on (320, 240) and (1, -1) on
// (640, 480). The depth value is read but not used.
CRasterVertex IDirect3DDevice9::RasterVertex(const unsigned char* in) const
{
    const float halfW = static_cast<float>(myViewport.Width) * 0.5f;
    const float halfH = static_cast<float>(myViewport.Height) * 0.5f;
    float xyz[3];
    std::uint32_t color;
    float uv[2];
    // Copied bytewise because the caller's vertices need not be aligned for floats.
    std::memcpy(xyz, in, sizeof(xyz));
    std::memcpy(&color, in + 12, sizeof(color));
    std::memcpy(uv, in + 16, sizeof(uv));
    CRasterVertex vertex;
    vertex.x = static_cast<float>(myViewport.X) + (xyz[0] + 1.0f) * halfW;
    vertex.y = static_cast<float>(myViewport.Y) + (1.0f - xyz[1]) * halfH;
    vertex.color = color;
    vertex.u = uv[0];
    vertex.v = uv[1];
    return vertex;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const
{
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = myViewport;
    return D3D_OK;
}

// Makes a texture with a single level; a count of 0 is taken as 1. The output is nulled before the
// other checks, so the caller gets null on those failures. D3DFMT_UNKNOWN is accepted and still
// gives 32-bit texels.
HRESULT IDirect3DDevice9::CreateTexture(unsigned w, unsigned h, unsigned levels, unsigned usage, EFormat format,
                                        EPool pool, IDirect3DTexture9** texture, void*)
{
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!ValidSize(w, h) || levels > 1 || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_UNKNOWN))
        return D3DERR_INVALIDCALL;
    if (myState != D3D_OK) return D3DERR_DEVICELOST;
    *texture = new IDirect3DTexture9(this, w, h, usage, pool);
    return D3D_OK;
}

// The surface counts as a default pool resource until it is released, so a caller that keeps it
// makes Reset fail.
HRESULT IDirect3DDevice9::GetBackBuffer(unsigned swapChain, unsigned index, unsigned, IDirect3DSurface9** surface)
{
    if (!surface || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface9(this, &myBackBuffer, &myBackBufferLocked, this, D3DPOOL_DEFAULT, 0);
    return D3D_OK;
}

// ---------------------------------------------------------------------------

IDirect3D9* Direct3DCreate9(unsigned sdkVersion)
{
    if (sdkVersion != SDK_VERSION) return nullptr;
    return new IDirect3D9;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) const
{
    if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
    // SDL can be asked only once its video part is running. Without it, or when it reports no
    // positive size, the mode falls back to 1024 by 768.
    const SDL_VideoInfo* info = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoInfo() : nullptr;
    mode->Width = info && info->current_w > 0 ? static_cast<unsigned>(info->current_w) : 1024;
    mode->Height = info && info->current_h > 0 ? static_cast<unsigned>(info->current_h) : 768;
    mode->RefreshRate = 60;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(unsigned adapter, EDeviceType type, HWND, unsigned,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !parameters) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    IDirect3DDevice9* made = new IDirect3DDevice9(this, *parameters);
    // A width of 0 means the constructor refused the size. Releasing the device also gives back
    // its reference to this object.
    if (made->GetBackBufferImage().width == 0)
    {
        made->Release();
        return D3DERR_INVALIDCALL;
    }
    *device = made;
    return D3D_OK;
}

// ---------------------------------------------------------------------------

ID3DXSprite::ID3DXSprite(IDirect3DDevice9* device) : myDevice(device), myBegun(false)
{
    myDevice->AddRef();
    // Counted like a default pool texture, so a sprite has to be released before a reset can
    // succeed. ID3DXLine is not counted and may stay alive across one.
    myDevice->CountDefaultPool(1);
}

ID3DXSprite::~ID3DXSprite()
{
    myDevice->CountDefaultPool(-1);
    myDevice->Release();
}

// Begin and End draw nothing; they just enforce that the calls come in pairs.
HRESULT ID3DXSprite::Begin(unsigned)
{
    if (myBegun) return D3DERR_INVALIDCALL;
    myBegun = true;
    return D3D_OK;
}

HRESULT ID3DXSprite::End()
{
    if (!myBegun) return D3DERR_INVALIDCALL;
    myBegun = false;
    return D3D_OK;
}

ID3DXLine::ID3DXLine(IDirect3DDevice9* device) : myDevice(device), myBegun(false) { myDevice->AddRef(); }

ID3DXLine::~ID3DXLine() { myDevice->Release(); }

HRESULT ID3DXLine::Begin()
{
    if (myBegun) return D3DERR_INVALIDCALL;
    myBegun = true;
    return D3D_OK;
}

HRESULT ID3DXLine::End()
{
    if (!myBegun) return D3DERR_INVALIDCALL;
    myBegun = false;
    return D3D_OK;
}

// Joins the points into an open line: 3 points give 2 segments, and the last is not joined to the
// first. It clips to the viewport and takes no notice of the scissor rectangle, and it does not
// depend on Begin.
HRESULT ID3DXLine::Draw(const D3DXVECTOR2* points, unsigned count, std::uint32_t color)
{
    if (!points || count < 2) return D3DERR_INVALIDCALL;
    if (myDevice->TestCooperativeLevel() != D3D_OK) return D3D_OK;
    D3DVIEWPORT9 view;
    myDevice->GetViewport(&view);
    const CRasterClip clip = {static_cast<int>(view.X), static_cast<int>(view.Y),
                              static_cast<int>(view.X + view.Width), static_cast<int>(view.Y + view.Height)};
    // The getter returns a const reference, but the back buffer is an ordinary member of a device
    // that is not const, so writing to it is allowed.
    CImage& target = const_cast<CImage&>(myDevice->GetBackBufferImage());
    for (unsigned i = 0; i + 1 < count; ++i)
        RasterLine(target, clip, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, color);
    return D3D_OK;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!device || !sprite) return D3DERR_INVALIDCALL;
    *sprite = new ID3DXSprite(device);
    return D3D_OK;
}

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line)
{
    if (!device || !line) return D3DERR_INVALIDCALL;
    *line = new ID3DXLine(device);
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, unsigned w, unsigned h, unsigned mipLevels, unsigned usage,
                          EFormat format, EPool pool, IDirect3DTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    return device->CreateTexture(w, h, mipLevels, usage, format, pool, texture, nullptr);
}

namespace {

// Counts attempts to decode, failed ones included. Reading a PNG header does not count, so the
// number shows whether a size query was answered without a decode.
unsigned gImageDecodes = 0;

SDL_Surface* Decode(const char* fileName)
{
    ++gImageDecodes;
    return kest::LoadImageFile(fileName);
}

// The size and alpha of a PNG file from its header; false for any other
// file or a broken header.
bool ReadPngHeader(const char* fileName, D3DXIMAGE_INFO& info)
{
    // Quiet: the decode that follows a refusal reports the file.
    const int fd = kest::OpenFileLimited(fileName, kest::FILE_READ_MAX_BYTES, nullptr, false);
    if (fd < 0) return false;
    // The signature and the header chunk, which must come first.
    unsigned char header[33];
    // A shorter file, or a short read, counts as no PNG. The info is left untouched on each
    // failure, so the caller can go on to a full decode.
    const ssize_t read = ::read(fd, header, sizeof(header));
    ::close(fd);
    if (read != static_cast<ssize_t>(sizeof(header))) return false;
    unsigned w = 0;
    unsigned h = 0;
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned error = lodepng_inspect(&w, &h, &state, header, sizeof(header));
    // Copied out before the cleanup of the state that holds it.
    const LodePNGColorType type = state.info_png.color.colortype;
    lodepng_state_cleanup(&state);
    if (error || w == 0 || h == 0) return false;
    info.Width = w;
    info.Height = h;
    info.MipLevels = 1;
    // Only colour types with an alpha channel report alpha. A palette image is reported without
    // it.
    info.Format = type == LCT_RGBA || type == LCT_GREY_ALPHA ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    return true;
}

} // namespace

unsigned GetImageDecodeCount() { return gImageDecodes; }

HRESULT D3DXGetImageInfoFromFileA(const char* fileName, D3DXIMAGE_INFO* info)
{
    if (!info || !fileName) return D3DERR_INVALIDCALL;
    if (fileName[0] && ReadPngHeader(fileName, *info)) return D3D_OK;
    // Not a PNG (the game ships none else): only a decode tells.
    SDL_Surface* image = fileName[0] ? Decode(fileName) : nullptr;
    if (!image) return D3DXERR_INVALIDDATA;
    info->Width = static_cast<unsigned>(image->w);
    info->Height = static_cast<unsigned>(image->h);
    info->MipLevels = 1;
    info->Format = image->format->Amask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    SDL_FreeSurface(image);
    return D3D_OK;
}

// Decodes the file, creates the texture and fills it either directly or by scaling. The requested
// format, filters and colour key are ignored. Each failure after the first check leaves the output
// null and frees what was made so far.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* fileName, unsigned w, unsigned h,
                                     unsigned mipLevels, unsigned usage, EFormat, EPool pool, unsigned,
                                     unsigned, std::uint32_t, D3DXIMAGE_INFO* info, void*,
                                     IDirect3DTexture9** texture)
{
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    SDL_Surface* decoded = fileName && *fileName ? Decode(fileName) : nullptr;
    if (!decoded) return D3DXERR_INVALIDDATA;
    const unsigned imageW = static_cast<unsigned>(decoded->w);
    const unsigned imageH = static_cast<unsigned>(decoded->h);
    if (w == 0 || w == D3DX_DEFAULT) w = imageW;
    if (h == 0 || h == D3DX_DEFAULT) h = imageH;
    if (mipLevels == D3DX_DEFAULT || mipLevels == 0) mipLevels = 1;
    // Mostly the file's own size: its pixels go straight into the texels.
    const bool direct = w == imageW && h == imageH;
    // Scaling reads whole 32-bit pixels, so the decoded image is converted first. For a direct
    // copy this stays null, which SDL_FreeSurface accepts in the error path below.
    SDL_Surface* image = direct ? nullptr : kest::ConvertTo32(decoded, kest::PIXELS_BGRA);
    if (!direct && !image)
    {
        SDL_FreeSurface(decoded);
        return D3DXERR_INVALIDDATA;
    }
    IDirect3DTexture9* made = nullptr;
    const HRESULT result = device->CreateTexture(w, h, mipLevels, usage, D3DFMT_A8R8G8B8, pool, &made, nullptr);
    if (Failed(result))
    {
        SDL_FreeSurface(image);
        SDL_FreeSurface(decoded);
        return result;
    }
    // A new texture is clear, as the conversion wants it.
    CImage& texels = made->GetImage();
    // Rows of the texture follow each other without gaps, so the pitch is exactly the width times
    // 4 bytes.
    if (direct && !kest::ConvertInto32(decoded, kest::PIXELS_BGRA, texels.Row(0), static_cast<int>(w * 4u)))
    {
        made->Release();
        SDL_FreeSurface(decoded);
        return D3DXERR_INVALIDDATA;
    }
    SDL_FreeSurface(decoded);
    if (image)
    {
        for (unsigned y = 0; y < h; ++y)
        {
            // Picks the nearest source row, rounding down; columns work the same way. From 100
            // rows to 50, y = 49 reads row 49 * 100 / 50 = 98. As y stays below h, the result
            // stays below imageH. The row offset goes through the pitch, as SDL may pad its rows.
            const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const unsigned char*>(image->pixels) + static_cast<std::size_t>(y * imageH / h) * image->pitch);
            std::uint32_t* out = texels.Row(y);
            for (unsigned x = 0; x < w; ++x) out[x] = row[x * imageW / w];
        }
        SDL_FreeSurface(image);
    }
    if (info)
    {
        // Reports the size of the file, which differs from the texture's when a size was asked
        // for.
        info->Width = imageW;
        info->Height = imageH;
        info->MipLevels = 1;
        info->Format = D3DFMT_A8R8G8B8;
    }
    *texture = made;
    return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const void*, const RECT* destinationRect,
                                   IDirect3DSurface9* source, const void*, const RECT* sourceRect, unsigned,
                                   std::uint32_t)
{
    if (!destination || !source) return D3DERR_INVALIDCALL;
    RECT to;
    RECT from;
    // Both areas are checked before anything is written, so a bad rectangle leaves the destination
    // as it was. Null means the whole image, and the two areas may differ in size.
    if (!Area(*destination->GetImage(), destinationRect, to) || !Area(*source->GetImage(), sourceRect, from))
        return D3DERR_INVALIDCALL;
    StretchCopy(*destination->GetImage(), to, *source->GetImage(), from);
    return D3D_OK;
}

} // namespace d3d9sw
} // namespace kest
