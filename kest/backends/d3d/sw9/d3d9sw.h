// The software Direct3D 9 device: a stand-in of our own for the Direct3D 9
// and D3DX calls that the engine's Direct3D backend makes, since neither
// exists on this platform. It offers exactly those calls, with names of our
// own where the backend does not fix them:
//
//   - reference-counted objects (Release answers the references left);
//   - a 32-bit A8R8G8B8 back buffer and textures in memory, locked and
//     unlocked row by row through a pitch;
//   - Clear, and textured triangle strips through DrawPrimitiveUP with
//     point or linear sampling, texture alpha times diffuse alpha and
//     source-alpha blending, the only states the backend sets;
//   - the stretch copy between surfaces, a line drawer, image loading
//     through SDL_image, and Present, which scales the back buffer into the
//     SDL window surface (a plain software surface).
//
// Pixel centres lie on whole coordinates, as with the real device, which is
// why the backend shifts its texture coordinates by half a texel. Textures in
// the default pool, back-buffer surfaces and sprite objects keep the device
// from being reset until they are released. A test hook (ForceDeviceState)
// makes the device lost or ready to be reset.
//
// Main thread only; the objects take no locks.
#ifndef KEST_BACKENDS_D3D_SW9_D3D9SW_H
#define KEST_BACKENDS_D3D_SW9_D3D9SW_H

#include <cstdint>
#include <string>
#include <vector>

