// OpenGL textures. A COpenGLTexture owns one OpenGL texture object at the
// image's exact size. Textures of image files (loaded through SDL_image) are
// shared by file name in the OpenGL texture manager; blank textures for
// drawing are private to their surface.
//
// Small image files (up to OpenGLAtlasLargestImage a side) are placed in
// shared atlas pages instead, so that sprites of different files draw in one
// batch: the record then names the page's texture object, and its texture
// coordinates are its part of the page. Each place is padded by copies of the
// image's edge pixels, so linear sampling never reaches a neighbour. A record
// leaves its page for an object of its own as soon as it is drawn into
// (drawing helper, cleaned area); freeing it frees its place, and a page
// without places is deleted.
//
// A texture drawn into on the processor (brush stamps, cleared areas, pixel
// copies) gets a drawing helper: a 32-bit copy of its pixels plus a dirty
// rectangle, uploaded once a frame by the graphics task
// (OpenGL_UpdateAllDrawingHelpers). A helper pixel is uploaded as red = bits
// 16-23, green = bits 8-15, blue = bits 0-7, alpha = bits 24-31.
//
// An image file's texture also knows which of its OpenGLShownCell blocks can
// show anything: a sprite of it draws only those, so the wide transparent
// parts of a picture (a full-screen overlay of a few lines) cost nothing.
//
// Every live texture stands in the live-instance list, so that after a new
// video mode all can be rebuilt: OpenGL_DeleteAllTextureNames, then
// OpenGL_RecreateAllTextures.
//
// Main thread only, with the OpenGL context current.
#ifndef KEST_BACKENDS_OPENGL_SURFACES_OPENGLTEXTURE_H
#define KEST_BACKENDS_OPENGL_SURFACES_OPENGLTEXTURE_H

#include "kest/gfx/core/changedtextures.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/core/texturemanager.h"
#include "kest/gfx/atlas/atlaspacker.h"
#include "kest/utils/containers/autolist.h"

#include <string>
#include <vector>

struct SDL_Surface;

namespace kest {

class COpenGLTexture;

// The side of the blocks, in texels, that an image file's texture is drawn in.
const int OpenGLShownCell = 32;

class COpenGLDrawingHelper
{
public:
    COpenGLDrawingHelper(int w, int h);

    // Grows the dirty rectangle to hold the given one, clipped to the buffer.
    void AddDirtyRect(int x, int y, int w, int h);
    void AddDirtyRect(const CRect<int>& rect) { AddDirtyRect(rect.x, rect.y, rect.w, rect.h); }
    // Uploads the dirty rectangle to the texture and clears it; nothing when
    // clean or when the texture has no OpenGL name.
    void Update(COpenGLTexture* texture);

    bool dirty;
    int dirtyX;
    int dirtyY;
    int dirtyW;
    int dirtyH;
    CPixelBuffer pixels;
};

class COpenGLTexture : public CAutoList<COpenGLTexture>
{
public:
    COpenGLTexture(unsigned int name, int w, int h, const std::string& fileName);
    ~COpenGLTexture() override;

    // Deletes the OpenGL object, the helper and the record.
    static void Destroy(COpenGLTexture* texture);

