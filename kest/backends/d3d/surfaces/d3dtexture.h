// Direct3D textures of the full build, on the software device
// (kest/backends/d3d/sw9). A CD3DTexture owns one device texture (one
// reference) of the image's size, A8R8G8B8, in the default pool. File
// textures (loaded through D3DX) are shared by file name in the Direct3D
// texture manager; blank textures for drawing are private to their surface.
//
// Drawing on the processor (brush stamps, cleared areas, pixel copies) goes
// into the texture's drawing helper, a 32-bit copy of its pixels plus one
// dirty rectangle, written into the texture once a frame by the graphics
// task (D3D_UpdateAllDrawingHelpers). Helper pixels are written unchanged:
// alpha bits 24-31, red 16-23, green 8-15, blue 0-7.
//
// Default-pool textures do not survive a device reset: the graphics task
// calls D3D_ReleaseAllTextures before and D3D_RecreateAllTextures after it.
// Every live record stands in the live-instance list for that.
//
// Main thread only.
#ifndef KEST_BACKENDS_D3D_SURFACES_D3DTEXTURE_H
#define KEST_BACKENDS_D3D_SURFACES_D3DTEXTURE_H

#include "kest/gfx/core/changedtextures.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/core/texturemanager.h"
#include "kest/backends/d3d/sw9/d3d9sw.h"
#include "kest/utils/containers/autolist.h"

#include <string>

namespace kest {

class CD3DTexture;

class CD3DDrawingHelper
{
public:
    CD3DDrawingHelper(int w, int h);

    // Grows the dirty rectangle to hold the given one, kept inside the
    // buffer; a rectangle covering the whole buffer raises the
    // upload-before-drawing flag.
    void AddDirtyRect(int x, int y, int w, int h);
    void AddDirtyRect(const CRect<int>& rect) { AddDirtyRect(rect.x, rect.y, rect.w, rect.h); }
    // Writes the dirty rectangle into the texture and clears it; a failed
    // lock leaves it dirty for the next upload.
    void Update(CD3DTexture* texture);

    bool dirty;
    int dirtyX;
    int dirtyY;
    int dirtyW;
    int dirtyH;
    CPixelBuffer pixels;
};

class CD3DTexture : public CAutoList<CD3DTexture>
{
public:
    // Takes over one reference of the texture object (which may be null).
    CD3DTexture(d3d9sw::IDirect3DTexture9* object, int w, int h, const std::string& fileName);
    ~CD3DTexture() override;

    // Releases the object, frees the helper and deletes the record.
    static void Destroy(CD3DTexture* texture);

    d3d9sw::IDirect3DTexture9* texture;  // null: none (no device, or lost)
    int width;
    int height;
    std::string fileName;        // empty for blank textures
    CD3DDrawingHelper* helper;   // owned, null until needed
    bool changesTold;            // its uploads ask for no full redraw (PIXEL_ATTRIBUTE_CHANGES_TOLD)

private:
    CD3DTexture(const CD3DTexture&) = delete;
    CD3DTexture& operator=(const CD3DTexture&) = delete;
};

struct CD3DTextureReleaser
{
    void operator()(CD3DTexture* texture) { CD3DTexture::Destroy(texture); }
};

typedef CTextureManager<CD3DTexture*, CD3DTextureReleaser> CD3DTextureManager;

// The device of the Direct3D renderer globals, or null.
d3d9sw::IDirect3DDevice9* D3D_GetDevice();

// A texture object of the file, or null (logged while reports are on).
d3d9sw::IDirect3DTexture9* D3D_LoadTextureObject(const std::string& fileName);
// A new unregistered record of the file, or null when the file cannot be
// read; without a device the record has no object yet. Owned by the caller.
CD3DTexture* D3D_TextureFromFile(const std::string& fileName);

// Factory work: surfaces owned by the caller.
IPixel* D3D_LoadImage(const std::string& fileName, CColor<unsigned char> color);
IPixel* D3D_NewBuffer(int w, int h);
void D3D_PreloadImage(const std::string& fileName);
void D3D_UnloadImage(const std::string& fileName);
// Gives up one surface's hold on the texture.
void D3D_ReleaseTexture(CD3DTexture* texture);
// Deletes the texture manager with its report of unreleased textures.
void D3D_ShutDownTextureManager();
inline void D3D_ReleaseTextureManager() { D3D_ShutDownTextureManager(); }

// Sets the rectangle's texels, clipped to the texture, to transparent
// black. Answers the unlock's result (D3D_OK when nothing was to be done).
d3d9sw::HRESULT D3D_ClearBuffer(CD3DTexture* texture, const CRect<int>& rect);

// Around a device reset: drop every texture object, then rebuild from files,
// helpers or blank.
void D3D_ReleaseAllTextures();
void D3D_RecreateAllTextures();

// The texture's helper, made when missing; null without a texture object.
CD3DDrawingHelper* D3D_CreateDrawingHelper(CD3DTexture* texture);
// Writes every dirty helper into its texture.
void D3D_UpdateAllDrawingHelpers();
inline void D3D_FlushTextureBuffers() { D3D_UpdateAllDrawingHelpers(); }

// Raised when a helper is made or wholly dirtied: the graphics task then
// uploads before drawing rather than after presenting.
bool D3D_GetUploadBeforeDrawing();
void D3D_SetUploadBeforeDrawing(bool raised);
// The textures whose texels changed since the last call (uploads, clears,
// copies; null: all of them, re-created), see CChangedTextures: a scene
// that draws only what changed must draw what shows them again.
void D3D_TakeChangedTextures(std::vector<const void*>& textures);
void D3D_MarkTextureChanged(const CD3DTexture* texture);
// Live drawing helpers (for the game's memory dump).
int D3D_GetDrawingHelperCount();
// Failed loads and blank textures are logged while this is on (the default).
void D3D_SetReportErrors(bool on);
bool D3D_GetReportErrors();

} // namespace kest

#endif