namespace kest {
namespace d3d9sw {

typedef std::uint32_t HRESULT;

// Result codes.
const HRESULT D3D_OK = 0;
const HRESULT D3DERR_DEVICELOST = 0x88760868u;
const HRESULT D3DERR_DEVICENOTRESET = 0x88760869u;
const HRESULT D3DERR_INVALIDCALL = 0x8876086Cu;
const HRESULT D3DERR_NOTAVAILABLE = 0x8876086Au;
// An image file that cannot be read.
const HRESULT D3DXERR_INVALIDDATA = 0x88760B59u;

inline bool Failed(HRESULT result) { return (result & 0x80000000u) != 0; }

const unsigned SDK_VERSION = 32;

enum EFormat : unsigned { D3DFMT_UNKNOWN = 0, D3DFMT_X8R8G8B8 = 22, D3DFMT_A8R8G8B8 = 21 };
enum EPool : unsigned { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };
enum EDeviceType : unsigned { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };

const unsigned D3DUSAGE_DYNAMIC = 0x200;
const unsigned D3DLOCK_READONLY = 0x10;
const unsigned D3DCLEAR_TARGET = 0x1;
const unsigned D3DX_DEFAULT = 0xffffffffu;
// The device's vertex processing flag (the only kind there is here).
const unsigned CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;

// Render states the backend sets, and their values.
enum ERenderState : unsigned
{
    RS_ALPHA_BLEND = 0,  // bool
    RS_SOURCE_BLEND,     // EBlend
    RS_DEST_BLEND,       // EBlend
    RS_DITHER,           // bool (kept, no effect)
    RS_DEPTH_TEST,       // bool (kept, there is no depth buffer)
    RS_LIGHTING,         // bool (kept, vertices carry their colour)
    RS_CULL,             // ECull (kept, both windings are drawn)
    RS_SCISSOR_TEST,     // bool: triangles and clears stay inside the scissor rectangle
    RS_COUNT
};
enum EBlend : unsigned { BLEND_ZERO = 1, BLEND_ONE, BLEND_SOURCE_ALPHA, BLEND_INVERSE_SOURCE_ALPHA };
enum ECull : unsigned { CULL_NONE = 1, CULL_CLOCKWISE, CULL_COUNTER_CLOCKWISE };

// Sampler states.
enum ESamplerState : unsigned
{
    SAMPLER_ADDRESS_U = 0,
    SAMPLER_ADDRESS_V,
    SAMPLER_MAG_FILTER,
    SAMPLER_MIN_FILTER,
    SAMPLER_MIP_FILTER,
    SAMPLER_STATE_COUNT
};
enum EFilter : unsigned { FILTER_NONE = 0, FILTER_POINT = 1, FILTER_LINEAR = 2 };
enum EAddress : unsigned { ADDRESS_WRAP = 1, ADDRESS_CLAMP = 3 };

// Texture stage states: how the stage's alpha is made (colour is always
// texture colour times diffuse colour).
enum EStageState : unsigned { STAGE_ALPHA_OP = 0, STAGE_ALPHA_ARG1, STAGE_ALPHA_ARG2, STAGE_STATE_COUNT };
enum EStageOp : unsigned { OP_SELECT_ARG1 = 2, OP_SELECT_ARG2 = 3, OP_MODULATE = 4 };
enum EStageArg : unsigned { ARG_DIFFUSE = 0, ARG_TEXTURE = 2 };

enum ETransform : unsigned { TRANSFORM_VIEW = 2, TRANSFORM_PROJECTION = 3, TRANSFORM_WORLD = 256 };

// Vertex layout bits; the device draws position (x, y, z) + diffuse colour
// + one texture coordinate pair, 24 bytes.
const unsigned FVF_XYZ = 0x002;
const unsigned FVF_DIFFUSE = 0x040;
const unsigned FVF_TEX1 = 0x100;

enum EPrimitive : unsigned { PRIMITIVE_TRIANGLE_LIST = 4, PRIMITIVE_TRIANGLE_STRIP = 5 };

enum ESwapEffect : unsigned { SWAPEFFECT_DISCARD = 1 };
const unsigned PRESENT_INTERVAL_ONE = 1;

struct RECT
{
    long left;
    long top;
    long right;
    long bottom;
};

// The dirty region Present takes (our own form of it): only these
// back-buffer rectangles reach the window.
struct D3DDIRTYRECTS
{
    const RECT* rects;
    unsigned count;
};

struct D3DLOCKED_RECT
{
    int Pitch;    // bytes per row
    void* pBits;  // the first locked texel
};

struct D3DVIEWPORT9
{
    unsigned X;
    unsigned Y;
    unsigned Width;
    unsigned Height;
    float MinZ;
    float MaxZ;
};

struct D3DDISPLAYMODE
{
    unsigned Width;
    unsigned Height;
    unsigned RefreshRate;
    EFormat Format;
};

struct D3DSURFACE_DESC
{
    EFormat Format;
    EPool Pool;
    unsigned Usage;
    unsigned Width;
    unsigned Height;
};

struct D3DXIMAGE_INFO
{
    unsigned Width;
    unsigned Height;
    unsigned MipLevels;
    EFormat Format;
};

// The window handle the device presents into: SDL's video surface of the
// moment (the device looks it up again at each Present).
typedef void* HWND;
// The window that has the input, here SDL's video surface or null.
HWND GetActiveWindow();

struct D3DPRESENT_PARAMETERS
{
    unsigned BackBufferWidth = 0;
    unsigned BackBufferHeight = 0;
    EFormat BackBufferFormat = D3DFMT_UNKNOWN;
    unsigned BackBufferCount = 0;
    unsigned MultiSampleType = 0;
    unsigned MultiSampleQuality = 0;
    ESwapEffect SwapEffect = SWAPEFFECT_DISCARD;
    HWND hDeviceWindow = nullptr;
    bool Windowed = true;
    bool EnableAutoDepthStencil = false;
    EFormat AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    unsigned Flags = 0;
    unsigned FullScreen_RefreshRateInHz = 0;
    unsigned PresentationInterval = 0;
};

struct D3DMATRIX
{
    float m[4][4];
};
D3DMATRIX IdentityMatrix();

struct D3DXVECTOR2
{
    float x;
    float y;
};

class IDirect3DDevice9;
class IDirect3DTexture9;
struct CRasterState;
struct CRasterVertex;

// Reference counting: made with one reference; Release answers what is
// left and deletes the object at 0.
class CUnknown
{
public:
    unsigned AddRef() { return ++myReferences; }
    unsigned Release();
    unsigned GetReferences() const { return myReferences; }

protected:
    CUnknown() : myReferences(1) {}
    virtual ~CUnknown() {}

private:
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;
    unsigned myReferences;
};

// Texels of one image: width x height 32-bit values, row by row.
struct CImage
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> texels;
    std::uint32_t* Row(unsigned y) { return texels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(unsigned y) const { return texels.data() + static_cast<std::size_t>(y) * width; }
};

// A level of a texture or the back buffer. Holds a reference to its owner.
class IDirect3DSurface9 : public CUnknown
{
public:
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, unsigned flags);
    HRESULT UnlockRect();
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;