    unsigned int name;  // 0: none; in an atlas page, the page's
    int width;
    int height;
    std::vector<float> texCoords;  // left, top, right, bottom: 0, 0, 1, 1 unless in a page
    std::string fileName;          // empty for blank textures
    COpenGLDrawingHelper* helper;  // owned, null until needed
    // Every texel of alpha 255: an image file's texture as it was loaded,
    // never one drawn into.
    bool opaque;
    // Row by row, one per OpenGLShownCell block (cellColumns a row): 1 when
    // drawing the block can change a pixel, a texel of alpha above 0 lying
    // within the linear filter's reach of it. Empty when all of it is drawn:
    // every block shows, or the texture was drawn into. Set with opaque.
    std::vector<unsigned char> shownCells;
    int cellColumns;
    // Its uploads ask for no full redraw (PIXEL_ATTRIBUTE_CHANGES_TOLD).
    bool changesTold;
    // The padded place in an atlas page; unplaced for a texture of its own.
    CAtlasPlace place;

private:
    COpenGLTexture(const COpenGLTexture&) = delete;
    COpenGLTexture& operator=(const COpenGLTexture&) = delete;
};

struct COpenGLTextureReleaser
{
    void operator()(COpenGLTexture* texture) { COpenGLTexture::Destroy(texture); }
};

typedef CTextureManager<COpenGLTexture*, COpenGLTextureReleaser> COpenGLTextureManager;

// Uploads a copy of the surface as RGBA; the surface is not changed. With
// opaque, says whether every pixel's alpha is 255.
bool OpenGL_TextureFromSurface(SDL_Surface* surface, unsigned int& name, std::vector<float>& texCoords,
                               bool* opaque = nullptr);
// A texture object of the file, or 0.
unsigned int OpenGL_LoadTextureName(const std::string& fileName);
// A new unregistered texture record of the file, or null. Owned by the caller
// (freed through the manager or COpenGLTexture::Destroy).
COpenGLTexture* OpenGL_TextureFromFile(const std::string& fileName);
// Makes the area of the texture transparent black.
void OpenGL_UploadZeros(unsigned int name, int x, int y, int w, int h);
// A w x h texture object, transparent black.
unsigned int OpenGL_CreateBlankTexture(int w, int h);

// Factory work: surfaces owned by the caller.
IPixel* OpenGL_LoadImage(const std::string& fileName, CColor<unsigned char> color);
IPixel* OpenGL_NewBuffer(int w, int h);
void OpenGL_PreloadImage(const std::string& fileName);
void OpenGL_UnloadImage(const std::string& fileName);
// Gives up one surface's hold on the texture.
void OpenGL_ReleaseTexture(COpenGLTexture* texture);

// The image's pixels (red = bits 0-7 of a packed value); 0 x 0 when it
// cannot be loaded. Images without an alpha channel come back opaque.
CArray2D<CColor<unsigned char> > OpenGL_LoadImageData(const std::string& fileName);

// The texture's helper, made when missing; null when the texture has no
// OpenGL name. Owned by the texture.
COpenGLDrawingHelper* OpenGL_CreateDrawingHelper(COpenGLTexture* texture);
// The texture's pixels are about to change: it is no longer taken as opaque
// nor as showing only some blocks.
void OpenGL_ForgetShownCells(COpenGLTexture* texture);
// Uploads every dirty helper.
void OpenGL_UpdateAllDrawingHelpers();
inline void OpenGL_FlushTextureBuffers() { OpenGL_UpdateAllDrawingHelpers(); }

// Raised when a helper is made or wholly dirtied: the graphics task then
// uploads before drawing rather than after presenting.
bool OpenGL_GetUploadBeforeDrawing();
void OpenGL_SetUploadBeforeDrawing(bool raised);

// Every upload of pixels into an existing texture notes it: what shows it
// must be drawn again, although no sprite changed (see CChangedTextures).
// Take gives the textures noted since it was last called.
void OpenGL_NoteTextureChanged(const COpenGLTexture* texture);
void OpenGL_TakeChangedTextures(std::vector<const void*>& textures);
// After a new video mode (the context is gone): drop every texture object,
// then rebuild from files, helpers or blank.
void OpenGL_DeleteAllTextureNames();
inline void OpenGL_ReleaseAllTextures() { OpenGL_DeleteAllTextureNames(); }
void OpenGL_RecreateAllTextures();

// Deletes the texture manager with its report of unreleased textures; the
// graphics task calls OpenGL_DeleteAllTextureNames next.
void OpenGL_ShutDownTextureManager();
inline void OpenGL_ReleaseTextureManager() { OpenGL_ShutDownTextureManager(); }

// Pixels one upload can carry (the static staging area of 16 MiB).
const int OpenGLStagingPixels = 4194304;

// Atlas pages: their side, the largest image side placed in one and the
// edge copies around each image.
const int OpenGLAtlasPageSize = 1024;
const int OpenGLAtlasLargestImage = 256;
const int OpenGLAtlasPadding = 2;
// Whether image files loaded from now on may go into atlas pages (on from
// the start); for comparing pictures and figures with and without.
void OpenGL_SetAtlasEnabled(bool enabled);
bool OpenGL_GetAtlasEnabled();
// Where the atlas pages stand (places per page).
const CAtlasPacker& OpenGL_GetAtlasPacker();
// The texture object of an atlas page, 0 when the page is not in use.
unsigned int OpenGL_GetAtlasPageName(int page);
// Gives a texture in an atlas page an object of its own with the same
// pixels and frees its place; nothing for any other texture.
void OpenGL_TakeOutOfAtlas(COpenGLTexture* texture);

} // namespace kest

#endif