    CImage* GetImage() const { return myImage; }

private:
    friend class IDirect3DDevice9;
    friend class IDirect3DTexture9;
    IDirect3DSurface9(CUnknown* owner, CImage* image, bool* locked, IDirect3DDevice9* countedOn, EPool pool,
                      unsigned usage);
    ~IDirect3DSurface9() override;

    CUnknown* myOwner;
    CImage* myImage;
    bool* myLocked;
    IDirect3DDevice9* myCountedOn;  // the device whose reset this surface blocks, or null
    EPool myPool;
    unsigned myUsage;
};

class IDirect3DTexture9 : public CUnknown
{
public:
    // Only level 0 exists.
    HRESULT LockRect(unsigned level, D3DLOCKED_RECT* locked, const RECT* rect, unsigned flags);
    HRESULT UnlockRect(unsigned level);
    HRESULT GetSurfaceLevel(unsigned level, IDirect3DSurface9** surface);
    HRESULT GetLevelDesc(unsigned level, D3DSURFACE_DESC* desc) const;
    unsigned GetLevelCount() const { return 1; }

    const CImage& GetImage() const { return myImage; }
    CImage& GetImage() { return myImage; }
    bool IsLocked() const { return myLocked; }

private:
    friend class IDirect3DDevice9;
    IDirect3DTexture9(IDirect3DDevice9* device, unsigned w, unsigned h, unsigned usage, EPool pool);
    ~IDirect3DTexture9() override;

    IDirect3DDevice9* myDevice;
    CImage myImage;
    unsigned myUsage;
    EPool myPool;
    bool myLocked;
};

class IDirect3DDevice9 : public CUnknown
{
public:
    HRESULT TestCooperativeLevel() const;
    // New back buffer and default states. Fails while resources of the
    // default pool (textures, back-buffer surfaces, sprite objects) are
    // held, while the device is lost and not yet resettable, or when the
    // parameters are unusable; a reset refused for held resources or
    // unusable parameters leaves the device waiting for another reset
    // (D3DERR_DEVICENOTRESET).
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
    // Scales the back buffer into the SDL window surface (when there is one
    // that is not an OpenGL window). The rectangles and window override are
    // not supported and must be null. A dirty region (D3DDIRTYRECTS) limits
    // the copy to its rectangles; the back buffer is kept either way.
    HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion);

    // Fills the viewport (or the given rectangles, clipped to it).
    HRESULT Clear(unsigned count, const RECT* rects, unsigned flags, std::uint32_t color, float z,
                  unsigned stencil);
    HRESULT BeginScene();
    HRESULT EndScene();

    HRESULT SetRenderState(ERenderState state, unsigned value);
    // In back-buffer pixels; used while RS_SCISSOR_TEST is set.
    HRESULT SetScissorRect(const RECT* rect);
    HRESULT GetScissorRect(RECT* rect) const;
    HRESULT SetSamplerState(unsigned sampler, ESamplerState state, unsigned value);
    HRESULT SetTextureStageState(unsigned stage, EStageState state, unsigned value);
    HRESULT SetTransform(ETransform transform, const D3DMATRIX* matrix);
    // Only stage 0 is sampled; the texture is referenced while it is set.
    HRESULT SetTexture(unsigned stage, IDirect3DTexture9* texture);
    HRESULT SetFVF(unsigned fvf);
    // Positions in clip space (identity transforms): x and y from -1 to 1
    // across the viewport, y up.
    HRESULT DrawPrimitiveUP(EPrimitive type, unsigned primitives, const void* vertices, unsigned stride);

    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    HRESULT CreateTexture(unsigned w, unsigned h, unsigned levels, unsigned usage, EFormat format, EPool pool,
                          IDirect3DTexture9** texture, void* sharedHandle);
    // The back buffer as a lockable surface.
    HRESULT GetBackBuffer(unsigned swapChain, unsigned index, unsigned type, IDirect3DSurface9** surface);

    unsigned GetRenderState(ERenderState state) const;
    unsigned GetSamplerState(unsigned sampler, ESamplerState state) const;
    unsigned GetTextureStageState(unsigned stage, EStageState state) const;
    const CImage& GetBackBufferImage() const { return myBackBuffer; }
    unsigned GetFrameCount() const { return myFrames; }
    // Resources of the default pool that block a reset.
    int GetDefaultPoolResources() const { return myDefaultPoolResources; }

    // Test hook: D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET make the device
    // lost (not yet resettable, or ready to be reset); D3D_OK makes it
    // ready. failingResets makes that many of the next resets fail.
    void ForceDeviceState(HRESULT state, int failingResets = 0);

    // Used by the device's own objects.
    void CountDefaultPool(int change) { myDefaultPoolResources += change; }

private:
    friend class IDirect3D9;
    IDirect3DDevice9(class IDirect3D9* owner, const D3DPRESENT_PARAMETERS& parameters);
    ~IDirect3DDevice9() override;

    void SetDefaultStates();
    bool ApplyParameters(const D3DPRESENT_PARAMETERS& parameters);
    // The drawing states and one vertex of DrawPrimitiveUP as the rasteriser
    // takes them.
    CRasterState RasterState();
    CRasterVertex RasterVertex(const unsigned char* vertex) const;
    // The viewport, cut to the scissor rectangle while the test is on.
    RECT DrawArea() const;

    IDirect3D9* myOwner;
    CImage myBackBuffer;
    bool myBackBufferLocked;
    D3DVIEWPORT9 myViewport;
    RECT myScissor;
    unsigned myRenderStates[RS_COUNT];
    unsigned mySamplerStates[SAMPLER_STATE_COUNT];
    unsigned myStageStates[STAGE_STATE_COUNT];
    IDirect3DTexture9* myTexture;
    unsigned myFVF;
    bool myInScene;
    HRESULT myState;
    int myFailingResets;
    int myDefaultPoolResources;
    unsigned myFrames;
};

class IDirect3D9 : public CUnknown
{
public:
    // The window's desktop format and size (1024 x 768 when there is no
    // video information yet).
    HRESULT GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) const;
    HRESULT CreateDevice(unsigned adapter, EDeviceType type, HWND focusWindow, unsigned flags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);

private:
    friend IDirect3D9* Direct3DCreate9(unsigned sdkVersion);
    IDirect3D9() {}
};

// Null unless sdkVersion is SDK_VERSION.
IDirect3D9* Direct3DCreate9(unsigned sdkVersion);

// --- the D3DX part ---

// The sprite batcher: a device object with a frame of its own. It draws
// nothing here (the backend does not use it to draw).
class ID3DXSprite : public CUnknown
{
public:
    HRESULT Begin(unsigned flags);
    HRESULT End();
    bool IsBegun() const { return myBegun; }

private:
    friend HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
    explicit ID3DXSprite(IDirect3DDevice9* device);
    ~ID3DXSprite() override;
    IDirect3DDevice9* myDevice;
    bool myBegun;
};

// Lines of one pixel's width in back-buffer pixels, blended by the colour's
// alpha.
class ID3DXLine : public CUnknown
{
public:
    HRESULT Begin();
    // An open strip through count points; colour A8R8G8B8.
    HRESULT Draw(const D3DXVECTOR2* points, unsigned count, std::uint32_t color);
    HRESULT End();

private:
    friend HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line);
    explicit ID3DXLine(IDirect3DDevice9* device);
    ~ID3DXLine() override;
    IDirect3DDevice9* myDevice;
    bool myBegun;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line);
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, unsigned w, unsigned h, unsigned mipLevels, unsigned usage,
                          EFormat format, EPool pool, IDirect3DTexture9** texture);
// Size of an image file: a PNG's from its header alone; any other file is
// decoded through SDL_image to tell.
HRESULT D3DXGetImageInfoFromFileA(const char* fileName, D3DXIMAGE_INFO* info);
// How many image files were decoded so far (for the tests and benchmarks).
unsigned GetImageDecodeCount();
// The file as an A8R8G8B8 texture of the given size (D3DX_DEFAULT: the
// image's own; another size is stretched with point sampling). Filters,
// colour key and palette are accepted and not used.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* fileName, unsigned w, unsigned h,
                                     unsigned mipLevels, unsigned usage, EFormat format, EPool pool,
                                     unsigned filter, unsigned mipFilter, std::uint32_t colorKey,
                                     D3DXIMAGE_INFO* info, void* palette, IDirect3DTexture9** texture);
// Copies the source area into the destination area, stretched with point
// sampling; null rectangles mean the whole surface. Areas reaching outside
// their surface are refused.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const void* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface9* source,
                                   const void* sourcePalette, const RECT* sourceRect, unsigned filter,
                                   std::uint32_t colorKey);

} // namespace d3d9sw
} // namespace kest

#endif
